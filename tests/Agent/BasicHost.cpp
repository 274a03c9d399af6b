#include "BasicHost.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/ProjectCopy.h"
#include "WexaCore/Library/ProjectScaffold.h"
#include "WexaCore/Scripts/ScadParser.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/ModelError.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

BasicHost::BasicHost(QString library, QString store)
    : library(std::move(library))
    , store(std::move(store))
{ }

ModelService BasicHost::modelService() const
{
    return ModelService({}, imported, store + QStringLiteral("/versions"),
        ModelService::TrashTarget::into(store + QStringLiteral("/trash")));
}

std::optional<QString> BasicHost::openPath() const
{
    return open;
}

QCoro::Task<> BasicHost::load(QString path)
{
    calls.append(QStringLiteral("load ") + path);
    const QString script = modelService().resolve(path);
    open = script;
    editorText = readText(script);
    userUnsaved = false;
    stagedByAgent = false;
    const ScriptSchema schema = ScadParser::parse(editorText);
    values = schema.defaults();
    parameterNames.clear();
    for (const Parameter &parameter : schema.parameters)
        parameterNames.append(parameter.name);
    status = QStringLiteral("idle");
    built.reset();
    co_return;
}

void BasicHost::unload()
{
    calls.append(QStringLiteral("unload"));
    if (open && userUnsaved)
        throw ModelError::refused(QFileInfo(*open).fileName()
            + QStringLiteral(" has the user's unsaved changes in the editor."));
    open.reset();
    values.clear();
    parameterNames.clear();
    built.reset();
    status = QStringLiteral("idle");
}

void BasicHost::hide(const QString &path)
{
    calls.append(QStringLiteral("hide ") + path);
    hidden.insert(modelService().resolve(path));
}

void BasicHost::show(const QString &path)
{
    calls.append(QStringLiteral("show ") + path);
    hidden.remove(modelService().resolve(path));
}

void BasicHost::forget(const QString &path)
{
    calls.append(QStringLiteral("forget ") + path);
    const QString key = Library::identity(path);
    imported.removeIf([&key](const QString &entry) { return Library::identity(entry) == key; });
    if (open && Library::identity(*open) == key) {
        open.reset();
        values.clear();
    }
}

void BasicHost::checkForgettable(const QString &path)
{
    calls.append(QStringLiteral("checkForgettable ") + path);
    if (open && userUnsaved && Library::identity(*open) == Library::identity(path))
        throw ModelError::refused(QFileInfo(path).fileName()
            + QStringLiteral(" is open with unsaved changes. Ask the user to save or close it."));
}

bool BasicHost::stage(const QString &text, const QString &path)
{
    calls.append(QStringLiteral("stage ") + path);
    if (!open || Library::identity(*open) != Library::identity(path))
        return false;
    if (userUnsaved && !stagedByAgent)
        throw ModelError::refused(QFileInfo(path).fileName()
            + QStringLiteral(" has the user's unsaved changes in the editor. Ask them to press "
                             "Ctrl+S in the editor, then try again."));
    editorText = text;
    stagedByAgent = true;
    userUnsaved = true;
    return true;
}

ParamValues BasicHost::currentValues() const
{
    return values;
}

std::optional<QString> BasicHost::setParameter(const QString &name, const ParamValue &value)
{
    calls.append(QStringLiteral("setParameter ") + name + QLatin1Char(' ') + value.display());
    if (!open)
        throw ModelError::refused(QStringLiteral("No model is open. Call load_model first."));
    if (!parameterNames.contains(name))
        throw ModelError::refused(QStringLiteral("No parameter called ") + name
            + QStringLiteral(". Parameters: ") + parameterNames.join(QStringLiteral(", "))
            + QLatin1Char('.'));
    values.insert(name, value);
    status = QStringLiteral("changed, not built");
    return notKept;
}

QCoro::Task<BuildReport> BasicHost::build(ToolCaller)
{
    calls.append(QStringLiteral("build"));
    if (!open)
        throw ModelError::refused(QStringLiteral("No model is open. Call load_model first."));
    status = QStringLiteral("done");
    built = QList<double> {20, 20, 10};
    co_return BuildReport {status, 1.5, *built, triangles, log};
}

QCoro::Task<QByteArray> BasicHost::previewImage(QString view)
{
    calls.append(QStringLiteral("previewImage ") + view);
    if (!built)
        throw ModelError::refused(QStringLiteral("Nothing is built yet. Call build first."));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    co_return png;
}

AgentHost::StatusReport BasicHost::statusReport() const
{
    return {status, log};
}

QString BasicHost::exportBuild(const QString &format)
{
    calls.append(QStringLiteral("export ") + format);
    if (!built)
        throw ModelError::refused(QStringLiteral("Nothing is built yet. Call build first."));
    const QString file = store + QStringLiteral("/exports/part.") + format;
    AtomicFile::write(file, QByteArrayLiteral("solid part\nendsolid part\n"));
    return file;
}

AgentHost::SlicerReport BasicHost::sendToSlicer()
{
    const QString file = exportBuild(QStringLiteral("3mf"));
    calls.append(QStringLiteral("sendToSlicer"));
    return {QStringLiteral("PrusaSlicer"), QStringLiteral("Original Prusa MK4"), file};
}

QCoro::Task<QString> BasicHost::createProject(QString name, QString parent)
{
    calls.append(QStringLiteral("createProject ") + name + QLatin1Char(' ') + parent);
    const QString script = ProjectScaffold::create(name, parent);
    imported.append(script);
    open = script;
    co_return script;
}

QCoro::Task<QString> BasicHost::duplicateProject(QString source, QString name, QString parent)
{
    calls.append(QStringLiteral("duplicateProject ") + source + QLatin1Char(' ') + name
        + QLatin1Char(' ') + parent);
    const QString script = ProjectCopy::duplicate(source, name, parent);
    imported.append(script);
    open = script;
    co_return script;
}

RunStore BasicHost::runStore() const
{
    return RunStore(store + QStringLiteral("/runs"));
}

QCoro::Task<QString> BasicHost::runCommand(QString command, QString folder, ToolCaller caller)
{
    askers.append(caller.kind);
    calls.append(QStringLiteral("runCommand ") + command + QStringLiteral(" in ") + folder);
    if (!commandsAllowed)
        throw ModelError::refused(QStringLiteral("The user did not allow that command."));
    co_return QStringLiteral("exit 0\n") + command + QLatin1Char('\n');
}

bool BasicHost::webSearchEnabled() const
{
    return searchEnabled;
}
