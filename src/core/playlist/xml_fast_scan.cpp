#include "playlist/xml_fast_scan.h"

#include "playlist/xml_fast_chars.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace XmlFastScan {

namespace {

using namespace Chars;

struct Binding
{
    QByteArrayView prefix;
    int depth;
};

struct Attribute
{
    QByteArrayView name; // as written
    qsizetype colon;     // in name, or -1
    size_t value;        // offset in the value store
};

class Scanner
{
public:
    Scanner(QByteArrayView document, XmlEvents::Handler &events)
        : m_at(document.data()), m_end(document.data() + document.size()), m_events(events)
    {}

    bool Document()
    {
        if (Ahead("\xEF\xBB\xBF"))
            m_at += 3;
        if (Ahead("<?xml") && m_at + 5 < m_end && IsBlank(m_at[5]) && !Declaration())
            return false;
        if (!Misc())
            return false;
        if (m_at == m_end || *m_at != '<' || !Element())
            return false;
        return Misc() && m_at == m_end;
    }

private:
    bool Ahead(const char *text) const
    {
        const size_t length = std::strlen(text);
        return size_t(m_end - m_at) >= length && std::memcmp(m_at, text, length) == 0;
    }

    void SkipBlanks()
    {
        while (m_at < m_end && IsBlank(*m_at))
            ++m_at;
    }

