/*
 * Lays out the history strip: the builds with their count and filter button on the left, a rule,
 * and the exports with their count on the right. It keeps no list of its own; refresh() reads
 * BuildHistory and the export list, sets both counts and picks the list or its empty page on each
 * side. The filter runs in a circle: the button sets it on BuildHistory, whose signal brings
 * refresh() back to set the button. Colours are copied into palettes and a pixmap, so
 * applyColours() has to run again when the palette changes.
 */
#include "App/History/HistoryStrip.h"

#include "App/History/CardView.h"
#include "App/History/ExportList.h"
#include "App/History/HistoryCards.h"
#include "App/Studio/BuildHistory.h"
#include "App/Studio/BuildsModel.h"
#include "App/Theme/SymbolPixmap.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFont semibold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

// Plain text keeps QLabel from guessing at markup in what it is given.
QLabel *label(const QFont &font, QWidget *parent)
{
    auto *text = new QLabel(parent);
    text->setTextFormat(Qt::PlainText);
    text->setFont(font);
    return text;
}

// The rest of the palette is kept; WindowText is the role QLabel draws its text in.
void tint(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

// Members are built in their declared order, so m_cardArea and m_exportArea must be declared ahead
// of the widgets that take them as parent.
HistoryStrip::HistoryStrip(const HistoryModels &models, QWidget *parent)
    : QWidget(parent)
    , m_history(models.history)
    , m_buildsTitle(label(semibold(Theme::Fonts::sm()), this))
    , m_buildCount(label(Theme::Fonts::xs(), this))
    , m_exportedOnly(new QToolButton(this))
    , m_cardArea(new QStackedWidget(this))
    , m_cards(new CardView(models, m_cardArea))
    , m_noBuilds(new QLabel(m_cardArea))
    , m_rule(new QWidget(this))
    , m_exportsTitle(label(semibold(Theme::Fonts::sm()), this))
    , m_exportCount(label(Theme::Fonts::xs(), this))
    , m_exportArea(new QStackedWidget(this))
    , m_exports(new ExportList(models.builds, models.history, m_exportArea))
    , m_noExports(label(Theme::Fonts::sm(), m_exportArea))
    , m_topRule(new QWidget(this))
{
    auto *row = new QHBoxLayout(this);
    // The window's layout gives the strip its size, down to its divider's lower bound.
    row->setSizeConstraint(QLayout::SetNoConstraint);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *builds = new QVBoxLayout;
    builds->setContentsMargins(0, 0, 0, 0);
    builds->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 0);
    header->setSpacing(8);
    m_buildsTitle->setText(QStringLiteral("Builds"));
    m_exportedOnly->setCheckable(true);
    m_exportedOnly->setAutoRaise(true);
    m_exportedOnly->setIcon(Symbols::icon(QStringLiteral("square.and.arrow.up")));
    m_exportedOnly->setIconSize(QSize(14, 14));
    m_exportedOnly->setToolTip(QStringLiteral("Exported only"));
    header->addWidget(m_buildsTitle);
    header->addWidget(m_buildCount);
    header->addStretch(1);
    header->addWidget(m_exportedOnly);
    builds->addLayout(header);
    m_noBuilds->setAlignment(Qt::AlignCenter);
    m_noBuilds->setToolTip(QStringLiteral("No builds yet"));
    m_cardArea->addWidget(m_cards);
    m_cardArea->addWidget(m_noBuilds);
    builds->addWidget(m_cardArea, 1);
    row->addLayout(builds, 1);

    m_rule->setFixedWidth(1);
    m_rule->setAutoFillBackground(true);
    row->addWidget(m_rule);

    // A widget, not a bare layout, because a layout cannot be given a fixed width; the builds'
    // stretch of 1 takes up the rest.
    auto *exportsBox = new QWidget(this);
    exportsBox->setFixedWidth(exportsWidth);
    auto *exports = new QVBoxLayout(exportsBox);
    exports->setContentsMargins(12, 8, 12, 8);
    exports->setSpacing(4);
    auto *exportsHeader = new QHBoxLayout;
    exportsHeader->setSpacing(8);
    m_exportsTitle->setText(QStringLiteral("Exports"));
    exportsHeader->addWidget(m_exportsTitle);
    exportsHeader->addWidget(m_exportCount);
    exportsHeader->addStretch(1);
    exports->addLayout(exportsHeader);
    m_noExports->setText(QStringLiteral("No exports"));
    m_noExports->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_exportArea->addWidget(m_exports);
    m_exportArea->addWidget(m_noExports);
    exports->addWidget(m_exportArea, 1);
    row->addWidget(exportsBox);

    // The top rule belongs to no layout, so that it can cross both columns; resizeEvent() places
    // it, and raise() keeps it above its siblings.
    m_topRule->setFixedHeight(1);
    m_topRule->setAutoFillBackground(true);
    m_topRule->raise();

    connect(m_exportedOnly, &QToolButton::toggled, &m_history, &BuildHistory::setExportedOnly);
    connect(&m_history, &BuildHistory::exportedOnlyChanged, this, &HistoryStrip::refresh);
    // ExportList's model was connected to runsChanged while the members were built, and Qt calls
    // slots in the order they were connected, so refresh() finds the exports already patched.
    connect(&models.builds, &BuildsModel::runsChanged, this, &HistoryStrip::refresh);
    connect(m_cards, &CardView::revealRequested, this, &HistoryStrip::revealRequested);
    connect(m_exports, &ExportList::revealRequested, this, &HistoryStrip::revealRequested);
    applyColours();
    refresh();
}

