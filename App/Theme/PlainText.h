#pragma once

#include <QString>

// User text (names, paths, messages) put where Qt would read markup or mnemonics: it is shown
// exactly as written.
namespace PlainText {

// A tool tip that never reads as rich text: tags show as typed, line breaks stay.
QString toolTip(const QString &text);
// A menu or button text whose "&" shows as itself instead of marking a shortcut key.
QString action(const QString &text);

} // namespace PlainText
