#pragma once

#include "WexaCore/Meshes/XmlEntities.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string.h> // memmem
#include <string>
#include <string_view>
#include <vector>

// The scanner of one XML document that comes in pieces, for a reader that takes its elements as
// they pass: ModelReader. It checks that the document is well formed (tags nested and closed,
// attributes quoted) and refuses a document type declaration. Its text is never held whole: an
// element that a piece cuts off is read again from its start once the next piece is there.
//
// The reader derives from it and is called, with no virtual call, at every element: first
// `bool readPlain()`, which may take the element at m_p straight from the text and move m_p past
// it; else the scanner reads the start tag into m_attributes and calls
// `void startElement(std::string_view name)`, and `void endElement(std::string_view name)` when
// the element closes. Failures are kept, the first one only, in m_failure.
//
// Its steps are hidden: they are called only inside the library that holds the reader, and a
// shared build would otherwise route every call between them through the PLT. The class itself
// keeps the default visibility, since a reader that derives from it is called from outside.
template <class Handler> class XmlScanner
{
public:
    // Spaces, and the bytes that end a name: a space, "/", ">" or "=".
    static bool isSpace(char c) { return classOf(c) & space; }
    static bool endsName(char c) { return classOf(c) & nameEnd; }

protected:
    struct Attribute
    {
        std::string_view name;
        std::string_view value;
    };

    // Reads the elements that lie whole in [begin, end); `last` when the document ends there.
    [[gnu::visibility("hidden")]] void scan(const char *begin, const char *end, bool last);

    [[gnu::visibility("hidden")]] std::optional<std::string_view> attribute(std::string_view name);
    // The value with its entity references replaced (in `scratch` when there are any); nothing
    // after recording a failure for an unknown reference.
    [[gnu::visibility("hidden")]] std::optional<std::string_view> decoded(
        std::string_view value, std::string &scratch);
    [[gnu::visibility("hidden")]] void fail(const QString &reason);
    [[gnu::visibility("hidden")]] void failXml(const QString &what);

    // The piece being read; m_p is the first byte not yet taken, and m_base counts the bytes of
    // the document before m_begin, for the byte offsets that failures name.
    const char *m_begin = nullptr;
    const char *m_end = nullptr;
    const char *m_p = nullptr;
    qint64 m_base = 0;
    std::vector<Attribute> m_attributes; // of the start tag being handled
    std::string m_scratch; // attribute values with their entity references replaced
    std::optional<QString> m_failure;

private:
    static constexpr qsizetype maxDepth = 256;

    // Character classes, looked up rather than compared in the inner loops.
    enum : unsigned char { space = 1, nameEnd = 2 };
    static unsigned char classOf(char c)
    {
        static constexpr std::array<unsigned char, 256> classes = [] {
            std::array<unsigned char, 256> table {};
            for (const unsigned char c : {' ', '\t', '\n', '\r'})
                table[c] = space | nameEnd;
            for (const unsigned char c : {'/', '>', '='})
                table[c] = nameEnd;
            return table;
        }();
        return classes[static_cast<unsigned char>(c)];
    }

    static QString quoted(std::string_view text)
    {
        constexpr size_t shown = 60;
        return QStringLiteral("“")
            + QString::fromUtf8(text.data(), qsizetype(std::min(text.size(), shown)))
            + QStringLiteral("”");
    }

    Handler &handler() { return static_cast<Handler &>(*this); }
    [[gnu::visibility("hidden")]] void run();
    [[gnu::visibility("hidden")]] bool starved();
    [[gnu::visibility("hidden")]] std::string_view innermost() const;

    // The scanner's steps; each returns false after recording a failure.
    [[gnu::visibility("hidden")]] bool skipPast(std::string_view terminator, const char *what);
    [[gnu::visibility("hidden")]] bool readStartTag();
    [[gnu::visibility("hidden")]] bool readEndTag();
    [[gnu::visibility("hidden")]] bool readMarkup();

    bool m_last = false;
    bool m_starved = false; // the piece ends inside an element and more is to come
    bool m_started = false; // past the byte order mark, if any
    // The names of the elements not yet closed, one after another, and where each starts: they
    // outlive the piece their start tags came in.
    std::string m_openNames;
    std::vector<size_t> m_openStarts;
};

template <class Handler> void XmlScanner<Handler>::fail(const QString &reason)
{
    if (!m_failure)
        m_failure = reason;
}

template <class Handler> void XmlScanner<Handler>::failXml(const QString &what)
{
    fail(QStringLiteral("the XML is not readable: %1 at byte %2.")
             .arg(what, QString::number(m_base + (m_p - m_begin))));
}

template <class Handler> bool XmlScanner<Handler>::starved()
{
    m_starved = !m_last;
    return m_starved;
}

template <class Handler> std::string_view XmlScanner<Handler>::innermost() const
{
    return std::string_view(m_openNames).substr(m_openStarts.back());
}

template <class Handler>
void XmlScanner<Handler>::scan(const char *begin, const char *end, bool last)
{
    m_begin = begin;
    m_p = begin;
    m_end = end;
    m_last = last;
    m_starved = false;
    if (!m_started) {
        if (m_end - m_p < 3 && starved())
            return;
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        m_started = true;
    }
    run();
    if (m_last && !m_failure && !m_openStarts.empty()) {
        failXml(QStringLiteral("the document ends before %1 is closed").arg(quoted(innermost())));
    }
}

template <class Handler> void XmlScanner<Handler>::run()
{
    while (!m_failure && !m_starved) {
        // Between elements there is mostly a line break and some indentation.
        while (m_p < m_end && *m_p != '<')
            ++m_p;
        if (m_p == m_end)
            return;
        if (m_end - m_p < 2) {
            if (!starved())
                failXml(QStringLiteral("the document ends inside a tag"));
            return;
        }
        const char next = m_p[1];
        if (next == '?')
            skipPast("?>", "a processing instruction");
        else if (next == '!')
            readMarkup();
        else if (next == '/')
            readEndTag();
        else if (!handler().readPlain())
            readStartTag();
    }
}

