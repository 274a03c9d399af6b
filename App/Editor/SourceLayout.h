#pragma once

#include <QFont>
#include <QHash>
#include <QPlainTextDocumentLayout>
#include <QTextObjectInterface>

// The plain-text layout of the script text view. It lays out again only the blocks that an edit
// or a change of colours reaches: the colours set on a block while the document reports an edit
// would otherwise make the plain layout count the change twice, reach the blocks below and
// repaint the whole view for each keystroke.
//
// It also draws the markers of a long line's runs out of view (see CollapsedLines): a tag on the
// line's baseline, as tall as its text, that says how many characters it stands for. Main thread
// only.
class SourceLayout : public QPlainTextDocumentLayout, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit SourceLayout(QTextDocument *document);

    // New colours of lines out of view: their layouts are dropped, to be laid out when next
    // drawn, and the change the colours left pending in the document is settled without a
    // repaint, so the next edit does not report it as its own.
    void recolouredOutOfView(int from, int length);
    // Tells the view the document's size, after changes made while this layout's signals were
    // blocked; the view lays out the lines it shows to place its scroll bars.
    void announceSize();
    // What the marker at the document's position says.
    QString markerLabel(int position, const QTextFormat &format) const;

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
        const QTextFormat &format) override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    // A marker stands on the baseline as deep as the text goes below it, so its line keeps the
    // height of the others.
    void resizeInlineObject(
        QTextInlineObject item, int position, const QTextFormat &format) override;

private:
    bool m_outOfView = false;
    // The document's blocks when a change last reached this layout.
    int m_blockCount = 0;
    // The width of each marker's words, in the font they were measured in.
    QHash<QString, qreal> m_labelWidths;
    QFont m_labelFont;
};
