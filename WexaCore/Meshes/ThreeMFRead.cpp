#include "ThreeMFRead.h"

#include "WexaCore/Meshes/LargeBuffer.h"
#include "WexaCore/Meshes/ModelReader.h"
#include "WexaCore/Meshes/ThreeMFError.h"
#include "WexaCore/Meshes/ZipArchive.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/RegularFile.h"

#include <QLocale>

namespace {

const QString modelPart = QStringLiteral("3D/3dmodel.model");

QByteArray modelXml(QByteArray data)
{
    // The archive, and with it the file's bytes, is let go as soon as the model part is out.
    const ZipArchive archive(std::move(data));
    if (!archive.contains(modelPart))
        throw ThreeMFError::entryMissing(modelPart);
    return archive.read(modelPart);
}

// The corners of every triangle, in order, each index counted within the triangle's own mesh;
// throws for the first index that names no vertex of that mesh.
std::vector<float> positionsOf(const ModelReader::Parsed &parsed)
{
    const std::vector<ModelReader::MeshStart> &starts = parsed.meshStarts;
    std::vector<float> positions;
    positions.reserve(parsed.corners.size() * 3);
    LargeBuffer::adviseHugePages(positions.data(), positions.capacity() * sizeof(float));
    auto wide = parsed.wideIndices.begin();
    for (size_t mesh = 0; mesh < starts.size(); ++mesh) {
        const bool last = mesh + 1 == starts.size();
        const size_t vertexEnd = last ? parsed.vertices.size() / 3 : starts[mesh + 1].vertex;
        const size_t cornerEnd = last ? parsed.corners.size() : starts[mesh + 1].corner;
        const qint64 vertexCount = qint64(vertexEnd - starts[mesh].vertex);
        const float *vertices = parsed.vertices.data() + 3 * starts[mesh].vertex;
        for (size_t corner = starts[mesh].corner; corner < cornerEnd; ++corner) {
            qint64 index = parsed.corners[corner];
            if (index == ModelReader::wideIndex) // listed in order, so the next one is this one's
                index = (wide++)->second;
            if (index < 0 || index >= vertexCount) {
                throw ThreeMFError::brokenModel(
                    QStringLiteral("a triangle uses vertex %1, which is not there.").arg(index));
            }
            // Room is reserved, so three stores rather than a copy call for each corner.
            for (const float *p = vertices + 3 * index; p != vertices + 3 * index + 3; ++p)
                positions.push_back(*p);
        }
    }
    return positions;
}

} // namespace

namespace ThreeMFRead {

BuiltMesh parse(QByteArray data)
{
    ModelReader::Parsed parsed;
    {
        const QByteArray xml = modelXml(std::move(data));
        parsed = ModelReader::parse(xml);
    }
    if (parsed.triangleCount == 0)
        throw MeshError(QStringLiteral("The 3MF has no triangles."));
    if (parsed.triangleCount > MeshColours::maxTriangles)
        throw ThreeMFError::tooManyTriangles(parsed.triangleCount);
    StlMesh mesh(positionsOf(parsed));
    parsed.vertices = {};
    parsed.corners = {};
    if (parsed.palette.size() > MeshColours::maxColours)
        throw ThreeMFError::tooManyColours(parsed.palette.size());
    std::optional<MeshColours> colours;
    if (!parsed.triangleSlots.empty()) {
        parsed.triangleSlots.resize(size_t(parsed.triangleCount), MeshColours::none);
        colours.emplace(parsed.triangleCount, parsed.palette, std::move(parsed.triangleSlots));
    }
    return BuiltMesh(std::move(mesh), std::move(colours));
}

BuiltMesh read(const QString &path)
{
    // Only a regular file is read, so a FIFO or a device in its place never blocks the reader. It
    // is mapped rather than copied: the archive is read once, and new memory is costly to fill.
    const RegularFile::Read file = RegularFile::map(path, maxFile);
    if (file.status == RegularFile::Read::Status::tooLarge) {
        const QLocale locale;
        throw FileError(QStringLiteral("Cannot read “%1”. It is %2 bytes and Tolvan reads 3MF "
                                       "files up to %3 bytes.")
                            .arg(path, locale.toString(file.size), locale.toString(maxFile)));
    }
    if (!file.ok())
        throw FileError(
            QStringLiteral("Cannot read “%1”. %2").arg(path, RegularFile::problem(file, maxFile)));
    return parse(file.bytes);
}

} // namespace ThreeMFRead
