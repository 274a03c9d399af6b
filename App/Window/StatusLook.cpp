#include "App/Window/StatusLook.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

StatusLook StatusLook::of(const StudioStatus &status, const std::optional<QString> &plateProgress,
    std::optional<double> duration, const std::optional<BatchProgress> &batch)
{
    using Case = StudioStatus::Case;
    StatusLook look;
    if (batch) {
        look.toolTip = QStringLiteral("Batch: %1 of %2 built. Click for the log.")
                           .arg(batch->done)
                           .arg(batch->total);
    } else {
        look.toolTip
            = status.is(Case::opening) ? QStringLiteral("Opening\u2026") : QStringLiteral("Log");
    }
    switch (status.value) {
    case Case::idle:
        look.symbol = QStringLiteral("circle.dotted");
        break;
    case Case::opening:
        break;
    case Case::building: {
        QStringList parts;
        if (plateProgress)
            parts.append(*plateProgress);
        // The piece being built, counted from one; the last stays shown once it is done.
        if (batch) {
            parts.append(QStringLiteral("%1 of %2")
                             .arg(std::min(batch->done + 1, batch->total))
                             .arg(batch->total));
        }
        look.text = parts.join(QLatin1Char(' '));
        break;
    }
    case Case::done:
        look.symbol = QStringLiteral("checkmark.circle.fill");
        look.tone = Tone::success;
        if (duration)
            look.text = seconds(*duration);
        break;
    case Case::stale:
        look.symbol = QStringLiteral("circle.lefthalf.filled");
        look.tone = Tone::warning;
        look.text = QStringLiteral("Changed");
        break;
    case Case::failed:
        look.symbol = QStringLiteral("xmark.octagon.fill");
        look.tone = Tone::danger;
        look.toolTip = status.message;
        break;
    }
    return look;
}

QString StatusLook::seconds(double value)
{
    std::array<char, 64> buffer {};
    const double shown = std::isfinite(value) ? value : 0;
    const auto result = std::to_chars(
        buffer.data(), buffer.data() + buffer.size(), shown, std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data()) + QStringLiteral(" s");
}

QDebug operator<<(QDebug debug, const StatusLook &look)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "StatusLook(" << (look.spins() ? QStringLiteral("spinner") : look.symbol)
                    << ", tone " << int(look.tone) << ", " << look.text << ", " << look.toolTip
                    << ')';
    return debug;
}
