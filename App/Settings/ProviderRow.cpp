/*
 * Builds the row for one provider and refills it from the providers model. The constructor decides
 * from the provider which widgets exist, and follow() skips the optional ones that were not made,
 * so a null member means that the row has no such part. Clicks and edits go straight to the model.
 * The row does not listen to the model, so its owner must call follow() after a change.
 */
#include "App/Settings/ProviderRow.h"

#include "App/Theme/PlainText.h"
#include "App/Theme/SelectableText.h"
#include "App/Theme/Spinner.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include "WexaCore/Providers/AppleModel.h"
#include "WexaCore/Providers/ProvidersModel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *iconButton(const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(Symbols::icon(symbol));
    button->setToolTip(PlainText::toolTip(help));
    // The button shows only an icon, so a screen reader needs the help text as its name.
    button->setAccessibleName(help);
    return button;
}

} // namespace

ProviderRow::ProviderRow(ProvidersModel &providers, Provider provider, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_provider(provider)
{
    setObjectName(provider.id());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(4);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *name = new ThemedLabel(Theme::Colors::text, Theme::Fonts::base(), this);
    name->setText(provider.name());
    top->addWidget(name);
    top->addStretch(1);
    if (provider.needsKey()) {
        m_key = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::mono(), this);
        m_key->setAccessibleName(QStringLiteral("Key"));
        top->addWidget(m_key);
    }
    m_spinner = new Spinner(14, this);
    top->addWidget(m_spinner);
    if (provider == Provider::apple) {
        m_status = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm(), this);
        top->addWidget(m_status);
    }
    m_check = iconButton(QStringLiteral("checkmark.seal"),
        provider == Provider::apple
            ? QStringLiteral("Ask the on-device model for one word")
            : QStringLiteral("Check the saved key by reading the provider's model list"),
        this);
    m_check->setObjectName(QStringLiteral("check"));
    connect(m_check, &QToolButton::clicked, this, [this] { m_providers.test(m_provider); });
    top->addWidget(m_check);
    if (provider.needsKey()) {
        // The slot captures the model and the provider but not the row, and its context object is
        // the model. The queued call therefore still arrives if the row is deleted first.
        m_remove = iconButton(
            QStringLiteral("trash"), QStringLiteral("Delete this provider's key"), this);
        m_remove->setObjectName(QStringLiteral("remove"));
        // Queued: removing the key removes this row with it.
        connect(
            m_remove, &QToolButton::clicked, &m_providers,
            [providers = &m_providers, provider] { providers->removeKey(provider); },
            Qt::QueuedConnection);
        top->addWidget(m_remove);
    }
    column->addLayout(top);

    if (provider == Provider::ollama) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        m_address = new QLineEdit(this);
        m_address->setFont(Theme::Fonts::mono());
        m_address->setPlaceholderText(ProvidersModel::defaultOllamaBase);
        m_address->setAccessibleName(QStringLiteral("Ollama address"));
        // textEdited is sent for a person's typing but not for setText(), so the address that
        // follow() writes does not go back to the model as an edit.
        connect(m_address, &QLineEdit::textEdited, &m_providers, &ProvidersModel::setOllamaBase);
        line->addWidget(m_address, 1);
        m_reset = iconButton(
            QStringLiteral("arrow.uturn.backward"), QStringLiteral("Reset the address"), this);
        connect(m_reset, &QToolButton::clicked, &m_providers, &ProvidersModel::resetOllamaBase);
        line->addWidget(m_reset);
        column->addLayout(line);
    }

    m_result = new SelectableText(Theme::Colors::textMuted, Theme::Fonts::sm(), this);
    m_result->setWordWrap(true);
    column->addWidget(m_result);
    follow();
}

// Defined here because the header only declares SelectableText, and turning it into a QLabel
// pointer needs the full class.
QLabel *ProviderRow::result() const
{
    return m_result;
}

void ProviderRow::follow()
{
    if (m_key)
        m_key->setText(m_providers.maskedKey(m_provider));
    const bool busy = m_providers.busy().contains(m_provider);
    m_spinner->setVisible(busy);
    m_check->setEnabled(!busy);
    if (m_status) {
        const QString status = m_providers.appleStatus();
        // Until the model has a status of its own, the row shows what AppleModel reports.
        m_status->setText(status.isEmpty() ? AppleModel::status() : status);
    }
    // Each edit can come back here as a change of the model. Setting the same text again would
    // move the cursor to the end while someone types, so the field is written only when it
    // differs.
    if (m_address && m_address->text() != m_providers.ollamaBase())
        m_address->setText(m_providers.ollamaBase());
    // This iterator points into the model's results, so nothing may change them before its last
    // use below. Without an entry the line is hidden and takes no room.
    const auto result = m_providers.results().constFind(m_provider);
    const bool shown = result != m_providers.results().constEnd();
    m_result->setVisible(shown);
    if (shown) {
        m_result->setColour(result->ok ? Theme::Colors::textMuted : Theme::Colors::dangerText);
        m_result->setText(result->text);
    }
}
