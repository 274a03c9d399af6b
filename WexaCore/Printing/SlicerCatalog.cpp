#include "WexaCore/Printing/SlicerCatalog.h"

#include "WexaCore/Launch/FileTypes.h"

#include <QUuid>

#include <algorithm>

namespace {

QString comparable(const QString &name)
{
    QString text = name.toLower();
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('-'));
    return text;
}

bool opensModels(const DesktopEntry &entry)
{
    return std::any_of(entry.mimeTypes.cbegin(), entry.mimeTypes.cend(), [](const QString &type) {
        const QString canonical = FileTypes::canonical(type);
        return canonical == QLatin1String("model/3mf") || canonical == QLatin1String("model/stl");
    });
}

} // namespace

const QList<SlicerCatalog::Candidate> &SlicerCatalog::candidates()
{
    static const QList<Candidate> list {
        {QStringLiteral("Bambu Studio"), {QStringLiteral("bambustudio")}},
        {QStringLiteral("OrcaSlicer"), {QStringLiteral("orcaslicer")}},
        {QStringLiteral("PrusaSlicer"), {QStringLiteral("prusaslicer")}},
        {QStringLiteral("SuperSlicer"), {QStringLiteral("superslicer")}},
        {QStringLiteral("Cura"), {QStringLiteral("cura"), QStringLiteral("ultimakercura")}},
    };
    return list;
}

QList<Slicer> SlicerCatalog::installed(const QList<DesktopEntry> &entries)
{
    QList<Slicer> slicers;
    for (const Candidate &candidate : candidates()) {
        const auto found = std::find_if(
            entries.cbegin(), entries.cend(), [&candidate](const DesktopEntry &entry) {
                return candidate.entryNames.contains(comparable(entry.name)) && opensModels(entry);
            });
        if (found != entries.cend())
            slicers.append({QUuid::createUuid(), candidate.name, found->id});
    }
    return slicers;
}
