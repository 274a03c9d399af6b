#include "App/History/StackColumn.h"

#include "App/History/NameField.h"
#include "App/History/StackRow.h"
#include "App/Studio/BuildHistory.h"
#include "App/Theme/PopoverPlace.h"
#include "App/Theme/SymbolPixmap.h"
#include "App/Theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

constexpr int titleWidth = 164;

QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;")
                            .arg(QColor(Theme::Colors::borderSubtle).name()));
    return line;
}

void colour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

} // namespace

StackColumn::StackColumn(const HistoryModels &models, ThumbnailCache &thumbnails,
    BuildDragOut &dragOut, const BuildCard &card, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_models(models)
    , m_thumbnails(thumbnails)
    , m_dragOut(dragOut)
    , m_card(card)
    , m_title(new QLabel(this))
    , m_pencil(new QToolButton(this))
    , m_count(new QLabel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    header->setSpacing(8);
    QFont semibold = Theme::Fonts::base();
    semibold.setWeight(QFont::DemiBold);
    m_title->setFont(semibold);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setMaximumWidth(titleWidth);
    m_title->installEventFilter(this);
    colour(m_title, Theme::Colors::text);
    m_pencil->setAutoRaise(true);
    m_pencil->setToolTip(QStringLiteral("Name the stack"));
    const int glyph = QFontMetrics(Theme::Fonts::xs()).height();
    m_pencil->setIcon(QIcon(SymbolPixmap::tinted(
        QStringLiteral("pencil"), glyph, Theme::Colors::textSubtle, devicePixelRatioF())));
    m_pencil->setIconSize(QSize(glyph, glyph));
    connect(m_pencil, &QToolButton::clicked, this, &StackColumn::startNaming);
    m_count->setFont(Theme::Fonts::xs());
    colour(m_count, Theme::Colors::textSubtle);
    header->addWidget(m_title);
    header->addWidget(m_pencil);
    header->addStretch(1);
    header->addWidget(m_count);
    column->addLayout(header);
    column->addWidget(rule(this));

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(listHeight);
    m_listBody = new QWidget(scroll);
    m_list = new QVBoxLayout(m_listBody);
    m_list->setContentsMargins(8, 8, 8, 8);
    m_list->setSpacing(4);
    m_list->addStretch(1);
    scroll->setWidget(m_listBody);
    column->addWidget(scroll);
    column->addWidget(rule(this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 12, 8);
    auto *separate = new QPushButton(QStringLiteral("Separate the builds"), this);
    separate->setFlat(true);
    separate->setFont(Theme::Fonts::sm());
    colour(separate, Theme::Colors::textMuted);
    connect(separate, &QPushButton::clicked, this, [this] {
        if (m_card.stack)
            m_models.history.dissolveStack(*m_card.stack);
    });
    footer->addWidget(separate);
    footer->addStretch(1);
    column->addLayout(footer);

    setCard(card);
}

QString StackColumn::title() const
{
    return m_card.name().value_or(QString::number(m_card.runs.size()) + QStringLiteral(" builds"));
}

void StackColumn::showTitle()
{
    m_title->setText(m_title->fontMetrics().elidedText(title(), Qt::ElideMiddle, titleWidth));
}

void StackColumn::setCard(const BuildCard &card)
{
    m_card = card;
    showTitle();
    m_count->setText(QString::number(card.runs.size()));
    // Rows are kept by their build, so one being renamed stays as it is.
    QList<StackRow *> rows;
    for (const Run &run : card.runs) {
        StackRow *row = nullptr;
        for (StackRow *old : std::as_const(m_rows)) {
            if (old->run().id == run.id)
                row = old;
        }
        if (row) {
            row->setRun(run);
            m_rows.removeOne(row);
        } else {
            row = new StackRow(m_models, m_thumbnails, m_dragOut, run, m_listBody);
            connect(row, &StackRow::revealRequested, this, &StackColumn::revealRequested);
        }
        rows.append(row);
    }
    // A row can go while its own menu or name field is still handling an event.
    for (StackRow *gone : std::as_const(m_rows)) {
        gone->hide();
        gone->deleteLater();
    }
    m_rows = rows;
    for (int i = 0; i < m_rows.size(); ++i) {
        m_list->removeWidget(m_rows.at(i));
        m_list->insertWidget(i, m_rows.at(i));
    }
    if (isVisible())
        adjustSize();
}

void StackColumn::open(const QRect &pile)
{
    adjustSize();
    const QPoint at = PopoverPlace::at(pile, size(), parentWidget());
    move(at);
    show();
}

bool StackColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title && event->type() == QEvent::MouseButtonRelease) {
        startNaming();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void StackColumn::startNaming()
{
    if (m_nameField)
        return;
    QFont semibold = Theme::Fonts::base();
    semibold.setWeight(QFont::DemiBold);
    auto *field = new NameField(
        m_card.name().value_or(QString()), QStringLiteral("Stack name"), semibold, this);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_nameField = field;
    const std::optional<QUuid> stack = m_card.stack;
    connect(field, &NameField::committed, this, [this, stack](const QString &text) {
        endNaming();
        if (stack)
            m_models.history.renameStack(*stack, text);
    });
    connect(field, &NameField::cancelled, this, &StackColumn::endNaming);
    QRect at = m_title->geometry();
    at.setWidth(titleWidth);
    at.adjust(-4, -3, 0, 3);
    m_title->hide();
    field->begin(at);
}

void StackColumn::dismiss()
{
    m_dismissed = true;
    close();
}

void StackColumn::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (m_dismissed)
        return;
    QList<QPointer<NameField>> open;
    if (m_nameField)
        open.append(m_nameField);
    for (StackRow *row : std::as_const(m_rows)) {
        if (row->nameField())
            open.append(row->nameField());
    }
    for (const QPointer<NameField> &field : std::as_const(open)) {
        if (field)
            field->commit();
    }
}

void StackColumn::endNaming()
{
    if (NameField *field = m_nameField) {
        m_nameField.clear();
        disconnect(field, nullptr, this, nullptr);
        field->hide();
        field->deleteLater();
    }
    m_title->show();
}
