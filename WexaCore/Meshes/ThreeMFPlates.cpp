#include "WexaCore/Meshes/ThreeMFParts.h"

#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Meshes/ThreeMFFailure.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace ThreeMF {

namespace {

struct Bed
{
    float width;
    float depth;
};

Bed bedOf(const std::optional<BambuProfile> &bambu, const std::optional<QList<double>> &bed)
{
    static const QList<double> standard {256, 256, 256};
    const QList<double> &sizes = bambu ? bambu->bed : bed ? *bed : standard;
    return {
        sizes.size() > 0 ? float(sizes[0]) : 256.0f, sizes.size() > 1 ? float(sizes[1]) : 256.0f};
}

// Every part's triangle slots mapped into one palette of the colours all parts show, listed in
// order of first appearance over the parts.
struct Combined
{
    QList<RGB> palette;
    std::vector<std::vector<qint32>> slots; // per part; empty for a part without colours
};

Combined combine(const QList<ThreeMFPlate> &plates)
{
    Combined combined;
    QHash<RGB, qint32> positions;
    for (const ThreeMFPlate &part : plates) {
        std::optional<Groups> group = groups(part.mesh, part.colours);
        if (!group) {
            combined.slots.emplace_back();
            continue;
        }
        std::vector<qint32> map;
        for (const RGB &colour : group->palette) {
            auto found = positions.constFind(colour);
            if (found == positions.cend()) {
                found = positions.insert(colour, qint32(combined.palette.size()));
                combined.palette.append(colour);
            }
            map.push_back(*found);
        }
        for (qint32 &slot : group->slots) {
            if (slot >= 0)
                slot = map[size_t(slot)];
        }
        combined.slots.push_back(std::move(group->slots));
    }
    return combined;
}

// Where every part goes. A slicer that reads the project files lays its plates out in a grid
// spaced by the bed and a fifth of it, so each plate's parts are moved onto their own plate of
// that grid. Without project files no slicer knows the grid, and every part stays on the bed.
Packing arrange(const QList<ThreeMFPlate> &plates, Bed bed, Arrangement arrangement, bool grid)
{
    Packing packing;
    if (arrangement == Arrangement::platePerBuild && grid) {
        for (qint64 k = 0; k < plates.size(); ++k)
            packing.spots.push_back({k, bed.width * 0.5f, bed.depth * 0.5f});
    } else {
        packing = onePlate(plates, bed.width, bed.depth);
    }
    if (!grid)
        return packing;
    const qint64 plateCount = packing.spots.empty() ? 0 : packing.spots.back().plate + 1;
    const qint64 columns = plateColumns(plateCount);
    for (Spot &spot : packing.spots) {
        spot.x = spot.x + bed.width * 1.2f * float(spot.plate % columns);
        spot.y = spot.y - bed.depth * 1.2f * float(spot.plate / columns);
    }
    return packing;
}

QByteArray modelHead(const std::optional<BambuProfile> &bambu, bool coloured)
{
    QByteArray out = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<model unit=\"millimeter\" xml:lang=\"en-US\" xmlns=\"")
        + Parts::coreNamespace + '"';
    if (bambu) {
        out += QByteArrayLiteral(" xmlns:BambuStudio=\"") + Parts::bambuNamespace + "\" xmlns:p=\""
            + Parts::productionNamespace + '"';
    }
    if (coloured)
        out += QByteArrayLiteral(" xmlns:m=\"") + Parts::materialNamespace + '"';
    if (bambu) {
        out += " requiredextensions=\"p\">\n <metadata name=\"Application\">BambuStudio-"
            + escaped(bambu->version).toUtf8()
            + "</metadata>\n <metadata name=\"BambuStudio:3mfVersion\">1</metadata>\n";
    } else {
        out += ">\n <metadata name=\"Application\">Tolvan</metadata>\n";
    }
    return out + " <resources>\n";
}

QByteArray instanceBlock(const QByteArray &id)
{
    return "  <model_instance>\n   <metadata key=\"object_id\" value=\"" + id
        + "\"/>\n   <metadata key=\"instance_id\" value=\"0\"/>\n  </model_instance>";
}

QByteArray plateBlock(qint64 plate, const QString &title, const QList<QByteArray> &instances)
{
    return " <plate>\n  <metadata key=\"plater_id\" value=\"" + QByteArray::number(plate + 1)
        + "\"/>\n  <metadata key=\"plater_name\" value=\"" + escaped(plateName(title)).toUtf8()
        + "\"/>\n  <metadata key=\"locked\" value=\"false\"/>\n" + instances.join('\n')
        + "\n </plate>\n";
}

} // namespace

