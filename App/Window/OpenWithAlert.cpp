#include "App/Window/OpenWithAlert.h"

#include "App/Window/DialogAnswer.h"

#include "WexaCore/Launch/Launcher.h"
#include "WexaCore/Support/OffThread.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

OpenWithAlert::OpenWithAlert(OpenWith offer, QWidget *parent)
    : QDialog(parent)
    , m_offer(std::move(offer))
    , m_menu(new QComboBox(this))
{
    setObjectName(QStringLiteral("openWith"));
    setWindowTitle(QStringLiteral("Tolvan"));
    auto *column = new QVBoxLayout(this);
    auto *message = new QLabel(m_offer.message, this);
    message->setTextFormat(Qt::PlainText);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    column->addWidget(message);

    m_menu->setObjectName(QStringLiteral("applications"));
    m_menu->setIconSize(QSize(16, 16));
    m_menu->setFixedWidth(menuWidth);
    m_menu->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    for (const DesktopEntry &application : std::as_const(m_offer.applications))
        m_menu->addItem(QIcon::fromTheme(application.icon), application.displayName);
    m_menu->setCurrentIndex(int(m_offer.selected));
    column->addWidget(m_menu);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *open = buttons->addButton(QStringLiteral("Open"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Not now"), QDialogButtonBox::RejectRole);
    open->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

const DesktopEntry &OpenWithAlert::chosen() const
{
    return m_offer.applications.at(m_menu->currentIndex());
}

QCoro::Task<> OpenWithAlert::offer(QPointer<QWidget> window, QString file)
{
    auto finding = OffThread::run([file] { return OpenWith::offer(file); });
    const std::optional<OpenWith> found = co_await std::move(finding);
    if (!found)
        co_return;
    QWidget *parent = window && window->isVisible() ? window.data() : nullptr;
    auto *alert = new OpenWithAlert(*found, parent);
    alert->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QPointer<OpenWithAlert> asked(alert);
    auto answering = DialogAnswer::open(alert);
    const int answer = co_await std::move(answering);
    if (!asked || answer != QDialog::Accepted)
        co_return;
    Launcher::open(asked->chosen(), file);
}
