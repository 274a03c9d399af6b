/*
 * Lays out the Providers pane and keeps its rows matched to the model. Five model signals lead to
 * follow(), which works out which providers get a row, then either lets the present rows refill
 * themselves or builds the list again. Rows do not connect to those signals, so after construction
 * they depend on this pane for updates. A refresh of the model lists runs as a coroutine that does
 * not need the pane.
 */
#include "App/Settings/ProvidersPane.h"

#include "App/Settings/AddProviderPopover.h"
#include "App/Settings/FormSection.h"
#include "App/Settings/ProviderRow.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include "WexaCore/Providers/ProvidersModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every provider of the catalogue, one after another, with or without a key.
QCoro::Task<> refreshEach(QPointer<ProvidersModel> providers)
{
    for (const Provider provider : Provider::allCases()) {
        // The model may be destroyed while the coroutine waits for a refresh, so the guarded
        // pointer is tested again before each provider. Each refresh ends before the next one
        // starts.
        if (!providers)
            co_return;
        auto reading = providers->refresh(provider);
        co_await std::move(reading);
    }
}

} // namespace

ProvidersPane::ProvidersPane(ProvidersModel &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    auto *section = new FormSection({}, this);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *title = new ThemedLabel(Theme::Colors::text, Theme::Headings::h4(), this);
    title->setText(QStringLiteral("Providers"));
    header->addWidget(title);
    header->addStretch(1);
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setAutoRaise(true);
    m_refresh->setIcon(Symbols::icon(QStringLiteral("arrow.clockwise")));
    m_refresh->setToolTip(QStringLiteral("Refresh model lists"));
    m_refresh->setAccessibleName(QStringLiteral("Refresh model lists"));
    connect(m_refresh, &QToolButton::clicked, this, &ProvidersPane::refreshAll);
    header->addWidget(m_refresh);
    m_add = new QPushButton(
        Symbols::icon(QStringLiteral("plus")), QStringLiteral("Add provider"), this);
    m_add->setObjectName(QStringLiteral("addProvider"));
    m_add->setFont(Theme::Fonts::sm());
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, &ProvidersPane::openPopover);
    header->addWidget(m_add);
    column->addLayout(header);

    auto *rows = new QWidget;
    m_list = new QVBoxLayout(rows);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    section->addWide(rows);
    m_showAll = new QCheckBox;
    connect(m_showAll, &QCheckBox::toggled, &providers, &ProvidersModel::setShowAllModels);
    connect(&providers, &ProvidersModel::showAllModelsChanged, this, [this] {
        // Without the blocker, setChecked() would send toggled and write the value back to the
        // model that just reported it.
        const QSignalBlocker quiet(m_showAll);
        m_showAll->setChecked(m_providers.showAllModels());
    });
    m_showAll->setChecked(providers.showAllModels());
    section->addRow(QStringLiteral("Show models that cannot call tools"), m_showAll,
        QStringLiteral("Show every model the provider lists. The chat only offers models that "
                       "can call tools."));
    section->setFooter(QStringLiteral("Keys live in one file on this computer that only you can "
                                      "read. They never go to a log or the usage counts."));
    column->addWidget(section);
    column->addStretch(1);

    for (auto signal : {&ProvidersModel::configuredChanged, &ProvidersModel::busyChanged,
             &ProvidersModel::resultsChanged, &ProvidersModel::appleStatusChanged,
             &ProvidersModel::ollamaBaseChanged})
        connect(&providers, signal, this, &ProvidersPane::follow);
    follow();
}

void ProvidersPane::openPopover()
{
    // The guarded pointer becomes null when the popover is deleted, and only then does a click
    // make a new one. A popover that was merely hidden would keep the button from opening another.
    if (m_popover)
        return;
    m_popover = new AddProviderPopover(m_providers, this);
    m_popover->popUp(m_add);
}

void ProvidersPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_providers.loadListsOnce();
}

void ProvidersPane::follow()
{
    QList<Provider> shown;
    for (const Provider provider : Provider::allCases()) {
        // Providers are taken in catalogue order, which is also the order of the rows, so the two
        // lists can be compared position by position.
        if (!provider.needsKey() || m_providers.configured().contains(provider))
            shown.append(provider);
    }
    // The size test also guards the index below: with two rows and three providers to show, same
    // is false at once and the loop never runs.
    bool same = shown.size() == m_rows.size();
    for (qsizetype at = 0; same && at < shown.size(); ++at)
        same = m_rows.at(at)->provider() == shown.at(at);
    // Keeping the widgets matters while someone types an address: a rebuild at each edit would
    // take the focus and cursor from the field.
    if (same) {
        for (ProviderRow *row : std::as_const(m_rows))
            row->follow();
        return;
    }
    // Rows are deleted at once, so this must not run inside a click handler of one of them; that
    // is why a row queues the removal of its key.
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const Provider provider : std::as_const(shown)) {
        auto *row = new ProviderRow(m_providers, provider);
        // The row is made without a parent; adding it to the layout gives it one, which then owns
        // it.
        m_list->addWidget(row);
        m_rows.append(row);
    }
}

void ProvidersPane::refreshAll()
{
    // The task starts running at the call, and dropping the returned object does not stop it, so
    // it can go on after the pane is gone.
    refreshEach(&m_providers);
}
