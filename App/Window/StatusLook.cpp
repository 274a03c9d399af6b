#include "App/Window/StatusLook.h"

#include <array>
#include <charconv>
#include <cmath>

StatusLook StatusLook::of(const StudioStatus &status, const std::optional<QString> &plateProgress,
    std::optional<double> duration)
{
    using Case = StudioStatus::Case;
    StatusLook look;
    look.toolTip = QStringLiteral("Log");
    switch (status.value) {
    case Case::idle:
        look.symbol = QStringLiteral("circle.dotted");
        break;
    case Case::opening:
        look.toolTip = QStringLiteral("Opening\u2026");
        break;
    case Case::building:
        look.text = plateProgress.value_or(QString());
        break;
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
