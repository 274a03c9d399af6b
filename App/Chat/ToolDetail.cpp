/*
 * Stacks two wrapped labels, the call above its result, over a painted card; setCall() refills
 * both and can be called again as the call changes.
 */
#include "App/Chat/ToolDetail.h"

#include "App/Chat/RoundedSurface.h"
#include "App/Theme/SelectableText.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QPainter>
#include <QVBoxLayout>

ToolDetail::ToolDetail(QWidget *parent)
    : QWidget(parent)
    , m_callLine(new ThemedLabel(Theme::Colors::textSubtle, Theme::Fonts::mono()))
    , m_result(new SelectableText(Theme::Colors::textMuted, Theme::Fonts::mono()))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    // The casts give the braced list one element type, so both labels share one setup.
    for (QLabel *text : {static_cast<QLabel *>(m_callLine), static_cast<QLabel *>(m_result)}) {
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(text);
    }
    m_callLine->setTextInteractionFlags(Qt::NoTextInteraction);
    m_result->setCursor(Qt::IBeamCursor);
}

QString ToolDetail::callText(const AgentToolCall &call)
{
    // The arguments go in exactly as the call holds them, with no parsing or reformatting.
    return call.name + QLatin1Char(' ') + call.arguments;
}

void ToolDetail::setCall(const AgentToolCall &call)
{
    m_callLine->setText(callText(call));
    // A call without a result empties the label, so the answer of an earlier call does not linger.
    m_result->setText(call.result.value_or(QString()));
}

void ToolDetail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    RoundedSurface::paint(painter, rect(), Theme::Colors::borderSubtle);
}