void HistoryStrip::refresh()
{
    // Otherwise setChecked would emit toggled and send the filter back to BuildHistory from within
    // its own change signal.
    const QSignalBlocker quiet(m_exportedOnly);
    m_exportedOnly->setChecked(m_history.exportedOnly());
    // This counts builds, not cards: a stack of four adds 4. With the filter on, only the builds
    // it lets through count, and the clock page shows when there are none.
    const qsizetype builds = m_history.visibleRuns().size();
    m_buildCount->setText(QString::number(builds));
    m_cardArea->setCurrentWidget(builds == 0 ? static_cast<QWidget *>(m_noBuilds) : m_cards);
    const qsizetype exports = m_exports->items().size();
    m_exportCount->setText(QString::number(exports));
    m_exportArea->setCurrentWidget(exports == 0 ? static_cast<QWidget *>(m_noExports) : m_exports);
}

QSize HistoryStrip::minimumSizeHint() const
{
    // At the smallest window the exports column is cut at the right, rather than the window
    // growing past its smallest size or the stage losing its minimum.
    return {0, 0};
}

QString HistoryStrip::buildCount() const
{
    return m_buildCount->text();
}

QString HistoryStrip::exportCount() const
{
    return m_exportCount->text();
}

bool HistoryStrip::showsEmptyBuilds() const
{
    return m_cardArea->currentWidget() == m_noBuilds;
}

bool HistoryStrip::showsEmptyExports() const
{
    return m_exportArea->currentWidget() == m_noExports;
}

// Tinting a label changes only that child's palette, so the strip's own changeEvent() is not set
// off again from here.
void HistoryStrip::applyColours()
{
    tint(m_buildsTitle, Theme::Colors::textMuted);
    tint(m_exportsTitle, Theme::Colors::textMuted);
    tint(m_buildCount, Theme::Colors::textSubtle);
    tint(m_exportCount, Theme::Colors::textSubtle);
    tint(m_noExports, Theme::Colors::textSubtle);
    for (QWidget *line : {m_rule, m_topRule}) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, Theme::Colors::borderSubtle);
        line->setPalette(palette);
    }
    // Colour and pixel ratio are fixed once the pixmap is drawn, so a new one is made each time.
    m_noBuilds->setPixmap(SymbolPixmap::tinted(
        QStringLiteral("clock"), 24, Theme::Colors::textSubtle, devicePixelRatioF()));
    update();
}

void HistoryStrip::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The appearance changed: the tokens resolve to its colours now.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void HistoryStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_topRule->setGeometry(0, 0, width(), 1);
    m_topRule->raise();
}

// This shows behind the export list too, whose viewport does not fill its own background.
void HistoryStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(Theme::Colors::surface));
}
