/*
 * Shows the chosen model as a button that opens a menu of choices, next to a gauge of how much of
 * its context the thread takes up; with nothing to choose from, a status line replaces the button.
 * Provider signals run follow(), which refreshes everything, while thread changes and streamed
 * text run only measure(). That sets the gauge first and fits the button's label last, since the
 * gauge's width decides the room left. Both models are held by reference and must outlive the
 * widget.
 */
#include "App/Chat/ModelCaption.h"

#include "App/Studio/AgentChatModel.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include "WexaCore/Agent/AgentContext.h"
#include "WexaCore/Agent/AgentPrompt.h"
#include "WexaCore/Providers/ChatChoices.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

ModelCaption::ModelCaption(ProvidersModel &providers, AgentChatModel &chat, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_chat(chat)
    , m_status(new ThemedLabel(Theme::Colors::warningText, Theme::Fonts::xs(), this))
    , m_button(new QToolButton(this))
    , m_menu(new QMenu(this))
    , m_gauge(new ThemedLabel(Theme::Colors::textSubtle, Theme::Fonts::xs(), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_status->setObjectName(QStringLiteral("chatStatus"));
    m_status->setToolTip(statusHelp);
    m_status->setMinimumWidth(0);
    // A narrow pane wraps the sentence rather than cutting it.
    m_status->setWordWrap(true);
    // Ignored drops the sentence's own width from the layout's demands, so a long status cannot
    // force the pane wider.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_button->setObjectName(QStringLiteral("modelMenu"));
    m_button->setAutoRaise(true);
    m_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_button->setFont(Theme::Fonts::xs());
    m_button->setToolTip(menuHelp);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_button->setFocusPolicy(Qt::TabFocus);
    // The menu opens from the button without the arrow a menu button draws.
    connect(m_button, &QToolButton::clicked, this,
        [this] { m_menu->popup(m_button->mapToGlobal(QPoint(0, m_button->height()))); });
    m_gauge->setObjectName(QStringLiteral("contextGauge"));
    m_gauge->setToolTip(gaugeHelp);
    row->addWidget(m_status, 1);
    row->addWidget(m_button);
    row->addStretch(1);
    row->addWidget(m_gauge);

    m_streamed.setSingleShot(true);
    m_streamed.setInterval(streamFollowMs);
    connect(&m_streamed, &QTimer::timeout, this, &ModelCaption::measure);
    // The four signals share one signature, which is what lets them stand in a single list.
    for (auto signal : {&ProvidersModel::catalogsChanged, &ProvidersModel::configuredChanged,
             &ProvidersModel::listLoadingChanged, &ProvidersModel::chatChanged})
        connect(&providers, signal, this, &ModelCaption::follow);
    connect(&chat, &AgentChatModel::threadChanged, this, [this](const QString &path) {
        // The chat reports changes for every thread by its path; only the one shown here matters
        // to the gauge.
        if (path == m_key)
            measure();
    });
    connect(&chat, &AgentChatModel::textAppended, this, [this](const QString &path) {
        // A running timer is not restarted, so a burst of pieces costs one measurement and a
        // steady stream still moves the gauge once per interval.
        if (path == m_key && !m_streamed.isActive())
            m_streamed.start();
    });
    follow();
}

void ModelCaption::setThreadKey(const QString &key)
{
    if (key == m_key)
        return;
    // The key has to be stored before measure(), which uses it to look up the thread.
    m_key = key;
    measure();
}

QString ModelCaption::choiceLabel(const ProvidersModel::Choice &choice)
{
    // The model comes first: a model "m1" of a provider named "P" reads "m1 · P".
    return choice.second + QStringLiteral(" \u00B7 ") + choice.first.name();
}

qint64 ModelCaption::estimate(const QList<AgentMessage> &thread)
{
    // The prompt is built at the first call and reused, as its arguments are the same each time.
    static const QString system = AgentPrompt::system(std::nullopt, QString());
    return AgentContext::used(system, thread);
}

void ModelCaption::follow()
{
    const QList<ChatChoice> groups
        = ChatChoices::groups(m_providers.catalogs(), m_providers.configured());
    const std::optional<ProvidersModel::Choice> current = m_providers.currentChat();
    // Either the status or the button shows, never both; fit() relies on this when it leaves the
    // status out of its sum.
    m_status->setVisible(groups.isEmpty());
    m_button->setVisible(!groups.isEmpty());
    m_status->setText(groups.isEmpty() ? m_providers.chatStatusLine() : QString());
    // There may be groups to choose from and still no current choice; the button then shows the
    // noChoice text, which colour() puts in the warning colour.
    m_label = current ? choiceLabel(*current) : noChoice;
    fillMenu(groups, current);
    // Comes last because it ends in fit(), which reads the m_label set above.
    measure();
}

void ModelCaption::fillMenu(
    const QList<ChatChoice> &groups, const std::optional<ProvidersModel::Choice> &current)
{
    // Clearing deletes the actions the menu owns, and their connections go with them, so refilling
    // does not pile up handlers.
    m_menu->clear();
    QFont heading = m_menu->font();
    heading.setWeight(QFont::DemiBold);
    for (const ChatChoice &group : groups) {
        QAction *title = m_menu->addAction(PlainText::action(group.provider.name()));
        // A disabled action serves as a heading: it is listed but cannot be picked.
        title->setEnabled(false);
        title->setFont(heading);
        for (const QString &model : group.models) {
            QAction *item = m_menu->addAction(PlainText::action(model));
            item->setData(model);
            // Provider and model must both match, since two providers may list a model of the same
            // name.
            if (current && current->first == group.provider && current->second == model)
                item->setIcon(Symbols::icon(QStringLiteral("checkmark")));
            // The connection needs its own copies: the groups are a local list of follow() and are
            // gone by the time an item is picked.
            const Provider provider = group.provider;
            connect(item, &QAction::triggered, this,
                [this, provider, model] { m_providers.selectChat(provider, model); });
        }
        m_menu->addSeparator();
    }
    if (groups.isEmpty())
        return;
    connect(m_menu->addAction(PlainText::action(settingsItem)), &QAction::triggered, this,
        &ModelCaption::settingsRequested);
}

void ModelCaption::measure()
{
    const std::optional<ProvidersModel::Choice> current = m_providers.currentChat();
    m_gauge->setVisible(current.has_value());
    if (current) {
        const qint64 used = estimate(m_chat.thread(m_key));
        m_gauge->setText(
            AgentContext::label(used, AgentContext::window(current->first, current->second)));
        // Exactly at the budget the gauge is still muted; the warning starts one above it.
        m_gauge->setColour(used > AgentContext::budget(current->first, current->second)
                ? Theme::Colors::warningText
                : Theme::Colors::textSubtle);
    }
    colour();
    fit();
}

void ModelCaption::fit()
{
    // isHidden() is true only when the button itself was hidden, so the label is also fitted
    // before the window is first shown.
    if (m_button->isHidden())
        return;
    // Without a width there is nothing to elide against, so the full label is set until
    // resizeEvent() fits it.
    if (width() <= 0) {
        m_button->setText(PlainText::action(m_label));
        return;
    }
    int room = contentsRect().width();
    if (m_gauge->isVisibleTo(this))
        room -= m_gauge->sizeHint().width() + layout()->spacing();
    // The button's own padding around its text.
    room -= m_button->sizeHint().width()
        - m_button->fontMetrics().horizontalAdvance(m_button->text());
    // Always cut from the full m_label, not from the text now shown, so the label grows back when
    // the pane widens.
    const QString shown = m_button->fontMetrics().elidedText(m_label, Qt::ElideMiddle, room);
    m_button->setText(PlainText::action(shown));
}

void ModelCaption::colour()
{
    // While the list loads, the status is a passing state and stays muted; otherwise it is a
    // warning.
    m_status->setColour(
        m_providers.listLoading() ? Theme::Colors::textSubtle : Theme::Colors::warningText);
    const QColor label = m_providers.currentChat() ? Theme::Colors::textSubtle.resolved()
                                                   : Theme::Colors::warningText.resolved();
    QPalette colours = m_button->palette();
    // Setting the palette only on a real change spares the button needless palette events and
    // repaints.
    if (colours.color(QPalette::ButtonText) == label)
        return;
    colours.setColor(QPalette::ButtonText, label);
    m_button->setPalette(colours);
}

void ModelCaption::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        colour();
}

void ModelCaption::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}
