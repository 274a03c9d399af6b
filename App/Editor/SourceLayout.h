#pragma once

#include <QPlainTextDocumentLayout>

// The plain-text layout of the script text view. It lays out again only the blocks that an edit
// or a change of colours reaches: the colours set on a block while the document reports an edit
// would otherwise make the plain layout count the change twice, reach the blocks below and
// repaint the whole view for each keystroke. Main thread only.
class SourceLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit SourceLayout(QTextDocument *document);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
};
