#pragma once

#include <QList>
#include <QString>

// A shell command as the approval sheet shows it: every character that would not show as
// itself (a control character, a bidirectional or zero-width mark, a space that is not a plain
// space, a line or paragraph separator) is replaced by a visible mark "⟨U+202E⟩", so what the
// user approves is what runs. Line breaks and tabs stay: a command of several lines is shown
// line by line. Pure.
namespace CommandText {

// One run of the shown command: text as it is, or the mark of one hidden character.
struct Piece
{
    QString text;
    bool marked = false;

    friend bool operator==(const Piece &, const Piece &) = default;
};

// Whether the character would be shown as something other than itself, or as nothing.
bool hidden(char32_t character);

// "⟨U+202E⟩", with at least four hexadecimal digits in upper case.
QString mark(char32_t character);

// The command in runs, plain runs joined and each hidden character a run of its own.
QList<Piece> visible(const QString &command);

// How many hidden characters the command holds.
int hiddenCount(const QString &command);

} // namespace CommandText
