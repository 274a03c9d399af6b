#include "WexaCore/Meshes/ThreeMFRead.h"

#include "WexaCore/Meshes/ModelReader.h"
#include "WexaCore/Meshes/ReadAhead.h"
#include "WexaCore/Meshes/ThreeMFError.h"
#include "WexaCore/Meshes/ZipArchive.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/RegularFile.h"

#include <QLocale>

namespace {

const QString modelPart = QStringLiteral("3D/3dmodel.model");

// A model part up to this size is inflated as it is scanned: starting a thread would cost more
// than the inflating it overlaps.
constexpr qint64 readAheadFrom = 1024 * 1024;

// The model part read piece by piece as it comes out of the archive, so its XML, often several
// times the size of the mesh it makes, is never held whole. The pieces of a larger part are
// inflated on a thread of their own while the ones before are scanned.
ModelReader::Parsed parsedModel(QByteArray data)
{
    const ZipArchive archive(std::move(data));
    ZipEntryStream entry = archive.stream(modelPart);
    const qint64 size = entry.size();
    const auto inflated
        = [&entry](char *out, qsizetype capacity) { return entry.read(out, capacity); };
    if (size < readAheadFrom)
        return ModelReader::parse(size, inflated);
    ReadAhead ahead(inflated);
    return ModelReader::parse(
        size, [&ahead](char *out, qsizetype capacity) { return ahead.read(out, capacity); });
}

BuiltMesh built(ModelReader::Parsed parsed)
{
    if (parsed.triangleCount == 0)
        throw MeshError(QStringLiteral("The 3MF has no triangles."));
    if (parsed.triangleCount > MeshColours::maxTriangles)
        throw ThreeMFError::tooManyTriangles(parsed.triangleCount);
    parsed.vertices = {};
    StlMesh mesh(std::move(parsed.positions));
    if (parsed.palette.size() > MeshColours::maxColours)
        throw ThreeMFError::tooManyColours(parsed.palette.size());
    std::optional<MeshColours> colours;
    if (!parsed.triangleSlots.empty()) {
        parsed.triangleSlots.resize(size_t(parsed.triangleCount), MeshColours::none);
        colours.emplace(parsed.triangleCount, parsed.palette, std::move(parsed.triangleSlots));
    }
    return BuiltMesh(std::move(mesh), std::move(colours));
}

} // namespace

namespace ThreeMFRead {

BuiltMesh parse(QByteArray data)
{
    return built(parsedModel(std::move(data)));
}

BuiltMesh read(const QString &path)
{
    ModelReader::Parsed parsed;
    {
        // Only a regular file is read, so a FIFO or a device in its place never blocks the
        // reader. It is mapped rather than copied: the archive is read once, and new memory is
        // costly to fill. The mapped pages count as the program's memory once read, so the
        // mapping goes as soon as the model part is out.
        RegularFile::Read file = RegularFile::map(path, maxFile);
        if (file.status == RegularFile::Read::Status::tooLarge) {
            const QLocale locale;
            throw FileError(QStringLiteral("Cannot read “%1”. It is %2 bytes and Tolvan reads 3MF "
                                           "files up to %3 bytes.")
                                .arg(path, locale.toString(file.size), locale.toString(maxFile)));
        }
        if (!file.ok()) {
            throw FileError(QStringLiteral("Cannot read “%1”. %2")
                                .arg(path, RegularFile::problem(file, maxFile)));
        }
        parsed = parsedModel(std::move(file.bytes));
    }
    return built(std::move(parsed));
}

} // namespace ThreeMFRead
