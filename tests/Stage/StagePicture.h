#pragma once

// Waiting for the stage view's picture, for the tests and the benchmark that look at it or time
// it: the window itself never waits, it paints each picture when it comes.

#include "App/Stage/PreviewView.h"
#include "App/Stage/StageRenderThread.h"

namespace StagePicture {

// Waits until the picture of the view's state now is drawn, so the next paint or grab shows it;
// false when it took longer than `ms` (the view has not been shown) or nothing can be drawn.
inline bool waitFor(PreviewView &view, int ms = 10000)
{
    auto *renderer = view.findChild<StageRenderThread *>();
    if (!renderer || !renderer->waitFor(ms))
        return false;
    view.update();
    return true;
}

} // namespace StagePicture
