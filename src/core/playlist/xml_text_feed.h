#pragma once
// XmlTextFeed: hands a playlist file's text to a QXmlStreamReader piece by
// piece, so that the tokens before a fault are read whatever comes after it.
//
// QXmlStreamReader decodes the bytes it is given a block at a time and fails
// the whole block on one byte that is not in the declared encoding; a
// playlist written in Windows-1252 without saying so, or with one stray byte,
// would then give nothing. So the text is decoded here the way playlist
// lines are: each line that is valid UTF-8 as UTF-8, any other as
// Windows-1252, whatever encoding the file declares (files declare ISO-8859-1
// or windows-1252 as often as they wrongly declare UTF-8), and the reader gets
// it as UTF-8. A file that opens with a UTF-16 byte-order mark is the one
// exception: its bytes go to the reader as they are, which decodes them.
//
// A line is decoded whole up to 1 MiB; a longer one (a whole playlist
// written on one line) is decoded a piece at a time, each piece judged on
// its own.

#include <QIODevice>
#include <QXmlStreamReader>

#include <functional>

namespace XmlTextFeed {

// Called for each token the reader makes; return false to stop reading.
using TokenSink = std::function<bool(QXmlStreamReader::TokenType)>;

// Reads Device (open) from where it stands to its end into Xml (new, without
// data), handing each token to EachToken as soon as the text so far allows.
// Ends at the end of the document, at the first fault of the XML (Xml then
// holds the error), when EachToken returns false, or when the input ends
// before the document does. True only when the document ended and nothing
// but blanks, comments and processing instructions follow it: the file is
// well-formed XML. However the bytes arrive, the tokens and the answer are
// the same.
bool Read(QIODevice &Device, QXmlStreamReader &Xml, const TokenSink &EachToken);

} // namespace XmlTextFeed
