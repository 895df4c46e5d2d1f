#pragma once
// XmlFastScan: a quick reader for the XML that playlist writers produce,
// next to XmlEvents (libexpat), which is several times slower on large
// files.
//
// It takes a whole document in memory and reads it only when it is plain:
// valid UTF-8 (an optional UTF-8 byte-order mark first), no DOCTYPE, an
// optional XML declaration (version 1.0), elements with attributes whose
// names are ASCII, prefixes bound by xmlns:prefix declarations, text with
// the five predefined entities and character references, comments, CDATA
// sections and processing instructions. On anything else, and on any fault,
// it gives up and says so; the caller then reads the same bytes with
// XmlEvents, which decides what the document holds.
//
// Its calls of the handler are those XmlEvents would make for the same
// bytes: the same elements, local names and attributes in the same order,
// and the same text (perhaps cut into other pieces, as the Handler contract
// allows). When it gives up, the calls made so far are those XmlEvents makes
// for the document up to there (the last run of text perhaps cut short), so
// a caller that counted what it took from them can have XmlEvents read the
// bytes from the start and pass over as much.

#include "playlist/xml_events.h"

#include <QByteArrayView>

namespace XmlFastScan {

// Reads Document (the file's bytes, as they are) and tells Events of it.
// True: the whole document was read and is well-formed; false: given up
// (not plain enough, or not well-formed), and XmlEvents has to read it.
bool Read(QByteArrayView Document, XmlEvents::Handler &Events);

} // namespace XmlFastScan
