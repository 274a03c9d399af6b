/*
 * Gives the agent pictures to look at: a rendered preview of the build, or an image file from a
 * project. Two functions do the work and return the JSON text together with the picture. The two
 * tool functions below them call these and pass on the text alone, so a caller that needs the
 * picture has to use the first two.
 */
#include "WexaCore/Agent/PictureTools.h"

#include "WexaCore/Agent/AgentHost.h"
#include "WexaCore/Agent/ToolArguments.h"
#include "WexaCore/Agent/ToolCatalogue.h"
#include "WexaCore/Agent/ToolResults.h"
#include "WexaCore/Agent/ToolSandbox.h"
#include "WexaCore/Meshes/ImageFile.h"
#include "WexaCore/Support/ModelError.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

namespace {

// The pixel size of the picture as sent, read from the JPEG's header.
QSize sentSize(const ToolImage &image)
{
    // Measures the encoded picture that goes to the agent, not the file on disk. The buffer only
    // points at the bytes, so they must outlive the reader.
    QByteArray bytes = QByteArray::fromBase64(image.base64.toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer).size();
    // An unreadable size is -1 by -1 in Qt and is reported as 0 by 0.
    return size.isValid() ? size : QSize(0, 0);
}

} // namespace

namespace AgentTools {

QCoro::Task<Screenshot> screenshot(QJsonObject arguments, AgentHost *host)
{
    const QString view
        = optionalText(arguments, QStringLiteral("view")).value_or(QStringLiteral("iso"));
    // Checked before the host is asked, so an unknown view costs no rendering. A missing view has
    // already become "iso".
    if (!views().contains(view))
        throw ModelError::refused(
            view + QStringLiteral(" is not a view. Use top, front, side or iso."));
    QCoro::Task<QByteArray> rendering = host->previewImage(view);
    const QByteArray png = co_await std::move(rendering);
    co_return Screenshot {json(QJsonObject {
                              {QStringLiteral("view"), view},
                              {QStringLiteral("note"),
                                  QStringLiteral("The rendered preview is attached to this "
                                                 "answer. Compare it with the brief and say "
                                                 "what to change.")},
                          }),
        png};
}

ToolAnswer loadImage(const QJsonObject &arguments, const AgentHost &host)
{
    const QString root = projectRoot(arguments, host);
    // The path goes through inside with the project root before the disk is asked about the file,
    // and the result is the path reported back.
    const QString file = inside(root, string(arguments, QStringLiteral("path")));
    const QFileInfo info(file);
    // A folder also counts as existing, so it needs its own test before loading.
    if (!info.exists() || info.isDir())
        throw ModelError::refused(
            info.fileName() + QStringLiteral(" is not there. Call list_files."));
    const ImageFile::Loaded loaded = ImageFile::load(file);
    const QSize size = sentSize(loaded.image);
    // Base64 spends 4 characters on 3 bytes, so 4,000,000 characters are reported as "3.00".
    // Padding is counted, which adds at most 2 bytes.
    const double megabytes = double(loaded.image.base64.size()) * 3 / 4 / 1'000'000;
    return ToolAnswer {json(QJsonObject {
                           {QStringLiteral("path"), file},
                           {QStringLiteral("width"), size.width()},
                           {QStringLiteral("height"), size.height()},
                           {QStringLiteral("sent_megabytes"), QString::number(megabytes, 'f', 2)},
                           {QStringLiteral("note"),
                               QStringLiteral("The picture is attached to this answer. Look at "
                                              "it; do not guess.")},
                       }),
        loaded.image};
}

QCoro::Task<QString> screenshotTool(
    QJsonObject arguments, AgentHost *host, ModelService, ToolCaller)
{
    QCoro::Task<Screenshot> rendering = screenshot(std::move(arguments), host);
    const Screenshot shot = co_await std::move(rendering);
    // The rendering is finished by now; only its text goes back and the image bytes are dropped.
    co_return shot.text;
}

QCoro::Task<QString> readImage(QJsonObject arguments, AgentHost *host, ModelService, ToolCaller)
{
    // The file is loaded and encoded in full even though only the text is returned, so a picture
    // that cannot be loaded fails here too.
    co_return loadImage(arguments, *host).text;
}

} // namespace AgentTools
