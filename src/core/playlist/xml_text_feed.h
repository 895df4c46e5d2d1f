#pragma once
// XmlTextFeed: a playlist file's text as the XML parser (XmlEvents) takes it,
// piece by piece, so that the elements before a fault are read whatever comes
// after it.
//
// The parser fails at the first byte that is not in the document's encoding;
// a playlist written in Windows-1252 without saying so, or with one stray
// byte, would then give nothing. So the text is decoded here the way
// playlist lines are: each line that is valid UTF-8 as UTF-8, any other as
// Windows-1252, whatever encoding the file declares (files declare ISO-8859-1
// or windows-1252 as often as they wrongly declare UTF-8), and the parser is
// handed UTF-8 and told so. A file that opens with a UTF-16 byte-order mark
// is the one exception: its bytes go to the parser as they are, which
// decodes them and checks the encoding the file declares.
//
// A line is decoded whole up to 1 MiB; a longer one (a whole playlist
// written on one line) is decoded a piece at a time, each piece judged on
// its own. However the device hands its bytes over, the text is the same.
//
// Reads the device on the calling thread; not to be shared between threads.

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

class XmlTextFeed
{
public:
    enum class Encoding
    {
        Utf8, // decoded here, line by line
        Utf16 // the file's own bytes, after a UTF-16 byte-order mark
    };

    // Device: open, read from where it stands; it must outlive the feed.
    explicit XmlTextFeed(QIODevice &Device);

    // Reads on until at least Wanted bytes wait (or the device ends) and
    // returns the text that can be handed over: in UTF-8, every whole line
    // read so far (or a piece of a line longer than 1 MiB); in UTF-16,
    // every byte read so far. The view is valid until the next call. It is
    // empty only at the end of the device, and then AtEnd() is true.
    QByteArrayView Next(qsizetype Wanted);

    // True once the text Next returned was the last of the device's.
    bool AtEnd() const { return m_atEnd; }

    // How the text is encoded; settled by the first call of Next.
    Encoding TextEncoding() const { return m_encoding; }

private:
    // Appends one read's bytes to m_pending; false at the device's end.
    bool ReadMore();

    QIODevice &m_device;
    QByteArray m_pending;   // read and not handed over yet
    qsizetype m_handed = 0; // how much of m_pending the last Next returned
    QByteArray m_decoded;   // text that had lines in Windows-1252
    Encoding m_encoding = Encoding::Utf8;
    bool m_started = false; // the first bytes were looked at
    bool m_atEnd = false;
};
