#include "App/Settings/VersionCheck.h"

#include "WexaCore/Builds/OpenSCAD.h"

#include <QPointer>

void VersionCheck::start(const std::optional<QString> &binary)
{
    const int run = ++m_run;
    m_attempted = false;
    m_running = binary.has_value();
    if (!binary)
        m_version.reset();
    Q_EMIT changed();
    if (binary)
        ask(*binary, run);
}

QCoro::Task<> VersionCheck::ask(QString binary, int run)
{
    QPointer<VersionCheck> self(this);
    auto asking = OpenSCAD::askVersion(binary, OpenSCAD::versionTimeout);
    const std::optional<QString> answer = co_await std::move(asking);
    if (!self || m_run != run)
        co_return;
    m_running = false;
    m_attempted = true;
    m_version = answer;
    Q_EMIT changed();
    Q_EMIT answered(binary);
}
