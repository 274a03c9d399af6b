#include "WexaCore/Meshes/ThreeMFParts.h"

#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Meshes/ZipStream.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/AtomicFileWriter.h"

namespace ThreeMF {

namespace {

// The part material's id in the one-part forms, after the colour group's and the object's.
const QByteArray partMaterial = QByteArrayLiteral("3");

// The colour group and, when some triangle shows no colour, the part material.
QByteArray colourResources(const Groups &colour)
{
    QByteArray out = colourGroupXML(colour.palette);
    if (Parts::showsNoColour(colour.slots))
        out += Parts::partMaterialXML(partMaterial);
    return out;
}

// The model's text around the mesh is made at once; the mesh text is written when the package
// asks for it, piece by piece. `mesh` and `colour` are used then and must outlive the content.
Parts::Content plainModel(
    const Indexed &mesh, const std::optional<Groups> &colour, const QString &name)
{
    const QByteArray id = colour ? "2" : "1";
    QByteArray head = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<model unit=\"millimeter\" xml:lang=\"en-US\" xmlns=\"")
        + Parts::coreNamespace + '"';
    if (colour)
        head += QByteArrayLiteral(" xmlns:m=\"") + Parts::materialNamespace + '"';
    head += ">\n<resources>\n";
    if (colour)
        head += colourResources(*colour);
    head += "<object id=\"" + id + "\" type=\"model\" name=\"" + escaped(name).toUtf8() + '"'
        + (colour ? Parts::defaultProperty(colour->slots, partMaterial) : QByteArray())
        + "><mesh><vertices>\n";
    const QByteArray tail = "</triangles></mesh></object></resources><build><item objectid=\"" + id
        + "\"/></build></model>\n";
    return [head, tail, &mesh, &colour](const Parts::Sink &sink) {
        sink(head);
        Parts::writePlainMesh(sink, mesh, colour ? &colour->slots : nullptr);
        sink(tail);
    };
}

// As plainModel(), in the slicer's form.
Parts::Content slicerModel(
    const Indexed &mesh, const std::optional<Groups> &colour, const QString &version)
{
    QByteArray head = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<model unit=\"millimeter\" xml:lang=\"en-US\" xmlns=\"")
        + Parts::coreNamespace + "\" xmlns:BambuStudio=\"" + Parts::bambuNamespace + "\" xmlns:p=\""
        + Parts::productionNamespace + '"';
    if (colour)
        head += QByteArrayLiteral(" xmlns:m=\"") + Parts::materialNamespace + '"';
    head += " requiredextensions=\"p\">\n <metadata name=\"Application\">BambuStudio-"
        + escaped(version).toUtf8()
        + "</metadata>\n <metadata name=\"BambuStudio:3mfVersion\">1</metadata>\n <resources>\n";
    if (colour)
        head += colourResources(*colour);
    head += "  <object id=\"2\" p:UUID=\"" + Parts::uuid() + "\" type=\"model\""
        + (colour ? Parts::defaultProperty(colour->slots, partMaterial) : QByteArray()) + ">\n";
    const QByteArray tail = "\n  </object>\n </resources>\n <build p:UUID=\"" + Parts::uuid()
        + "\">\n  <item objectid=\"2\" p:UUID=\"" + Parts::uuid()
        + "\" transform=\"1 0 0 0 1 0 0 0 1 0 0 0\"/>\n"
          " </build>\n</model>\n";
    return [head, tail, &mesh, &colour](const Parts::Sink &sink) {
        sink(head);
        Parts::writeMesh(sink, mesh.verts, mesh.tris, colour ? &colour->slots : nullptr);
        sink(tail);
    };
}

QByteArray objectSettings(const QString &name)
{
    const QByteArray plate = escaped(plateName(name)).toUtf8();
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

} // namespace

namespace Parts {

Content text(QByteArray bytes)
{
    return [bytes = std::move(bytes)](const Sink &sink) { sink(bytes); };
}

void writePackage(const QString &path, const QList<std::pair<QString, Content>> &entries)
{
    // Nothing reaches the target until commit(): a throw below removes the temporary file. The
    // package is not flushed to the disk first: a package can be exported again, and for a large
    // one the flush would take longer than all the rest of writing it.
    AtomicFile::Writer file(
        AtomicFile::throughLinks(path), AtomicFile::Access::shared, AtomicFile::Durability::cached);
    ZipStream zip(&file.file(), path);
    for (const auto &[name, content] : entries)
        zip.addStreamed(name, content);
    zip.finish();
    file.commit();
}

} // namespace Parts

void write(const StlMesh &mesh, const std::optional<MeshColours> &colours, const QString &name,
    const QString &path, const std::optional<BambuProfile> &bambu)
{
    Point offset {0, 0, 0};
    if (bambu) {
        const float x = bambu->bed.size() > 0 ? float(bambu->bed[0]) * 0.5f : 128.0f;
        const float y = bambu->bed.size() > 1 ? float(bambu->bed[1]) * 0.5f : 128.0f;
        offset = centring(mesh, x, y);
    }
    const Indexed points = indexed(mesh, offset);
    const std::optional<Groups> colour = groups(mesh, colours);
    QList<std::pair<QString, Parts::Content>> entries {
        {QStringLiteral("[Content_Types].xml"), Parts::text(Parts::contentTypes())},
        {QStringLiteral("_rels/.rels"), Parts::text(Parts::relationships())},
    };
    if (!bambu) {
        entries.append({QStringLiteral("3D/3dmodel.model"), plainModel(points, colour, name)});
    } else {
        entries.append(
            {QStringLiteral("3D/3dmodel.model"), slicerModel(points, colour, bambu->version)});
        entries.append({QStringLiteral("Metadata/project_settings.config"),
            Parts::text(bambu->settings.toUtf8())});
        entries.append(
            {QStringLiteral("Metadata/model_settings.config"), Parts::text(objectSettings(name))});
        entries.append({QStringLiteral("Metadata/slice_info.config"),
            Parts::text(Parts::sliceInfo(bambu->version))});
    }
    Parts::writePackage(path, entries);
}

} // namespace ThreeMF