    // One multi-byte UTF-8 character at m_at, strictly; false on anything
    // XML text cannot hold.
    bool Character()
    {
        const auto *p = reinterpret_cast<const unsigned char *>(m_at);
        const qsizetype left = m_end - m_at;
        char32_t c = 0;
        int length = 0;
        if (p[0] >= 0xC2 && p[0] <= 0xDF) {
            length = 2;
            c = p[0] & 0x1F;
        } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
            length = 3;
            c = p[0] & 0x0F;
        } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
            length = 4;
            c = p[0] & 0x07;
        } else {
            return false;
        }
        if (left < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i] & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[length] || !IsXmlChar(c))
            return false;
        m_at += length;
        return true;
    }

    // Skips content up to End (comments, PIs, CDATA) and checks its
    // characters; m_at is left after End. Content is [start, m_at - |End|).
    bool Until(const char *end)
    {
        const size_t length = std::strlen(end);
        while (m_at < m_end) {
            const Class kind = Classes[uchar(*m_at)];
            if (kind == Control)
                return false;
            if (kind == NonAscii) {
                if (!Character())
                    return false;
                continue;
            }
            if (*m_at == end[0] && Ahead(end)) {
                m_at += length;
                return true;
            }
            ++m_at;
        }
        return false;
    }

    bool Declaration()
    {
        m_at += 5;
        const auto pseudo = [this](const char *name) {
            const char *before = m_at;
            SkipBlanks();
            if (m_at == before || !Ahead(name)) {
                m_at = before;
                return QByteArrayView();
            }
            m_at += std::strlen(name);
            SkipBlanks();
            if (m_at == m_end || *m_at != '=')
                return QByteArrayView("\x01");
            ++m_at;
            SkipBlanks();
            if (m_at == m_end || (*m_at != '"' && *m_at != '\''))
                return QByteArrayView("\x01");
            const char quote = *m_at++;
            const char *start = m_at;
            while (m_at < m_end && *m_at != quote)
                ++m_at;
            if (m_at == m_end)
                return QByteArrayView("\x01");
            return QByteArrayView(start, m_at++);
        };
        if (pseudo("version") != QByteArrayView("1.0"))
            return false;
        const QByteArrayView encoding = pseudo("encoding");
        if (encoding.data()) {
            if (encoding.isEmpty() || !((encoding[0] >= 'a' && encoding[0] <= 'z') ||
                                        (encoding[0] >= 'A' && encoding[0] <= 'Z')))
                return false;
            for (const char c : encoding) {
                if (!IsNameChar(c))
                    return false;
            }
        }
        const QByteArrayView standalone = pseudo("standalone");
        if (standalone.data() && standalone != QByteArrayView("yes") &&
            standalone != QByteArrayView("no"))
            return false;
        SkipBlanks();
        if (!Ahead("?>"))
            return false;
        m_at += 2;
        return true;
    }

    // An NCName at m_at; empty when there is none.
    QByteArrayView NcName()
    {
        const char *start = m_at;
        if (m_at == m_end || !IsNameStart(*m_at))
            return {};
        while (++m_at < m_end && IsNameChar(*m_at)) {
        }
        return QByteArrayView(start, m_at);
    }

    // A name with at most one colon between two NCNames; empty on a fault.
    QByteArrayView QualifiedName(qsizetype &colon)
    {
        const char *start = m_at;
        colon = -1;
        if (NcName().isEmpty())
            return {};
        if (m_at < m_end && *m_at == ':') {
            colon = m_at - start;
            ++m_at;
            if (NcName().isEmpty())
                return {};
        }
        if (m_at < m_end && *m_at == ':')
            return {};
        return QByteArrayView(start, m_at);
    }

    // Blanks, comments and processing instructions, outside the root.
    bool Misc()
    {
        for (;;) {
            SkipBlanks();
            if (Ahead("<!--")) {
                if (!Comment())
                    return false;
            } else if (Ahead("<?")) {
                if (!Instruction())
                    return false;
            } else {
                return true;
            }
        }
    }

    bool Comment()
    {
        m_at += 4;
        if (!Until("--"))
            return false;
        if (m_at == m_end || *m_at != '>')
            return false;
        ++m_at;
        return true;
    }

    bool Instruction()
    {
        m_at += 2;
        const QByteArrayView target = NcName();
        if (target.isEmpty() || (target.size() == 3 && (target[0] | 0x20) == 'x' &&
                                 (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l'))
            return false;
        if (Ahead("?>")) {
            m_at += 2;
            return true;
        }
        if (m_at == m_end || !IsBlank(*m_at))
            return false;
        return Until("?>");
    }

    // A reference after '&', appended to Out as UTF-8.
    bool Reference(std::string &out)
    {
        ++m_at;
        if (m_at < m_end && *m_at == '#') {
            ++m_at;
            const bool hex = m_at < m_end && *m_at == 'x';
            if (hex)
                ++m_at;
            char32_t c = 0;
            int digits = 0;
            for (; m_at < m_end && *m_at != ';'; ++m_at, ++digits) {
                const char d = *m_at;
                int value = -1;
                if (d >= '0' && d <= '9')
                    value = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    value = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    value = d - 'A' + 10;
                if (value < 0)
                    return false;
                c = c * (hex ? 16 : 10) + char32_t(value);
                if (c > 0x10FFFF)
                    return false;
            }
            if (m_at == m_end || digits == 0 || !IsXmlChar(c))
                return false;
            ++m_at;
            AppendUtf8(out, c);
            return true;
        }
        static constexpr struct
        {
            const char *name;
            char c;
        } named[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}};
        for (const auto &entity : named) {
            if (Ahead(entity.name)) {
                m_at += std::strlen(entity.name);
                out += entity.c;
                return true;
            }
        }
        return false;
    }

    // An attribute value after its quote, into m_values with a NUL after it.
    bool Value(char quote)
    {
        for (;;) {
            if (m_at == m_end)
                return false;
            const char c = *m_at;
            const Class kind = Classes[uchar(c)];
            if (c == quote) {
                ++m_at;
                m_values += '\0';
                return true;
            }
            if (kind == Control || c == '<')
                return false;
            if (kind == NonAscii) {
                const char *start = m_at;
                if (!Character())
                    return false;
                m_values.append(start, m_at);
            } else if (c == '&') {
                if (!Reference(m_values))
                    return false;
            } else if (IsBlank(c)) {
                // A line end (CR LF too) or a tab is a space in a value.
                m_at += c == '\r' && m_at + 1 < m_end && m_at[1] == '\n' ? 2 : 1;
                m_values += ' ';
            } else {
                m_values += c;
                ++m_at;
            }
        }
    }

    static bool IsDeclaration(const Attribute &attribute)
    {
        return attribute.name == QByteArrayView("xmlns") ||
               (attribute.colon == 5 && attribute.name.startsWith("xmlns"));
    }

    bool Bound(QByteArrayView prefix) const
    {
        for (auto binding = m_bindings.rbegin(); binding != m_bindings.rend(); ++binding) {
            if (binding->prefix == prefix)
                return true;
        }
        return false;
    }

    bool StartTag(bool &empty)
    {
        ++m_at;
        qsizetype colon = -1;
        const QByteArrayView name = QualifiedName(colon);
        if (name.isEmpty())
            return false;
        if (m_at < m_end && *m_at == '>') {
            // The common tag, with no attributes.
            if (colon >= 0 && !Bound(name.first(colon)))
                return false;
            ++m_at;
            empty = false;
            m_open.push_back(name);
            static const char *const none[] = {nullptr};
            m_events.StartElement(name.sliced(colon + 1), XmlEvents::Attributes(none));
            return true;
        }
        const int depth = int(m_open.size()) + 1;
        m_values.clear();
        m_attributes.clear();
        for (;;) {
            const char *before = m_at;
            SkipBlanks();
            if (m_at == m_end)
                return false;
            if (*m_at == '>') {
                ++m_at;
                empty = false;
                break;
            }
            if (Ahead("/>")) {
                m_at += 2;
                empty = true;
                break;
            }
            if (m_at == before)
                return false;
            Attribute attribute{};
            attribute.name = QualifiedName(attribute.colon);
            if (attribute.name.isEmpty())
                return false;
            SkipBlanks();
            if (m_at == m_end || *m_at != '=')
                return false;
            ++m_at;
            SkipBlanks();
            if (m_at == m_end || (*m_at != '"' && *m_at != '\''))
                return false;
            attribute.value = m_values.size();
            if (!Value(*m_at++))
                return false;
            m_attributes.push_back(attribute);
        }
        // Declarations first, since they bind the names of this very tag.
        for (const Attribute &attribute : m_attributes) {
            const QByteArrayView value(m_values.data() + attribute.value);
            const bool reserved = value == QByteArrayView("http://www.w3.org/XML/1998/namespace") ||
                                  value == QByteArrayView("http://www.w3.org/2000/xmlns/");
            if (!IsDeclaration(attribute))
                continue;
            if (attribute.name == QByteArrayView("xmlns")) {
                if (reserved)
                    return false;
            } else {
                const QByteArrayView prefix = attribute.name.sliced(6);
                if (reserved || value.isEmpty() || prefix == QByteArrayView("xml") ||
                    prefix == QByteArrayView("xmlns"))
                    return false;
                m_bindings.push_back({prefix, depth});
            }
        }
        if (colon >= 0 && !Bound(name.first(colon)))
            return false;
        // Raw duplicates (declarations among them) are faults; attributes
        // that may share a namespaced name are left to expat.
        for (size_t i = 0; i < m_attributes.size(); ++i) {
            for (size_t j = i + 1; j < m_attributes.size(); ++j) {
                if (m_attributes[i].name == m_attributes[j].name ||
                    m_attributes[i].name.sliced(m_attributes[i].colon + 1) ==
                        m_attributes[j].name.sliced(m_attributes[j].colon + 1))
                    return false;
            }
        }
        m_names.clear();
        for (const Attribute &attribute : m_attributes) {
            if (IsDeclaration(attribute))
                continue;
            const QByteArrayView prefix =
                attribute.colon >= 0 ? attribute.name.first(attribute.colon) : QByteArrayView();
            if (attribute.colon >= 0 && prefix != QByteArrayView("xml") && !Bound(prefix))
                return false;
            const QByteArrayView local = attribute.name.sliced(attribute.colon + 1);
            m_names.push_back(m_values.size());
            m_values.append(local.data(), size_t(local.size()));
            m_values += '\0';
        }
        // The store is complete: pointers into it stay valid now.
        m_pairs.clear();
        size_t named = 0;
        for (const Attribute &attribute : m_attributes) {
            if (IsDeclaration(attribute))
                continue;
            m_pairs.push_back(m_values.data() + m_names[named++]);
            m_pairs.push_back(m_values.data() + attribute.value);
        }
        m_pairs.push_back(nullptr);
        m_events.StartElement(name.sliced(colon + 1), XmlEvents::Attributes(m_pairs.data()));
        m_open.push_back(name);
        return true;
    }

    void Close()
    {
        const int depth = int(m_open.size());
        while (!m_bindings.empty() && m_bindings.back().depth == depth)
            m_bindings.pop_back();
        m_open.pop_back();
        m_events.EndElement();
    }

    // The root element, from its '<' to the end of its end tag.
    bool Element()
    {
        bool empty = false;
        if (!StartTag(empty))
            return false;
        if (empty) {
            Close();
            return true;
        }
        const char *text = m_at;
        const auto flush = [&] {
            if (m_at > text)
                m_events.Text(QByteArrayView(text, m_at));
        };
        while (!m_open.empty()) {
            SkipPlain();
            if (m_at == m_end)
                return false;
            const char c = *m_at;
            if (Classes[uchar(c)] == NonAscii) {
                if (!Character())
                    return false;
                continue;
            }
            if (Classes[uchar(c)] == Control)
                return false;
            if (c == ']') {
                if (Ahead("]]>"))
                    return false;
                ++m_at;
                continue;
            }
            flush();
            if (c == '\r') {
                m_at += m_at + 1 < m_end && m_at[1] == '\n' ? 2 : 1;
                m_events.Text("\n");
            } else if (c == '&') {
                m_scratch.clear();
                if (!Reference(m_scratch))
                    return false;
                m_events.Text(QByteArrayView(m_scratch.data(), qsizetype(m_scratch.size())));
            } else if (!Markup()) {
                return false;
            }
            text = m_at;
        }
        return true;
    }

    // Past text that stands for itself: eight bytes at a time where it can.
    void SkipPlain()
    {
        for (;;) {
            quint64 word = 0;
            while (m_end - m_at >= 8 && (std::memcpy(&word, m_at, 8), IsPlainWord(word)))
                m_at += 8;
            const char *stop = m_end - m_at >= 8 ? m_at + 8 : m_end;
            while (m_at < stop && Classes[uchar(*m_at)] == Plain)
                ++m_at;
            if (m_at < stop || m_at == m_end)
                return;
        }
    }

    // Markup inside the root, at its '<'.
    bool Markup()
    {
        const char next = m_at + 1 < m_end ? m_at[1] : '\0';
        if (next == '/')
            return EndTag();
        if (next != '!' && next != '?') {
            bool empty = false;
            if (!StartTag(empty))
                return false;
            if (empty)
                Close();
            return true;
        }
        if (Ahead("<!--"))
            return Comment();
        if (Ahead("<?"))
            return Instruction();
        if (!Ahead("<![CDATA["))
            return false;
        m_at += 9;
        const char *start = m_at;
        if (!Until("]]>"))
            return false;
        const char *end = m_at - 3;
        // Line ends are LF in CDATA sections as well.
        for (const char *piece = start; piece < end;) {
            const char *cr = static_cast<const char *>(std::memchr(piece, '\r', end - piece));
            if (!cr) {
                m_events.Text(QByteArrayView(piece, end));
                break;
            }
            if (cr > piece)
                m_events.Text(QByteArrayView(piece, cr));
            m_events.Text("\n");
            piece = cr + (cr + 1 < end && cr[1] == '\n' ? 2 : 1);
        }
        return true;
    }

    bool EndTag()
    {
        m_at += 2;
        // The open element's name as written, and no name character after
        // it; anything else is a fault (or a name given up on before).
        const QByteArrayView name = m_open.back();
        if (m_end - m_at <= name.size() || std::memcmp(m_at, name.data(), size_t(name.size())) != 0)
            return false;
        m_at += name.size();
        if (IsNameChar(*m_at) || *m_at == ':')
            return false;
        SkipBlanks();
        if (m_at == m_end || *m_at != '>')
            return false;
        ++m_at;
        Close();
        return true;
    }

    const char *m_at;
    const char *m_end;
    XmlEvents::Handler &m_events;
    std::vector<QByteArrayView> m_open; // names of the open elements, as written
    std::vector<Binding> m_bindings;
    std::vector<Attribute> m_attributes;
    std::vector<size_t> m_names; // offsets of the local names in m_values
    std::vector<const char *> m_pairs;
    std::string m_values;
    std::string m_scratch;
};

} // namespace

bool Read(QByteArrayView Document, XmlEvents::Handler &Events)
{
    // XmlTextFeed reads a line that is not UTF-8 as Windows-1252, the text
    // before the fault on it too: such a document is given up before
    // anything is handed over.
    if (!Document.isValidUtf8())
        return false;
    Scanner scanner(Document, Events);
    return scanner.Document();
}

} // namespace XmlFastScan
