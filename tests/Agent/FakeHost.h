#pragma once

#include "BasicHost.h"

#include "WexaCore/Meshes/PaintSummary.h"

// The whole host: BasicHost with batches, paint on a build of a few solids, write approvals,
// a project brief and the project lock.
class FakeHost : public BasicHost
{
public:
    using BasicHost::BasicHost;

    QCoro::Task<BatchOutcome> buildBatch(BatchPlan plan) override;
    QCoro::Task<PaintSummary> paintSummary() override;
    QCoro::Task<PaintSummary> applyPaint(RGB colour, PaintTarget target) override;
    PaintSummary erasePaintColours() override;
    QCoro::Task<> allowWrite(QString file, QString text, ToolCaller caller) override;
    void didWrite(const QString &path) override;
    WebSearch::Fetch webFetch() const override;
    QString projectBrief() const override;
    bool openProjectLocked() const override;

    // The solids of the current build: their triangles, the colour the script gave them and
    // the hand paint laid over it.
    struct Solid
    {
        qint64 triangles = 0;
        std::optional<RGB> scriptColour;
        std::optional<RGB> paint;

        std::optional<RGB> shown() const { return paint ? paint : scriptColour; }
    };
    std::vector<Solid> solids;
    // Whether the user answers the write approval with yes.
    bool writesAllowed = true;
    bool locked = false;
    // Where searches go; tests serve saved result pages over loopback.
    WebSearch::Fetch fetch;

private:
    PaintSummary summary() const;
};
