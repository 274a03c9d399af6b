#include "WexaCore/Builds/BuildTimer.h"

#include <QStringList>

#include <cmath>

namespace {

// Whole milliseconds, rounded half away from zero; a time beyond reason reads as 0.
QString milliseconds(double seconds)
{
    const double ms = std::round(seconds * 1000.0);
    if (!std::isfinite(ms) || std::abs(ms) > 9.0e15)
        return QStringLiteral("0");
    return QString::number(qint64(ms));
}

} // namespace

void BuildTimer::record(const BuildTiming &timing)
{
    m_recent.append(timing);
    if (m_recent.size() > capacity)
        m_recent.remove(0, m_recent.size() - capacity);
}

QString BuildTimer::report() const
{
    if (m_recent.isEmpty())
        return QStringLiteral("No builds yet this session.");
    QStringList lines {
        QStringLiteral("script\tpreview\tparse_ms\topenscad_ms\tmesh_ms\tthumb_ms\ttotal_ms")};
    for (const BuildTiming &timing : m_recent) {
        lines.append(QStringList {timing.script,
            timing.preview ? QStringLiteral("yes") : QStringLiteral("no"),
            milliseconds(timing.parse), milliseconds(timing.openscad),
            milliseconds(timing.meshLoad), milliseconds(timing.thumbnail),
            milliseconds(timing.total())}
                         .join(u'\t'));
    }
    return lines.join(u'\n');
}
