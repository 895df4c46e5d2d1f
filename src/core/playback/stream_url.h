#pragma once
// StreamUrl: which entries are network streams (internet radio, a file on a
// web server) rather than local paths.
//
// An entry whose text begins with "http://" or "https://" (scheme without
// case, as URIs have it) is a stream, whatever its path ends in: the media
// player plays it and the extension rules are never asked. Entries with any
// other scheme stay unplayable. Text rules alone; safe on any thread.

#include <QString>
#include <QStringView>

namespace StreamUrl {

// True when Text (blanks around it ignored) is an http:// or https:// URL
// with something after the "//".
bool IsStream(QStringView Text);

// The host part of a stream URL ("radio.example" of
// "http://user@radio.example:8000/"), as a view of Text; empty when Text
// is no stream or names no host.
QStringView HostOf(QStringView Text);

} // namespace StreamUrl
