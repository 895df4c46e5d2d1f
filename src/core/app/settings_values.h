#pragma once
// The stored forms of settings: truth values as "True"/"False", colours as
// the decimal text of a signed 32-bit value.

#include <QString>

#include <cstdint>
#include <optional>

namespace SettingsValues {

// "True" and "False" in any letter case, and numbers (0 false, anything else
// true), with blanks around them; nothing for any other text.
std::optional<bool> ToBool(const QString &text);

// The form a truth value is written in.
QString FromBool(bool value);

// A whole number that fits a signed 32-bit value; nothing otherwise.
std::optional<int32_t> ToColor(const QString &text);

} // namespace SettingsValues
