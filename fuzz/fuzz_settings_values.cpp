// The conversions of stored setting texts: truth values and colours.
//
// Input: the stored text, tried both as UTF-8 and as UTF-16 little-endian.

#include "app/settings_values.h"
#include "fuzz_check.h"

#include <QString>

#include <cstdint>
#include <cstring>

using namespace SettingsValues;

namespace {

// Reads the optional's bool through its bytes, so a value that is neither 0
// nor 1 shows up even where the compiler would only test one bit.
bool isTrueFalseOrNothing(const std::optional<bool> &value)
{
    if (!value)
        return true;
    unsigned char stored = 0;
    std::memcpy(&stored, &*value, 1);
    return stored == 0 || stored == 1;
}

void checkText(const QString &text)
{
    const std::optional<bool> truth = ToBool(text);
    check(isTrueFalseOrNothing(truth), "ToBool gives true, false or nothing");
    check(ToBool(QStringLiteral("\t ") + text + QStringLiteral(" \n")) == truth,
          "blanks around the text change nothing");
    if (truth)
        check(ToBool(FromBool(*truth)) == truth, "a truth value written reads back");

    const std::optional<int32_t> color = ToColor(text);
    if (color) {
        check(ToColor(QString::number(*color)) == color, "a colour written reads back");
        // A whole number is a number to ToBool as well.
        check(truth == (*color != 0), "a colour's number as a truth value");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    checkText(QString::fromUtf8(bytes, qsizetype(size)));

    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), bytes, size / 2 * sizeof(QChar));
    checkText(units);
    return 0;
}
