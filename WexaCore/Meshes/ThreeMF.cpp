/*
 * Writes triangle meshes as 3MF packages, either one mesh or a list of parts laid out on plates.
 * Both public functions first settle placement, colours and the XML around the meshes, then pass
 * writePackage() a list of entry names and Content closures, which stream their text into a zip
 * inside a temporary file. A profile selects the slicer's form, which adds the settings entries
 * and the production namespace. Some closures borrow locals of the calling function by reference,
 * so the package has to be written before those go out of scope. Object ids appear both in the
 * model text and in the settings text, built separately, and the two must agree.
 */
#include "WexaCore/Meshes/ThreeMF.h"

#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Meshes/ThreeMFFailure.h"
#include "WexaCore/Meshes/ThreeMFGeometry.h"
#include "WexaCore/Meshes/ThreeMFText.h"
#include "WexaCore/Meshes/ZipStream.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/AtomicFileWriter.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <map>

namespace ThreeMF {

namespace {

// XML namespace names are compared as plain strings and never fetched, so a change of one
// character makes a reader treat the elements as unknown.
constexpr char coreNamespace[] = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
constexpr char materialNamespace[]
    = "http://schemas.microsoft.com/3dmanufacturing/material/2015/02";
constexpr char productionNamespace[]
    = "http://schemas.microsoft.com/3dmanufacturing/production/2015/06";
constexpr char bambuNamespace[] = "http://schemas.bambulab.com/package/2021";

// Writes an entry's text into the sink it is given.
using Content = std::function<void(const ThreeMFText::Sink &)>;

// An entry of fixed bytes.
Content text(QByteArray bytes)
{
    // The closure owns the bytes, so callers may pass temporaries that are gone by the time the
    // package is written.
    return [bytes = std::move(bytes)](const ThreeMFText::Sink &sink) { sink(bytes); };
}

// Writes the entries, each as its content writes it, into a temporary file that replaces the
// file at `path` (or the file its links lead to) only when complete.
void writePackage(const QString &path, const QList<std::pair<QString, Content>> &entries)
{
    // Nothing reaches the target until commit(): a throw below removes the temporary file. The
    // package is not flushed to the disk first: a package can be exported again, and for a large
    // one the flush would take longer than all the rest of writing it.
    AtomicFile::Writer file(
        AtomicFile::throughLinks(path), AtomicFile::Access::shared, AtomicFile::Durability::cached);
    ZipStream zip(&file.file(), path);
    // Entries are produced one after another in list order, and each content runs here, not when
    // its entry was listed.
    for (const auto &[name, content] : entries)
        zip.addStreamed(name, content);
    // The zip has to be complete before commit() puts the file in place, since a zip's directory
    // of entries comes at its end.
    zip.finish();
    file.commit();
}

// The part material's id in the one-part forms, after the colour group's and the object's.
const QByteArray singlePartMaterial = QByteArrayLiteral("3");

// The colour group and, when some triangle shows no colour, the part material.
QByteArray colourResources(const Groups &colour)
{
    QByteArray out = ThreeMFText::colourGroupXML(colour.palette);
    if (ThreeMFText::showsNoColour(colour.slots))
        out += ThreeMFText::partMaterialXML(singlePartMaterial);
    return out;
}

// The model's text around the mesh is made at once; the mesh text is written when the package
// asks for it, piece by piece. `mesh` and `colour` are used then and must outlive the content.
Content plainModel(const Indexed &mesh, const std::optional<Groups> &colour, const QString &name)
{
    // A colour group comes before the object in the resources and takes an id of its own, so the
    // object is 2 with colours and 1 without. The build item in the tail uses the same id.
    const QByteArray id = colour ? "2" : "1";
    QByteArray head = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<model unit=\"millimeter\" xml:lang=\"en-US\" xmlns=\"")
        + coreNamespace + '"';
    if (colour)
        head += QByteArrayLiteral(" xmlns:m=\"") + materialNamespace + '"';
    head += ">\n<resources>\n";
    if (colour)
        head += colourResources(*colour);
    // The head stops inside an open vertices element and the tail begins by closing triangles, so
    // writePlainMesh() has to close the first and open the second. A change to either text has to
    // be matched there.
    head += "<object id=\"" + id + "\" type=\"model\" name=\"" + ThreeMFText::escaped(name).toUtf8()
        + '"'
        + (colour ? ThreeMFText::defaultProperty(colour->slots, singlePartMaterial) : QByteArray())
        + "><mesh><vertices>\n";
    const QByteArray tail = "</triangles></mesh></object></resources><build><item objectid=\"" + id
        + "\"/></build></model>\n";
    // The head and tail are locals and are copied into the closure. The mesh and colour are
    // reference parameters, so their captures refer to the caller's objects.
    return [head, tail, &mesh, &colour](const ThreeMFText::Sink &sink) {
        sink(head);
        ThreeMFText::writePlainMesh(sink, mesh, colour ? &colour->slots : nullptr);
        sink(tail);
    };
}

// As plainModel(), in the slicer's form.
Content slicerModel(
    const Indexed &mesh, const std::optional<Groups> &colour, const QString &version)
{
    QByteArray head = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<model unit=\"millimeter\" xml:lang=\"en-US\" xmlns=\"")
        + coreNamespace + "\" xmlns:BambuStudio=\"" + bambuNamespace + "\" xmlns:p=\""
        + productionNamespace + '"';
    if (colour)
        head += QByteArrayLiteral(" xmlns:m=\"") + materialNamespace + '"';
    // Listing p as a required extension tells readers that do not support the production extension
    // to refuse the file, so the prefix must be declared above.
    head += " requiredextensions=\"p\">\n <metadata name=\"Application\">BambuStudio-"
        + ThreeMFText::escaped(version).toUtf8()
        + "</metadata>\n <metadata name=\"BambuStudio:3mfVersion\">1</metadata>\n <resources>\n";
    if (colour)
        head += colourResources(*colour);
    // The id is 2 with or without colours, because objectSettings() names object 2 in fixed text.
    // Here writeMesh() supplies the whole mesh element, unlike in plainModel(), as the head ends
    // right after the object's opening tag.
    head += "  <object id=\"2\" p:UUID=\"" + ThreeMFText::uuid() + "\" type=\"model\""
        + (colour ? ThreeMFText::defaultProperty(colour->slots, singlePartMaterial) : QByteArray())
        + ">\n";
    // The transform is the identity because the move to the middle of the bed is already in the
    // vertices, through the offset given to indexed().
    const QByteArray tail = "\n  </object>\n </resources>\n <build p:UUID=\"" + ThreeMFText::uuid()
        + "\">\n  <item objectid=\"2\" p:UUID=\"" + ThreeMFText::uuid()
        + "\" transform=\"1 0 0 0 1 0 0 0 1 0 0 0\"/>\n"
          " </build>\n</model>\n";
    return [head, tail, &mesh, &colour](const ThreeMFText::Sink &sink) {
        sink(head);
        ThreeMFText::writeMesh(sink, mesh.verts, mesh.tris, colour ? &colour->slots : nullptr);
        sink(tail);
    };
}

