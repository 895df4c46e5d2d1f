#pragma once
// AsxScan: finds the href values of <ref> tags in markup that need not be
// well-formed, byte by byte, in one pass.
//
// A tag runs from '<' to the next '>' (a '>' inside a quoted value ends it
// too: the scan does not trust quotes to be balanced). Its name is compared
// without case; its attributes are name=value pairs whose values are in
// double quotes, single quotes or none (ending at a blank). The first href
// of a ref tag counts. Comments (<!-- ... -->) are passed over. A tag longer
// than 64 KiB is no tag of a playlist and is skipped. The value's bytes are
// decoded as playlist lines are (UTF-8 when valid, else Windows-1252), and
// the character references XML knows (&amp; &lt; &gt; &quot; &apos; &#N;
// &#xN;) are replaced; any other '&' stays as it is.

#include <QIODevice>
#include <QStringView>

#include <functional>

namespace AsxScan {

// Scans Device from where it stands to its end, handing each href value
// (not trimmed, not resolved) to EachHref. The view is valid only during
// the call.
void Scan(QIODevice &Device, const std::function<void(QStringView)> &EachHref);

// Replaces the character references of Text as described above.
QString DecodeReferences(QStringView Text);

} // namespace AsxScan
