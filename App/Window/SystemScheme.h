#pragma once

#include <QObject>

class QDBusVariant;

// Whether the desktop prefers a dark scheme. The desktop portal's "color-scheme" setting
// (org.freedesktop.appearance) answers where a portal runs, and its changes are followed; without
// one, the platform palette the application started with tells: a dark window colour is a dark
// desktop. Main thread only.
class SystemScheme : public QObject
{
    Q_OBJECT

public:
    // Reads the palette now, so make it before the application's palette is replaced.
    explicit SystemScheme(QObject *parent = nullptr);

    bool prefersDark() const { return m_dark; }
    // Asks the portal again (the platform reported a change of its theme).
    void refresh();

    // The portal's value: 1 prefers dark, 2 prefers light, 0 (or anything else) no preference.
    static std::optional<bool> fromPortal(uint value);

Q_SIGNALS:
    void changed();

protected:
    // A change of the platform's theme asks the portal again.
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void apply(std::optional<bool> portal);

    bool m_paletteDark;
    bool m_dark;
};