template <class Handler>
bool XmlScanner<Handler>::skipPast(std::string_view terminator, const char *what)
{
    const auto *found = static_cast<const char *>(
        memmem(m_p + 2, size_t(m_end - m_p - 2), terminator.data(), terminator.size()));
    if (!found) {
        if (!starved())
            failXml(QStringLiteral("%1 is not closed").arg(QLatin1String(what)));
        return false;
    }
    m_p = found + terminator.size();
    return true;
}

template <class Handler> bool XmlScanner<Handler>::readMarkup()
{
    const std::string_view rest(m_p, size_t(m_end - m_p));
    if (rest.size() < std::string_view("<![CDATA[").size() && starved())
        return false;
    if (rest.starts_with("<!--"))
        return skipPast("-->", "a comment");
    if (rest.starts_with("<![CDATA["))
        return skipPast("]]>", "a CDATA section");
    if (rest.starts_with("<!DOCTYPE")) {
        // A document type can declare entities that expand without bound or reach outside files.
        fail(QStringLiteral("it has a document type declaration, which a 3MF model must not "
                            "have."));
        return false;
    }
    failXml(QStringLiteral("unknown markup"));
    return false;
}

template <class Handler> bool XmlScanner<Handler>::readStartTag()
{
    const char *p = m_p + 1;
    const char *nameBegin = p;
    while (p < m_end && !endsName(*p))
        ++p;
    const std::string_view name(nameBegin, size_t(p - nameBegin));
    if (name.empty()) {
        failXml(QStringLiteral("a tag has no name"));
        return false;
    }
    m_attributes.clear();
    bool selfClosing = false;
    while (true) {
        const char *before = p;
        while (p < m_end && isSpace(*p))
            ++p;
        if (p == m_end) {
            if (!starved())
                failXml(QStringLiteral("the document ends inside %1").arg(quoted(name)));
            return false;
        }
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') {
            if (m_end - p < 2 && starved())
                return false;
            if (m_end - p < 2 || p[1] != '>') {
                failXml(QStringLiteral("a stray “/” stands in %1").arg(quoted(name)));
                return false;
            }
            p += 2;
            selfClosing = true;
            break;
        }
        const char *attributeBegin = p;
        while (p < m_end && !endsName(*p))
            ++p;
        const std::string_view attributeName(attributeBegin, size_t(p - attributeBegin));
        while (p < m_end && isSpace(*p))
            ++p;
        if (p == m_end && !attributeName.empty() && before != attributeBegin && starved())
            return false;
        if (attributeName.empty() || before == attributeBegin || p == m_end || *p != '=') {
            failXml(QStringLiteral("an attribute of %1 is malformed").arg(quoted(name)));
            return false;
        }
        ++p;
        while (p < m_end && isSpace(*p))
            ++p;
        if (p == m_end && starved())
            return false;
        if (p == m_end || (*p != '"' && *p != '\'')) {
            failXml(QStringLiteral("an attribute of %1 is not quoted").arg(quoted(name)));
            return false;
        }
        const char quote = *p++;
        // Values are short (mostly numbers), so a plain loop beats a library search here.
        const char *close = p;
        while (close < m_end && *close != quote && *close != '<')
            ++close;
        if (close == m_end && starved())
            return false;
        if (close == m_end || *close != quote) {
            failXml(QStringLiteral("an attribute of %1 is not closed").arg(quoted(name)));
            return false;
        }
        m_attributes.push_back({attributeName, std::string_view(p, size_t(close - p))});
        p = close + 1;
    }
    m_p = p;
    if (!selfClosing) {
        if (m_openStarts.size() >= maxDepth) {
            failXml(QStringLiteral("elements are nested more than %1 deep").arg(maxDepth));
            return false;
        }
        m_openStarts.push_back(m_openNames.size());
        m_openNames.append(name);
    }
    handler().startElement(name);
    if (selfClosing)
        handler().endElement(name);
    return !m_failure;
}

template <class Handler> bool XmlScanner<Handler>::readEndTag()
{
    const char *p = m_p + 2;
    const char *nameBegin = p;
    while (p < m_end && !endsName(*p))
        ++p;
    const std::string_view name(nameBegin, size_t(p - nameBegin));
    while (p < m_end && isSpace(*p))
        ++p;
    if (p == m_end && starved())
        return false;
    if (p == m_end || *p != '>') {
        failXml(QStringLiteral("the end tag of %1 is malformed").arg(quoted(name)));
        return false;
    }
    if (m_openStarts.empty() || innermost() != name) {
        failXml(QStringLiteral("the end tag %1 closes no open element").arg(quoted(name)));
        return false;
    }
    m_openNames.resize(m_openStarts.back());
    m_openStarts.pop_back();
    m_p = p + 1;
    handler().endElement(name);
    return true;
}

template <class Handler>
std::optional<std::string_view> XmlScanner<Handler>::attribute(std::string_view name)
{
    for (const Attribute &attribute : m_attributes) {
        if (attribute.name == name)
            return decoded(attribute.value, m_scratch);
    }
    return std::nullopt;
}

template <class Handler>
std::optional<std::string_view> XmlScanner<Handler>::decoded(
    std::string_view value, std::string &scratch)
{
    if (value.find('&') == std::string_view::npos)
        return value;
    if (!XmlEntities::decode(value, scratch)) {
        failXml(QStringLiteral("an attribute uses an unknown entity"));
        return std::nullopt;
    }
    return std::string_view(scratch);
}