// Settings for the one-mesh slicer form: object 2 on plate 1, with the same escaped name for both.
// The object id must stay equal to the one slicerModel() writes.
QByteArray objectSettings(const QString &name)
{
    const QByteArray plate = ThreeMFText::escaped(ThreeMFText::plateName(name)).toUtf8();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n <object id=\"2\">\n"
           "  <metadata key=\"name\" value=\""
        + plate
        + "\"/>\n"
          "  <metadata key=\"extruder\" value=\"1\"/>\n </object>\n <plate>\n"
          "  <metadata key=\"plater_id\" value=\"1\"/>\n"
          "  <metadata key=\"plater_name\" value=\""
        + plate
        + "\"/>\n"
          "  <metadata key=\"locked\" value=\"false\"/>\n  <model_instance>\n"
          "   <metadata key=\"object_id\" value=\"2\"/>\n"
          "   <metadata key=\"instance_id\" value=\"0\"/>\n  </model_instance>\n </plate>\n"
          "</config>\n";
}

// The printable area along x and y, in millimetres like the mesh coordinates it is combined with.
struct Bed
{
    float width;
    float depth;
};

// The profile's bed wins over the separately given one, which counts only when there is no
// profile.
Bed bedOf(const std::optional<BambuProfile> &bambu, const std::optional<QList<double>> &bed)
{
    static const QList<double> standard {256, 256, 256};
    const QList<double> &sizes = bambu ? bambu->bed : bed ? *bed : standard;
    // Each missing dimension falls back on its own, so a list holding just 200 gives a bed of 200
    // by 256.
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

// Renumbers each part's slots for the shared palette. If the first part has red and blue and the
// second blue and green, the result is red, blue, green; the second part's map is then 1, 2, so
// its slot 0 becomes 1 and its slot 1 becomes 2.
Combined combine(const QList<ThreeMFPlate> &plates)
{
    Combined combined;
    QHash<RGB, qint32> positions;
    for (const ThreeMFPlate &part : plates) {
        std::optional<Groups> group = ThreeMFGeometry::groups(part.mesh, part.colours);
        if (!group) {
            // An uncoloured part still gets an entry, because write() looks slots up by part
            // number and a gap would give later parts the wrong colours.
            combined.slots.emplace_back();
            continue;
        }
        std::vector<qint32> map;
        for (const RGB &colour : group->palette) {
            auto found = positions.constFind(colour);
            if (found == positions.cend()) {
                // The palette's size before the append is the index the new colour is about to
                // get, so the insert has to come first.
                found = positions.insert(colour, qint32(combined.palette.size()));
                combined.palette.append(colour);
            }
            map.push_back(*found);
        }
        // A negative slot refers to no palette entry and is left as it is; using it as an index
        // into the map would read out of bounds.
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
    // One plate per part needs the grid to keep the plates apart. Without it, all parts would land
    // on the same bed centre, so that case is packed like the other arrangement. This branch
    // leaves packing.fits at its default.
    if (arrangement == Arrangement::platePerBuild && grid) {
        for (qint64 k = 0; k < plates.size(); ++k)
            packing.spots.push_back({k, bed.width * 0.5f, bed.depth * 0.5f});
    } else {
        packing = ThreeMFGeometry::onePlate(plates, bed.width, bed.depth);
    }
    if (!grid)
        return packing;
    // Takes the last spot's plate as the highest, which relies on the spots ending with the
    // highest plate number.
    const qint64 plateCount = packing.spots.empty() ? 0 : packing.spots.back().plate + 1;
    const qint64 columns = ThreeMFGeometry::plateColumns(plateCount);
    // Columns run towards larger x and rows towards smaller y. With a 256 by 256 bed the step is
    // 307.2, so with two columns plate 3 is in column 1, row 1, and a spot at (128, 128) moves to
    // (435.2, -179.2).
    for (Spot &spot : packing.spots) {
        spot.x = spot.x + bed.width * 1.2f * float(spot.plate % columns);
        spot.y = spot.y - bed.depth * 1.2f * float(spot.plate / columns);
    }
    return packing;
}

// Opens the model and its resources for the many-part form; the tail built in write() closes both.
// The p prefix is declared only with a profile, so nothing may use it otherwise.
QByteArray modelHead(const std::optional<BambuProfile> &bambu, bool coloured)
{
    QByteArray out = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<model unit=\"millimeter\" xml:lang=\"en-US\" xmlns=\"")
        + coreNamespace + '"';
    if (bambu) {
        out += QByteArrayLiteral(" xmlns:BambuStudio=\"") + bambuNamespace + "\" xmlns:p=\""
            + productionNamespace + '"';
    }
    if (coloured)
        out += QByteArrayLiteral(" xmlns:m=\"") + materialNamespace + '"';
    if (bambu) {
        out += " requiredextensions=\"p\">\n <metadata name=\"Application\">BambuStudio-"
            + ThreeMFText::escaped(bambu->version).toUtf8()
            + "</metadata>\n <metadata name=\"BambuStudio:3mfVersion\">1</metadata>\n";
    } else {
        out += ">\n <metadata name=\"Application\">Tolvan</metadata>\n";
    }
    return out + " <resources>\n";
}

// The instance number is 0 because write() places each object once, with a single build item.
QByteArray instanceBlock(const QByteArray &id)
{
    return "  <model_instance>\n   <metadata key=\"object_id\" value=\"" + id
        + "\"/>\n   <metadata key=\"instance_id\" value=\"0\"/>\n  </model_instance>";
}

// Plates count from 0 in the code and from 1 in the settings file, hence the added one.
QByteArray plateBlock(qint64 plate, const QString &title, const QList<QByteArray> &instances)
{
    return " <plate>\n  <metadata key=\"plater_id\" value=\"" + QByteArray::number(plate + 1)
        + "\"/>\n  <metadata key=\"plater_name\" value=\""
        + ThreeMFText::escaped(ThreeMFText::plateName(title)).toUtf8()
        + "\"/>\n  <metadata key=\"locked\" value=\"false\"/>\n" + instances.join('\n')
        + "\n </plate>\n";
}

} // namespace

