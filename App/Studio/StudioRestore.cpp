// Showing a kept build on the stage: its values, then its mesh and colours read off the main
// thread.

#include "App/Studio/Studio.h"

#include "App/Studio/PoolResult.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QFile>

void Studio::restore(const Run &run)
{
    m_meshSlot.cancel();
    setValues(m_schema.values(run.values));
    scheduleSettingsWrite();
    change(m_currentRun, std::optional<Run>(run), &Studio::currentRunChanged);
    setPicks({});
    setStatus(Status::opening());
    meshTask(m_meshSlot.begin(), run);
}

void Studio::meshTask(TaskSlot::Ticket ticket, Run kept)
{
    using Shown = std::pair<std::shared_ptr<const StlMesh>, std::optional<MeshColours>>;
    using Result = std::variant<Shown, QString>;
    auto work = QtConcurrent::run([store = m_store, kept]() -> Result {
        QFile file(store.stlURL(kept));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("The mesh of this build is gone from the history.");
        try {
            auto mesh = std::make_shared<const StlMesh>(StlMesh::fromData(file.readAll()));
            auto colours = store.colours(kept, mesh->triangleCount());
            return Shown(std::move(mesh), std::move(colours));
        } catch (const TolvanError &error) {
            return error.message();
        }
    });
    deliverQueued(std::move(work), this, [this, ticket](Result result) {
        if (!m_meshSlot.isCurrent(ticket))
            return;
        m_meshSlot.finish(ticket);
        if (const auto *message = std::get_if<QString>(&result)) {
            showMesh(nullptr, std::nullopt);
            setStatus(Status::failed(*message));
            return;
        }
        auto &shown = std::get<Shown>(result);
        showMesh(std::move(shown.first), std::move(shown.second));
        setStatus(Status::done());
    });
}
