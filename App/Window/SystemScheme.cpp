/*
 * Answers whether the desktop is dark, first from the window colour of the start palette and then
 * from the desktop portal over the session bus. A portal answer comes in two ways, as the reply to
 * refresh() and as the SettingChanged signal, and both pass through unwrap() and fromPortal() into
 * apply(), which alone changes the state after construction and reports it. Where the bus or the
 * reply fails, the last state stays.
 */
#include "App/Window/SystemScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");

// The portal wraps the value in a variant of its own.
uint unwrap(QVariant value)
{
    // The loop takes off however many layers there are; a value that is no number then gives 0,
    // which means no preference.
    while (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt();
}

} // namespace

SystemScheme::SystemScheme(QObject *parent)
    : QObject(parent)
    , m_paletteDark(QGuiApplication::palette().color(QPalette::Window).lightness() < 128)
    , m_dark(m_paletteDark)
{
    QCoreApplication::instance()->installEventFilter(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Joined before the first question is asked, so a change made while the reply is under way is
    // not missed.
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
        SLOT(settingChanged(QString, QString, QDBusVariant)));
    refresh();
}

std::optional<bool> SystemScheme::fromPortal(uint value)
{
    if (value == 1)
        return true;
    if (value == 2)
        return false;
    return std::nullopt;
}

void SystemScheme::refresh()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage read = QDBusMessage::createMethodCall(service, path, interface, "Read");
    read << group << key;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            const QDBusPendingReply<QVariant> reply = *call;
            // On an error, such as no portal on the bus, nothing is applied and the state stays.
            if (!reply.isError())
                apply(fromPortal(unwrap(reply.value())));
        });
}

bool SystemScheme::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ThemeChange && watched->isWindowType())
        refresh();
    return QObject::eventFilter(watched, event);
}

void SystemScheme::settingChanged(
    const QString &changedGroup, const QString &changedKey, const QDBusVariant &value)
{
    if (changedGroup == group && changedKey == key)
        apply(fromPortal(unwrap(value.variant())));
}

void SystemScheme::apply(std::optional<bool> portal)
{
    // No preference falls back to the start palette, not to the last portal answer: after 1, a 0
    // on a light start palette gives light.
    const bool dark = portal.value_or(m_paletteDark);
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT changed();
}