// Writes one mesh. With a profile it is centred on the bed and saved in the slicer's form; without
// one its coordinates are not shifted.
void write(const StlMesh &mesh, const std::optional<MeshColours> &colours, const QString &name,
    const QString &path, const std::optional<BambuProfile> &bambu)
{
    Point offset {0, 0, 0};
    if (bambu) {
        // Half the bed is its middle: a width of 180 gives 90, and a missing size gives 128, half
        // of 256.
        const float x = bambu->bed.size() > 0 ? float(bambu->bed[0]) * 0.5f : 128.0f;
        const float y = bambu->bed.size() > 1 ? float(bambu->bed[1]) * 0.5f : 128.0f;
        offset = ThreeMFGeometry::centring(mesh, x, y);
    }
    // The model's content refers to these two locals instead of copying them, so they must live
    // until writePackage() returns.
    const Indexed points = ThreeMFGeometry::indexed(mesh, offset);
    const std::optional<Groups> colour = ThreeMFGeometry::groups(mesh, colours);
    QList<std::pair<QString, Content>> entries {
        {QStringLiteral("[Content_Types].xml"), text(ThreeMFText::contentTypes())},
        {QStringLiteral("_rels/.rels"), text(ThreeMFText::relationships())},
    };
    if (!bambu) {
        entries.append({QStringLiteral("3D/3dmodel.model"), plainModel(points, colour, name)});
    } else {
        entries.append(
            {QStringLiteral("3D/3dmodel.model"), slicerModel(points, colour, bambu->version)});
        entries.append(
            {QStringLiteral("Metadata/project_settings.config"), text(bambu->settings.toUtf8())});
        entries.append(
            {QStringLiteral("Metadata/model_settings.config"), text(objectSettings(name))});
        entries.append({QStringLiteral("Metadata/slice_info.config"),
            text(ThreeMFText::sliceInfo(bambu->version))});
    }
    writePackage(path, entries);
}