bool write(const QList<ThreeMFPlate> &plates, const QString &path,
    const std::optional<BambuProfile> &bambu, const std::optional<QList<double>> &bed,
    Arrangement arrangement, const QString &title)
{
    if (plates.isEmpty())
        throw ThreeMFFailure::noPlates();
    const Bed size = bedOf(bambu, bed);
    const Combined colours = combine(plates);
    const Packing packing = arrange(plates, size, arrangement, bambu.has_value());
    const qint64 plateCount = packing.spots.back().plate + 1;

    QByteArray head = modelHead(bambu, !colours.palette.isEmpty());
    if (!colours.palette.isEmpty())
        head += colourGroupXML(colours.palette);
    // The part material's id follows the objects' ids.
    const QByteArray partMaterial = QByteArray::number(plates.size() + 2);
    if (std::any_of(colours.slots.begin(), colours.slots.end(), Parts::showsNoColour))
        head += Parts::partMaterialXML(partMaterial);
    QList<QByteArray> objectHeads;
    QByteArray items;
    QByteArray objects;
    std::map<qint64, QList<QByteArray>> instances;
    for (qsizetype n = 0; n < plates.size(); ++n) {
        const Spot &spot = packing.spots[size_t(n)];
        const QByteArray id = QByteArray::number(n + 2);
        const auto uuid
            = [&bambu] { return bambu ? " p:UUID=\"" + Parts::uuid() + '"' : QByteArray(); };
        objectHeads.append((n == 0 ? "  <object id=\"" : " <object id=\"") + id + '"' + uuid()
            + " type=\"model\"" + Parts::defaultProperty(colours.slots[size_t(n)], partMaterial)
            + ">\n");
        items += " <item objectid=\"" + id + '"' + uuid()
            + " transform=\"1 0 0 0 1 0 0 0 1 0 0 0\"/>\n";
        if (bambu) {
            objects += " <object id=\"" + id + "\">\n  <metadata key=\"name\" value=\""
                + escaped(plateName(plates[n].name)).toUtf8()
                + "\"/>\n  <metadata key=\"extruder\" value=\"1\"/>\n </object>\n";
            instances[spot.plate].append(instanceBlock(id));
        }
    }
    const QByteArray tail = " </resources>\n"
        + (bambu ? " <build p:UUID=\"" + Parts::uuid() + "\">\n" : QByteArrayLiteral(" <build>\n"))
        + items + " </build>\n</model>\n";
    // Each part is indexed only when its mesh text is due, so one part's vertices are held at a
    // time.
    const Parts::Content model = [&](const Parts::Sink &sink) {
        sink(head);
        for (qsizetype n = 0; n < plates.size(); ++n) {
            const ThreeMFPlate &part = plates[n];
            const Spot &spot = packing.spots[size_t(n)];
            const Indexed points = indexed(part.mesh, centring(part.mesh, spot.x, spot.y));
            sink(objectHeads[n]);
            Parts::writeMesh(sink, points.verts, points.tris, &colours.slots[size_t(n)]);
            sink("\n </object>\n");
        }
        sink(tail);
    };

    QList<std::pair<QString, Parts::Content>> entries {
        {QStringLiteral("[Content_Types].xml"), Parts::text(Parts::contentTypes())},
        {QStringLiteral("_rels/.rels"), Parts::text(Parts::relationships())},
        {QStringLiteral("3D/3dmodel.model"), model},
    };
    if (bambu) {
        QByteArray settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n" + objects;
        for (const auto &[plate, blocks] : instances) {
            const QString plateTitle = arrangement == Arrangement::platePerBuild
                ? plates[plate].name
                : plateCount == 1 ? title
                                  : title + QLatin1Char(' ') + QString::number(plate + 1);
            settings += plateBlock(plate, plateTitle, blocks);
        }
        settings += "</config>\n";
        entries.append({QStringLiteral("Metadata/project_settings.config"),
            Parts::text(bambu->settings.toUtf8())});
        entries.append(
            {QStringLiteral("Metadata/model_settings.config"), Parts::text(std::move(settings))});
        entries.append({QStringLiteral("Metadata/slice_info.config"),
            Parts::text(Parts::sliceInfo(bambu->version))});
    }
    Parts::writePackage(path, entries);
    return packing.fits;
}

} // namespace ThreeMF
