#include "App/Window/PaneSize.h"

#include "WexaCore/Support/UserDefaults.h"

#include <algorithm>
#include <cmath>

const PaneSize PaneSize::sidebar {QStringLiteral("sidebarWidth"), 240, 200, 340};
const PaneSize PaneSize::params {QStringLiteral("paramsWidth"), 380, 280, 560};
const PaneSize PaneSize::agent {QStringLiteral("agentWidth"), 380, 280, 560};
const PaneSize PaneSize::code {QStringLiteral("codeHeight"), 198, 120, 600};
const PaneSize PaneSize::strip {QStringLiteral("stripHeight"), 132, 96, 400};

int PaneSize::clamped(std::optional<double> stored) const
{
    const double value = stored && std::isfinite(*stored) ? *stored : fallback;
    return static_cast<int>(std::lround(std::clamp(value, double(minimum), double(maximum))));
}

int PaneSize::read(const UserDefaults &defaults) const
{
    return clamped(defaults.doubleValue(key));
}
