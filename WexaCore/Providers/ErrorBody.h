#pragma once

#include "EventLines.h"

#include <QByteArray>
#include <QString>

// Collects the text of an error answer as it arrives: its non-empty lines joined by line
// feeds, read until the text passes 600 characters (a long line is taken whole up to
// EventLines::maxLine bytes; a longer one ends the text with EventLines' sentence).
class ErrorBody
{
public:
    static constexpr qsizetype enough = 601;

    // True once enough has been read, or a line passed the cap; later bytes are ignored.
    bool push(const QByteArray &bytes);
    // The text so far, with white space trimmed from both ends; `atEnd` adds the last
    // unterminated line.
    QString text(bool atEnd);

private:
    void append(const QStringList &lines);

    EventLines m_lines;
    QString m_text;
};
