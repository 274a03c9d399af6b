#include "App/Editor/SourceLayout.h"

#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>

SourceLayout::SourceLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
{ }

void SourceLayout::recolouredOutOfView(int from, int length)
{
    const QScopedValueRollback quiet(m_outOfView, true);
    document()->markContentsDirty(from, length);
}

void SourceLayout::announceSize()
{
    Q_EMIT documentSizeChanged(documentSize());
}

void SourceLayout::documentChanged(int from, int, int charsAdded)
{
    if (m_outOfView) {
        for (QTextBlock block = document()->findBlock(from);
             block.isValid() && block.position() < from + charsAdded; block = block.next())
            block.clearLayout();
        return;
    }
    // The plain layout lays out the blocks from `from` through from + removed + added: the
    // removed characters are gone from the text it looks at, so that end lies past the change
    // (and, once a block's colours have widened the change to the whole block, in the block
    // below). The blocks the change left are those from `from` through from + added.
    QPlainTextDocumentLayout::documentChanged(from, 0, charsAdded);
}
