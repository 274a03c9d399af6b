/*
 * Prints an update for debugging by visiting its variant, so that the output names the kind of
 * step and shows what it carries.
 */
#include "WexaCore/Agent/AgentUpdate.h"

namespace {

// std::visit needs an overload for every alternative, so a new kind of step does not compile until
// it is added here.
struct Printer
{
    QDebug &debug;

    void operator()(const AgentUpdate::Text &step) { debug << "text " << step.text; }
    void operator()(const AgentUpdate::Call &step) { debug << "call " << step.call; }
    void operator()(const AgentUpdate::Result &step)
    {
        debug << "result " << step.id << ", " << step.text << (step.ok ? ", ok" : ", failed");
    }
    void operator()(const AgentUpdate::Note &step) { debug << "note " << step.text; }
    void operator()(const AgentUpdate::Error &step) { debug << "error " << step.text; }
    void operator()(const AgentUpdate::Done &) { debug << "done"; }
};

} // namespace

QDebug operator<<(QDebug debug, const AgentUpdate &update)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "AgentUpdate(";
    std::visit(Printer {debug}, update.step);
    return debug << ')';
}
