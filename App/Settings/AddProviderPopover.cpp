/*
 * Offers the providers that still need a key and hands the typed key to the providers model, which
 * answers asynchronously. save() marks the popover as working and starts saveTask(), which waits
 * for the answer and then either closes the popover or shows the failure. The Save button's state
 * is worked out in followKey() alone, from the key's text and the working flag. The popover
 * deletes itself when closed, so the task has to check that it still exists after the wait.
 */
#include "App/Settings/AddProviderPopover.h"

#include "App/Theme/SelectableText.h"
#include "App/Theme/Spinner.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include "WexaCore/Providers/ProvidersModel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The key with the blanks Save ignores taken off: spaces and tabs at either end.
QString unpadded(const QString &key)
{
    // The two ends move towards each other and blanks inside stay: a tab, a space, "ab c" and a
    // space give first 2 and last 6, so "ab c" remains. With nothing but blanks, first reaches
    // last and the result is empty.
    qsizetype first = 0;
    qsizetype last = key.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (first < last && blank(key.at(first)))
        ++first;
    while (last > first && blank(key.at(last - 1)))
        --last;
    return key.mid(first, last - first);
}

} // namespace

AddProviderPopover::AddProviderPopover(ProvidersModel &providers, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_providers(providers)
    , m_choices(choices(providers))
{
    // A popup closes on a click outside it, so this can delete the object while a check is still
    // running.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // Returns before the fields are made, which leaves their pointers null. That is why popUp()
    // tests m_key and save() tests m_choices before touching them.
    if (m_choices.isEmpty()) {
        auto *none = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::base(), this);
        none->setText(QStringLiteral("Every provider has a key."));
        column->addWidget(none);
        return;
    }

    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    m_choice = new QComboBox(this);
    // Filled in the order of m_choices, because save() uses the box's index to look up the
    // provider there.
    for (const Provider provider : std::as_const(m_choices))
        m_choice->addItem(provider.name());
    form->addRow(QStringLiteral("Provider"), m_choice);
    m_key = new QLineEdit(this);
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setAccessibleName(QStringLiteral("API key"));
    // The key never goes to an input method's memory or the clipboard's history of a selection.
    m_key->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    connect(m_key, &QLineEdit::textChanged, this, &AddProviderPopover::followKey);
    connect(m_key, &QLineEdit::returnPressed, this, &AddProviderPopover::save);
    form->addRow(QStringLiteral("API key"), m_key);
    column->addLayout(form);

    m_error = new SelectableText(Theme::Colors::dangerText, Theme::Fonts::sm(), this);
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    auto *bottom = new QHBoxLayout;
    m_spinner = new Spinner(14, this);
    m_spinner->hide();
    bottom->addWidget(m_spinner);
    bottom->addStretch(1);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setDefault(true);
    m_save->setToolTip(QStringLiteral("Tests the key with the model list, then saves it"));
    connect(m_save, &QPushButton::clicked, this, &AddProviderPopover::save);
    bottom->addWidget(m_save);
    column->addLayout(bottom);
    // Starts with Save disabled, as the field is empty.
    followKey();
}

QList<Provider> AddProviderPopover::choices(const ProvidersModel &providers)
{
    QList<Provider> open;
    for (const Provider provider : Provider::allCases()) {
        if (provider.needsKey() && !providers.configured().contains(provider))
            open.append(provider);
    }
    return open;
}

void AddProviderPopover::popUp(QWidget *anchor)
{
    adjustSize();
    // Lines up the right edges, 4 pixels below the anchor: an anchor 100 wide puts the left edge
    // 220 to the left of its own.
    QPoint at = anchor->mapToGlobal(QPoint(anchor->width() - width, anchor->height() + 4));
    if (const QScreen *screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow. On a screen from 0 to 299 the bound would be -21, so it becomes 0.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width)));
    }
    move(at);
    show();
    if (m_key)
        m_key->setFocus();
}

void AddProviderPopover::save()
{
    if (m_choices.isEmpty() || m_working)
        return;
    // A box without a current item has index -1, which is raised to 0 and so means the first
    // provider.
    const Provider target
        = m_choices.value(std::max(0, m_choice->currentIndex()), m_choices.first());
    setWorking(true);
    m_error->hide();
    saveTask(m_key->text(), target);
}

// Takes its arguments by value, since the coroutine outlives the call in save() that starts it.
QCoro::Task<> AddProviderPopover::saveTask(QString key, Provider provider)
{
    QPointer<AddProviderPopover> self(this);
    ProvidersModel &providers = m_providers;
    auto adding = providers.addKey(std::move(key), provider);
    const std::optional<QString> failure = co_await std::move(adding);
    // After the wait, the popover may have been closed and deleted; no member may be touched
    // before this test.
    if (!self)
        co_return;
    setWorking(false);
    if (failure) {
        m_error->setText(*failure);
        m_error->show();
        // The error line makes the content taller, so the popover has to grow with it.
        adjustSize();
        co_return;
    }
    close();
}

void AddProviderPopover::setWorking(bool working)
{
    m_working = working;
    m_spinner->setVisible(working);
    // Runs after the flag is set, because followKey() reads it to decide whether Save is enabled.
    followKey();
}

void AddProviderPopover::followKey()
{
    m_save->setEnabled(!m_working && !unpadded(m_key->text()).isEmpty());
}
