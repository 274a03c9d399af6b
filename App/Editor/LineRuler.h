#pragma once

#include <QHash>
#include <QPointer>
#include <QStaticText>
#include <QWidget>

class ScriptTextView;

// The gutter left of the script text: the numbers of the lines in view (a folded block's hidden
// lines get none, so the numbers jump over them), the failure line's number in bold danger
// text, a dot beside lines with problems and a chevron beside every line that opens a foldable
// block; a click on a chevron folds or unfolds that block. It keeps no copy of the editor's
// state: it reads the text view's while painting. Main thread only.
class LineRuler : public QWidget
{
    Q_OBJECT

public:
    // Clicks left of this x fold.
    static constexpr int chevronZone = 20;
    // Space between a number's end and the ruler's right edge.
    static constexpr int numberMargin = 8;
    static constexpr int minimumWidth = 44;

    explicit LineRuler(ScriptTextView &view);

    // Wide enough for the largest line number.
    int preferredWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // The numbers drawn lately, laid out once: a keystroke repaints a few rows, and laying out
    // their numbers again would cost more than drawing them.
    static constexpr qsizetype numbersKept = 512;
    const QStaticText &number(int line, bool marked) const;
    void drawChevron(QPainter &painter, qreal y, bool open) const;

    QPointer<ScriptTextView> m_view;
    mutable QHash<qint64, QStaticText> m_numbers;
};
