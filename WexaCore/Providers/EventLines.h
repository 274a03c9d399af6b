#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Splits a server-sent event stream into lines as its bytes arrive. Lines end only at CR, LF
// or CR LF, the event-stream line ends: U+2028, U+2029 and U+0085 inside a JSON string are
// text. Splitting happens on bytes and each whole line is decoded as UTF-8 (invalid bytes
// become U+FFFD), so a character split between two network reads survives. A line longer than
// maxLine bytes ends the splitting, so an answer that never breaks its line cannot fill memory.
class EventLines
{
public:
    // Far above any real event or error line.
    static constexpr qsizetype maxLine = 4 * 1024 * 1024;

    // The lines the bytes complete, in order, without their breaks; empty lines are skipped.
    QStringList push(const QByteArray &bytes);
    // The unterminated rest at the end of the stream, as one last line when it is not empty.
    QStringList finish();

    // True once a line passed maxLine bytes. The lines before it were given out; nothing after
    // it is kept or given out.
    bool overflowed() const { return m_overflowed; }
    // The sentence that ends a reply whose line passed maxLine.
    static QString overflowSentence();

private:
    // Adds bytes to the line being read; false, with the line dropped, when it passes maxLine.
    bool hold(const char *data, qsizetype size);

    QByteArray m_pending;
    // A CR ended the previous read, so an LF at the start of the next belongs to it.
    bool m_afterCR = false;
    bool m_overflowed = false;
};
