#pragma once
// The text form of a registry export, one file per root:
//
//   REGEDIT4
//
//   [HKEY_CLASSES_ROOT\Cantorix\Shell\Open]
//   @="Open with Cantorix"
//   "Content Type"="audio/x-cantorix"
//   "Binary"=hex(3):01,02
//
// Strings escape \\, \" and, so that every value stays on one line, CR and LF
// as \r and \n. Other value types are kept as the text after '='.

#include "registry_tree.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <QStringView>

namespace RegistryFiles {

// The whole file for a root whose Name is the root's name.
QByteArray serialize(const Key &root);
// Parses a whole file into root (named as the root). False when it does not
// parse; root may then hold part of the file.
bool parse(QByteArrayView bytes, Key &root);
// A file's lines: split at LF, a CR before it dropped, each decoded on its
// own (UTF-8, else Windows-1252); a UTF-8 byte-order mark at the start dropped.
QStringList splitLines(QByteArrayView bytes);
// Text without the blanks and tabs around it.
QStringView trimmed(QStringView text);

} // namespace RegistryFiles
