#include "WexaCore/Scripts/SideFileSweep.h"

#include "WexaCore/Scripts/SideFile.h"
#include "WexaCore/Support/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace SideFileSweep {

namespace {

// The name of a file beside the script without its folder.
QString sideName(const QString &scriptName, const QString &extension)
{
    return QFileInfo(SideFile::besideScript(scriptName, extension)).fileName();
}

// The files the parse check and the plate builds make beside the script.
QRegularExpression madeFor(const QString &scriptName)
{
    // QTemporaryFile fills its six placeholders with letters of either case, each drawn on its
    // own, so six of one case are as likely as any other six (one name in 32); it never puts a
    // digit there.
    const QString random = QStringLiteral("[A-Za-z]{6}");
    const QString uuid
        = QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    const QString base = QRegularExpression::escape(QFileInfo(scriptName).completeBaseName());
    const QStringList alternatives = {
        // The parse check's copy and its echo output.
        QStringLiteral("\\.") + base + QStringLiteral("\\.parsecheck-") + uuid
            + QStringLiteral("\\.(scad|txt)"),
        // A plate build's wrapper.
        QStringLiteral("\\.") + base + QStringLiteral("-plate-[0-9]+-") + random
            + QStringLiteral("\\.scad"),
    };
    return QRegularExpression(
        QStringLiteral("\\A(?:") + alternatives.join(QLatin1Char('|')) + QStringLiteral(")\\z"));
}

// Whether a file of that name beside the script is one of ours.
class Ours
{
public:
    explicit Ours(const QString &scriptName)
        : m_made(madeFor(scriptName))
        // Atomic writes of the script, its values file and parameter sets, and the parse copy.
        , m_written {scriptName, sideName(scriptName, QStringLiteral("values.json")),
              sideName(scriptName, QStringLiteral("json"))}
    { }

    bool operator()(const QString &name) const
    {
        if (m_made.match(name).hasMatch())
            return true;
        const std::optional<QString> target = AtomicFile::temporaryTarget(name);
        return target && (m_written.contains(*target) || m_made.match(*target).hasMatch());
    }

private:
    QRegularExpression m_made;
    QStringList m_written;
};

} // namespace

bool isLeftover(const QString &scriptName, const QString &fileName)
{
    return Ours(scriptName)(fileName);
}

QStringList sweep(const QString &scriptPath, const QDateTime &now)
{
    const QFileInfo script(scriptPath);
    const Ours ours(script.fileName());
    QStringList removed;
    const QDir folder(script.absolutePath());
    const QStringList hidden = folder.entryList(
        {QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : hidden) {
        if (!ours(name))
            continue;
        const QFileInfo file(folder.filePath(name));
        if (file.isSymLink() || !file.isFile())
            continue;
        if (file.lastModified().secsTo(now) < graceSeconds)
            continue;
        if (QFile::remove(file.filePath()))
            removed.append(name);
    }
    return removed;
}

} // namespace SideFileSweep
