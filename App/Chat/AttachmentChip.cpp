/*
 * Draws a pending attachment as a small rounded chip: a symbol for its kind, its name and a
 * button. Pressing the button only emits detachRequested with the chip's copy of the attachment;
 * the chip does not remove itself. The full name stays in m_attachment, and elide() cuts the shown
 * text from it each time, so a name already shortened is not shortened again.
 */
#include "App/Chat/AttachmentChip.h"

#include "App/Chat/BubbleAction.h"
#include "App/Chat/RoundedSurface.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

AttachmentChip::AttachmentChip(const AgentAttachment &attachment, QWidget *parent)
    : QWidget(parent)
    , m_attachment(attachment)
    , m_name(new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::xs()))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    row->addWidget(new SymbolLabel(attachment.kind == AgentAttachment::Kind::image
                           ? QStringLiteral("photo")
                           : QStringLiteral("doc.text"),
                       Theme::Colors::textMuted, Theme::Fonts::xs()),
        0, Qt::AlignVCenter);
    row->addWidget(m_name, 0, Qt::AlignVCenter);
    auto *detach = new BubbleAction(QStringLiteral("xmark"), QStringLiteral("Take it back"));
    detach->setInk(Theme::Colors::textMuted);
    detach->setInset(0);
    row->addWidget(detach, 0, Qt::AlignVCenter);
    connect(detach, &BubbleAction::clicked, this, [this] { Q_EMIT detachRequested(m_attachment); });
    setAccessibleName(attachment.name);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    elide();
}

QString AttachmentChip::shownName() const
{
    return m_name->text();
}

void AttachmentChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    RoundedSurface::paint(painter, rect(), Theme::Colors::borderSubtle);
}

void AttachmentChip::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void AttachmentChip::elide()
{
    const QFontMetrics metrics(m_name->font());
    const QString shown = metrics.elidedText(m_attachment.name, Qt::ElideMiddle, maxNameWidth);
    m_name->setText(shown);
    // The label shrinks to a short name and stops at the limit: a name 70 pixels wide gives
    // min(110, 70) = 70, while one of 300 is first cut and then held to at most 110.
    m_name->setFixedWidth(std::min(maxNameWidth, metrics.horizontalAdvance(shown)));
}
