#pragma once

#include <QSyntaxHighlighter>

// Colours a script with the core's scanner, one line at a time, so an edit re-colours only the
// lines it touches. A line's state carries what runs on past its end (a block comment, decided
// or not yet as an annotation, or a string continued by a backslash) into the next line, which
// is scanned as if that construct had opened just before it. Colours are read from the theme
// while colouring; rehighlight() after the appearance or the accent changes. Main thread only.
class ScadHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit ScadHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;
};
