/*
 * Stacks a header, a painted box of rows and a footer in one column. addRow() and addWide() wrap
 * what they are given in a row widget inside the box, and the box finds its dividing lines at
 * paint time from the rows that are not hidden. Hiding a returned row is therefore enough to drop
 * its line as well.
 */
#include "App/Settings/FormSection.h"

#include "App/Theme/PlainText.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int radius = 8;

// The rounded box behind the rows, with a line between each two visible rows.
class RowBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(Theme::Colors::borderSubtle), 1));
        painter.setBrush(QColor(Theme::Colors::surface));
        // Moved in by half a pixel so that the 1-pixel outline falls on whole pixels and is not
        // cut off at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QWidget *above = nullptr;
        // Rows are appended to the layout as they are created, so the order of the children is the
        // order on screen. The layout is a child too and fails the cast.
        for (QObject *child : children()) {
            auto *row = qobject_cast<QWidget *>(child);
            if (!row || row->isHidden())
                continue;
            if (above) {
                // Lands in the 1-pixel gap between two rows: with a bottom of 40 and a next top of
                // 42, y is 41.
                const int y = (above->geometry().bottom() + row->geometry().top() + 1) / 2;
                painter.drawLine(12, y, width() - 12, y);
            }
            above = row;
        }
    }
};

} // namespace

FormSection::FormSection(const QString &header, QWidget *parent)
    : QWidget(parent)
    , m_header(new ThemedLabel(Theme::Colors::text, Theme::Headings::h4(), this))
    , m_footer(new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm(), this))
    , m_box(new RowBox(this))
    , m_rows(new QVBoxLayout(m_box))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_header->setText(header);
    m_header->setVisible(!header.isEmpty());
    column->addWidget(m_header);
    m_rows->setContentsMargins(12, 4, 12, 4);
    // This gap is where the box draws its line.
    m_rows->setSpacing(1);
    column->addWidget(m_box);
    m_footer->setWordWrap(true);
    m_footer->hide();
    column->addWidget(m_footer);
}

QWidget *FormSection::addRow(const QString &label, QWidget *control, const QString &help)
{
    auto *row = new QWidget(m_box);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(12);
    auto *name = new ThemedLabel(Theme::Colors::text, Theme::Fonts::base(), row);
    name->setText(label);
    name->setToolTip(PlainText::toolTip(help));
    line->addWidget(name);
    line->addStretch(1);
    // Makes the row the owner, so the control is deleted with it.
    control->setParent(row);
    // A tool tip or accessible name that the caller has already set wins over the help text and
    // the label.
    if (control->toolTip().isEmpty())
        control->setToolTip(PlainText::toolTip(help));
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(label);
    line->addWidget(control);
    m_rows->addWidget(row);
    return row;
}

// Sets no label, tool tip or accessible name; the caller gives the widget its own.
QWidget *FormSection::addWide(QWidget *widget)
{
    auto *row = new QWidget(m_box);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    widget->setParent(row);
    line->addWidget(widget);
    m_rows->addWidget(row);
    return row;
}

void FormSection::setFooter(const QString &text)
{
    m_footer->setText(text);
    m_footer->setVisible(!text.isEmpty());
}
