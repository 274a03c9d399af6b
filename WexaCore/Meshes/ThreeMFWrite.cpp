#include "ThreeMFParts.h"

#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Meshes/ZipStream.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/FileError.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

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

QList<QByteArray> plainModel(
    const Indexed &mesh, const std::optional<Groups> &colour, const QString &name)
{
    const QByteArray id = colour ? "2" : "1";
    QByteArray out = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<model unit=\"millimeter\" xml:lang=\"en-US\" xmlns=\"")
        + Parts::coreNamespace + '"';
    if (colour)
        out += QByteArrayLiteral(" xmlns:m=\"") + Parts::materialNamespace + '"';
    out += ">\n<resources>\n";
    if (colour)
        out += colourResources(*colour);
    out += "<object id=\"" + id + "\" type=\"model\" name=\"" + escaped(name).toUtf8() + '"'
        + (colour ? Parts::defaultProperty(colour->slots, partMaterial) : QByteArray())
        + "><mesh><vertices>\n";
    QList<QByteArray> pieces {out};
    Parts::appendPlainMesh(pieces, mesh, colour ? &colour->slots : nullptr);
    pieces.append("</triangles></mesh></object></resources><build><item objectid=\"" + id
        + "\"/></build></model>\n");
    return pieces;
}

QList<QByteArray> slicerModel(
    const Indexed &mesh, const std::optional<Groups> &colour, const QString &version)
{
    QByteArray out = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<model unit=\"millimeter\" xml:lang=\"en-US\" xmlns=\"")
        + Parts::coreNamespace + "\" xmlns:BambuStudio=\"" + Parts::bambuNamespace + "\" xmlns:p=\""
        + Parts::productionNamespace + '"';
    if (colour)
        out += QByteArrayLiteral(" xmlns:m=\"") + Parts::materialNamespace + '"';
    out += " requiredextensions=\"p\">\n <metadata name=\"Application\">BambuStudio-"
        + escaped(version).toUtf8()
        + "</metadata>\n <metadata name=\"BambuStudio:3mfVersion\">1</metadata>\n <resources>\n";
    if (colour)
        out += colourResources(*colour);
    out += "  <object id=\"2\" p:UUID=\"" + Parts::uuid() + "\" type=\"model\""
        + (colour ? Parts::defaultProperty(colour->slots, partMaterial) : QByteArray()) + ">\n";
    QList<QByteArray> pieces {out};
    Parts::appendMesh(pieces, mesh.verts, mesh.tris, colour ? &colour->slots : nullptr);
    pieces.append("\n  </object>\n </resources>\n <build p:UUID=\"" + Parts::uuid()
        + "\">\n  <item objectid=\"2\" p:UUID=\"" + Parts::uuid()
        + "\" transform=\"1 0 0 0 1 0 0 0 1 0 0 0\"/>\n"
          " </build>\n</model>\n");
    return pieces;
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

[[noreturn]] void cannotWrite(const QString &path, const QString &reason)
{
    throw FileError(
        QStringLiteral("Cannot write “%1”. %2.").arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

namespace Parts {

void writePackage(const QString &path, const QList<std::pair<QString, QList<QByteArray>>> &entries)
{
    AtomicFile::makeFolder(QFileInfo(path).absolutePath());
    // Nothing reaches the target until commit(): a throw below discards the temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(path, file.errorString());
    ZipStream zip(&file, path);
    for (const auto &[name, content] : entries)
        zip.addPieces(name, content);
    zip.finish();
    if (!file.commit())
        cannotWrite(path, file.errorString());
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
    QList<std::pair<QString, QList<QByteArray>>> entries {
        {QStringLiteral("[Content_Types].xml"), {Parts::contentTypes()}},
        {QStringLiteral("_rels/.rels"), {Parts::relationships()}},
    };
    if (!bambu) {
        entries.append({QStringLiteral("3D/3dmodel.model"), plainModel(points, colour, name)});
    } else {
        entries.append(
            {QStringLiteral("3D/3dmodel.model"), slicerModel(points, colour, bambu->version)});
        entries.append(
            {QStringLiteral("Metadata/project_settings.config"), {bambu->settings.toUtf8()}});
        entries.append({QStringLiteral("Metadata/model_settings.config"), {objectSettings(name)}});
        entries.append(
            {QStringLiteral("Metadata/slice_info.config"), {Parts::sliceInfo(bambu->version)}});
    }
    Parts::writePackage(path, entries);
}

} // namespace ThreeMF
