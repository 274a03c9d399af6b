/*
 * Goes through a command by code point and decides for each whether it would show as itself;
 * visible and hiddenCount both rest on hidden, so the marks shown and the number reported agree.
 */
#include "App/Chat/CommandText.h"

#include <QChar>

namespace CommandText {

bool hidden(char32_t character)
{
    // These three are let through first because their categories, listed below, would mark them. A
    // carriage return is not among them, so it is marked.
    if (character == U'\n' || character == U'\t' || character == U' ')
        return false;
    switch (QChar::category(character)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_NotAssigned:
    case QChar::Other_PrivateUse:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    // Variation selectors and the Hangul fillers print as nothing though they are not marks of
    // their own kind.
    return (character >= 0xFE00 && character <= 0xFE0F)
        || (character >= 0xE0100 && character <= 0xE01EF) || character == 0x115F
        || character == 0x1160 || character == 0x3164 || character == 0xFFA0;
}

QString mark(char32_t character)
{
    // The padding only fills up to four digits: 0x1B gives ⟨U+001B⟩, while 0xE0100 keeps its five.
    return QStringLiteral("\u27E8U+")
        + QString::number(uint(character), 16).toUpper().rightJustified(4, u'0')
        + QStringLiteral("\u27E9");
}

// Working on UCS-4 keeps a surrogate pair together as one character. "ab", U+202E, "c" gives three
// pieces: "ab" plain, the mark, "c" plain.
QList<Piece> visible(const QString &command)
{
    QList<Piece> pieces;
    for (const char32_t character : command.toUcs4()) {
        if (hidden(character)) {
            pieces.append({mark(character), true});
            continue;
        }
        const QString text = QString::fromUcs4(&character, 1);
        if (!pieces.isEmpty() && !pieces.last().marked)
            pieces.last().text += text;
        else
            pieces.append({text, false});
    }
    return pieces;
}

int hiddenCount(const QString &command)
{
    int count = 0;
    for (const char32_t character : command.toUcs4())
        count += hidden(character) ? 1 : 0;
    return count;
}

} // namespace CommandText
