#include "App/Window/PaneSize.h"

#include <algorithm>
#include <cmath>

const PaneSize PaneSize::sidebar {Pane::sidebar, 240, 200, 340};
const PaneSize PaneSize::params {Pane::params, 380, 280, 560};
const PaneSize PaneSize::agent {Pane::agent, 380, 280, 560};
const PaneSize PaneSize::code {Pane::code, 198, 120, 600};
const PaneSize PaneSize::strip {Pane::strip, 132, 96, 400};

int PaneSize::clamped(std::optional<double> stored) const
{
    const double value = stored && std::isfinite(*stored) ? *stored : fallback;
    return static_cast<int>(std::lround(std::clamp(value, double(minimum), double(maximum))));
}