// Writes several parts into one package and returns the packing's fits flag. The file is written
// whatever that flag says, so the caller has to check the result to learn of a poor fit.
bool write(const QList<ThreeMFPlate> &plates, const QString &path,
    const std::optional<BambuProfile> &bambu, const std::optional<QList<double>> &bed,
    Arrangement arrangement, const QString &title)
{
    // Besides reporting the error before any file is touched, this keeps the list of spots from
    // being empty where its last element is read below.
    if (plates.isEmpty())
        throw ThreeMFFailure::noPlates();
    const Bed size = bedOf(bambu, bed);
    const Combined colours = combine(plates);
    const Packing packing = arrange(plates, size, arrangement, bambu.has_value());
    const qint64 plateCount = packing.spots.back().plate + 1;

    QByteArray head = modelHead(bambu, !colours.palette.isEmpty());
    if (!colours.palette.isEmpty())
        head += ThreeMFText::colourGroupXML(colours.palette);
    // The part material's id follows the objects' ids.
    const QByteArray partMaterial = QByteArray::number(plates.size() + 2);
    // Objects take ids from 2 up, so with three parts they are 2, 3 and 4 and this material is 5.
    // It is written once and shared by the parts.
    if (std::any_of(colours.slots.begin(), colours.slots.end(), ThreeMFText::showsNoColour))
        head += ThreeMFText::partMaterialXML(partMaterial);
    QList<QByteArray> objectHeads;
    QByteArray items;
    QByteArray objects;
    // Ordered by plate number, so the plate blocks come out in ascending order.
    std::map<qint64, QList<QByteArray>> instances;
    for (qsizetype n = 0; n < plates.size(); ++n) {
        const Spot &spot = packing.spots[size_t(n)];
        const QByteArray id = QByteArray::number(n + 2);
        // Gives an empty text without a profile, because modelHead() then leaves the p prefix
        // undeclared and the attribute would make the XML invalid.
        const auto uuid
            = [&bambu] { return bambu ? " p:UUID=\"" + ThreeMFText::uuid() + '"' : QByteArray(); };
        objectHeads.append((n == 0 ? "  <object id=\"" : " <object id=\"") + id + '"' + uuid()
            + " type=\"model\""
            + ThreeMFText::defaultProperty(colours.slots[size_t(n)], partMaterial) + ">\n");
        // The identity again: each part's place on the grid goes into its vertices when the mesh
        // is written.
        items += " <item objectid=\"" + id + '"' + uuid()
            + " transform=\"1 0 0 0 1 0 0 0 1 0 0 0\"/>\n";
        if (bambu) {
            objects += " <object id=\"" + id + "\">\n  <metadata key=\"name\" value=\""
                + ThreeMFText::escaped(ThreeMFText::plateName(plates[n].name)).toUtf8()
                + "\"/>\n  <metadata key=\"extruder\" value=\"1\"/>\n </object>\n";
            // Groups the parts by the plate they were placed on, under the same id as the object
            // in the model.
            instances[spot.plate].append(instanceBlock(id));
        }
    }
    const QByteArray tail = " </resources>\n"
        + (bambu ? " <build p:UUID=\"" + ThreeMFText::uuid() + "\">\n"
                 : QByteArrayLiteral(" <build>\n"))
        + items + " </build>\n</model>\n";
    // Each part is indexed only when its mesh text is due, so one part's vertices are held at a
    // time.
    const Content model = [&](const ThreeMFText::Sink &sink) {
        // Runs inside writePackage() and reads this function's locals by reference, so the heads,
        // tail, spots and slots must not change or go away before then.
        sink(head);
        for (qsizetype n = 0; n < plates.size(); ++n) {
            const ThreeMFPlate &part = plates[n];
            const Spot &spot = packing.spots[size_t(n)];
            const Indexed points = ThreeMFGeometry::indexed(
                part.mesh, ThreeMFGeometry::centring(part.mesh, spot.x, spot.y));
            sink(objectHeads[n]);
            // A part without colours passes an empty slot list here, where the one-mesh form
            // passes a null pointer.
            ThreeMFText::writeMesh(sink, points.verts, points.tris, &colours.slots[size_t(n)]);
            sink("\n </object>\n");
        }
        sink(tail);
    };

    QList<std::pair<QString, Content>> entries {
        {QStringLiteral("[Content_Types].xml"), text(ThreeMFText::contentTypes())},
        {QStringLiteral("_rels/.rels"), text(ThreeMFText::relationships())},
        {QStringLiteral("3D/3dmodel.model"), model},
    };
    if (bambu) {
        // Object entries come first, then one block for each plate that holds a part.
        QByteArray settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n" + objects;
        for (const auto &[plate, blocks] : instances) {
            // With one plate per part the plate number is also the part's index, so the part's
            // name serves as title. Otherwise a lone plate gets the plain title and several are
            // numbered: "Box" on two plates gives "Box 1" and "Box 2".
            const QString plateTitle = arrangement == Arrangement::platePerBuild
                ? plates[plate].name
                : plateCount == 1 ? title
                                  : title + QLatin1Char(' ') + QString::number(plate + 1);
            settings += plateBlock(plate, plateTitle, blocks);
        }
        settings += "</config>\n";
        entries.append(
            {QStringLiteral("Metadata/project_settings.config"), text(bambu->settings.toUtf8())});
        entries.append(
            {QStringLiteral("Metadata/model_settings.config"), text(std::move(settings))});
        entries.append({QStringLiteral("Metadata/slice_info.config"),
            text(ThreeMFText::sliceInfo(bambu->version))});
    }
    writePackage(path, entries);
    return packing.fits;
}

} // namespace ThreeMF
