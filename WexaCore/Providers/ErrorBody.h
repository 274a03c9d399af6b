#pragma once

#include "WexaCore/Providers/EventLines.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Collects an error answer as it arrives. Its text is its non-empty lines joined by line feeds,
// read until the text passes 600 characters (a long line is taken whole up to
// EventLines::maxLine bytes; a longer one ends the text with EventLines' sentence). Its bytes
// are kept whole up to maxWhole, so that a documented JSON error can be read for its message
// even where its text was cut.
class ErrorBody
{
public:
    static constexpr qsizetype enough = 601;
    // Far above any documented error body, Gemini's detailed ones included.
    static constexpr qsizetype maxWhole = 256 * 1024;

    // True once nothing more is wanted: the text is complete or a line passed the cap, and the
    // bytes passed maxWhole. Later bytes are ignored.
    bool push(const QByteArray &bytes);
    // The text so far, with white space trimmed from both ends; `atEnd` adds the last
    // unterminated line.
    QString text(bool atEnd);
    // Every byte of the answer, or none once they passed maxWhole.
    std::optional<QByteArray> whole() const;

private:
    void append(const QStringList &lines);

    EventLines m_lines;
    QString m_text;
    QByteArray m_bytes;
    bool m_pastWhole = false;
};
