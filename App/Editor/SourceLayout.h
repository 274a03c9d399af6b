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

    // New colours of lines out of view: their layouts are dropped, to be laid out when next
    // drawn, and the change the colours left pending in the document is settled without a
    // repaint, so the next edit does not report it as its own.
    void recolouredOutOfView(int from, int length);
    // Tells the view the document's size, after changes made while this layout's signals were
    // blocked; the view lays out the lines it shows to place its scroll bars.
    void announceSize();

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    bool m_outOfView = false;
};
