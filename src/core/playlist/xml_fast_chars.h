#pragma once
// The byte classes and small character helpers of XmlFastScan (ASCII names,
// text bytes that need a look, UTF-8 output of character references).
// Internal to xml_fast_scan.cpp.

#include <QtGlobal>

#include <array>
#include <string>

namespace XmlFastScan::Chars {

// What a byte is to text, attribute values and markup content.
enum Class : unsigned char
{
    Plain,    // stands for itself
    Special,  // < & ] CR: needs a look
    Control,  // not allowed in XML text
    NonAscii, // starts (or continues) a multi-byte character
};

constexpr std::array<Class, 256> MakeClasses()
{
    std::array<Class, 256> classes{};
    for (int byte = 0; byte < 256; ++byte) {
        if (byte >= 0x80)
            classes[byte] = NonAscii;
        else if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
            classes[byte] = Control;
        else if (byte == '<' || byte == '&' || byte == ']' || byte == '\r')
            classes[byte] = Special;
        else
            classes[byte] = Plain;
    }
    return classes;
}

inline constexpr std::array<Class, 256> Classes = MakeClasses();

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bit 1: may start a name; bit 2: may stand in one. ASCII only.
constexpr std::array<unsigned char, 256> MakeNameClasses()
{
    std::array<unsigned char, 256> classes{};
    for (int byte = 0; byte < 128; ++byte) {
        const bool start =
            (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_';
        if (start)
            classes[byte] = 3;
        else if ((byte >= '0' && byte <= '9') || byte == '.' || byte == '-')
            classes[byte] = 2;
    }
    return classes;
}

inline constexpr std::array<unsigned char, 256> NameClasses = MakeNameClasses();

inline bool IsNameStart(char c)
{
    return (NameClasses[uchar(c)] & 1) != 0;
}

inline bool IsNameChar(char c)
{
    return (NameClasses[uchar(c)] & 2) != 0;
}

// True when none of the eight bytes of Word needs a look in text: none is
// below 0x20 (tab and LF included, which the byte loop takes), above 0x7F,
// '<', '&' or ']'.
inline bool IsPlainWord(quint64 word)
{
    constexpr quint64 Ones = 0x0101010101010101ULL;
    constexpr quint64 Highs = 0x8080808080808080ULL;
    if (word & Highs)
        return false;
    const auto hasByte = [](quint64 w, unsigned char c) {
        const quint64 x = w ^ (Ones * c);
        return ((x - Ones) & ~x & Highs) != 0;
    };
    const bool below = ((word - Ones * 0x20) & ~word & Highs) != 0;
    return !below && !hasByte(word, '<') && !hasByte(word, '&') && !hasByte(word, ']');
}

inline void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

inline bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace XmlFastScan::Chars
