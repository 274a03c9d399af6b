/*
 * Lays out one step as a row: a painted mark, a column with the title over the detail, and an
 * optional action. The done state is held by the step, which filters out repeats, and by the mark,
 * which paints from it; setDone() is where both change.
 */
#include "App/Settings/SetupStep.h"

#include "App/Theme/SymbolPixmap.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

// The step's number in a thin circle in the muted colour, or the filled tick in the success
// colour; both read at paint time.
class SetupStep::Mark : public QWidget
{
public:
    Mark(int number, QWidget *parent)
        : QWidget(parent)
        , m_number(number)
    {
        setFixedSize(20, 20);
    }

    // Only schedules a repaint. SetupStep::setDone() has already dropped calls that change
    // nothing.
    void setDone(bool done)
    {
        m_done = done;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_done) {
            // The pixmap is requested at each paint with the current pixel ratio, so the tick
            // suits the screen the widget is on.
            painter.drawPixmap(rect(),
                SymbolPixmap::tinted(QStringLiteral("checkmark.circle.fill"), width(),
                    Theme::Colors::success, devicePixelRatioF()));
            return;
        }
        const QColor muted = Theme::Colors::textMuted;
        painter.setPen(QPen(muted, 1.5));
        // The inset keeps the stroke inside the widget. In the 20-pixel square the outline runs
        // from 1 to 19, and half the 1.5 pen on either side takes the ink from 0.25 to 19.75.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        QFont font = Theme::Fonts::sm();
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_done = false;
};

// The title cannot be changed later, as its label is not kept. The detail starts empty until
// setDetail() is called. The texts take all spare width, which pushes the action to the far edge;
// a null action leaves just the gap before it.
SetupStep::SetupStep(int number, const QString &title, QWidget *action, QWidget *parent)
    : QWidget(parent)
    , m_mark(new Mark(number, this))
{
    setObjectName(QStringLiteral("step%1").arg(number));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_mark, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new ThemedLabel(Theme::Colors::text, Theme::Fonts::base(), this);
    heading->setText(title);
    texts->addWidget(heading);
    m_detail = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm(), this);
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setWordWrap(true);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    if (action) {
        action->setParent(this);
        row->addWidget(action, 0, Qt::AlignTop);
    }
}

void SetupStep::setDone(bool done)
{
    if (m_done == done)
        return;
    m_done = done;
    m_mark->setDone(done);
}

QString SetupStep::detail() const
{
    return m_detail->text();
}

void SetupStep::setDetail(const QString &detail)
{
    m_detail->setText(detail);
}
