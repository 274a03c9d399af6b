/*
 * Keeps one random token in a file and compares tokens. Loading falls back to making a new one,
 * which replaces the stored file if it can be written.
 */
#include "WexaCore/Agent/McpToken.h"

#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/Error.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <array>

QString McpToken::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Tolvan/mcp-token");
}

QString McpToken::load()
{
    QFile file(path());
    if (file.open(QIODevice::ReadOnly)) {
        const QString stored = QString::fromUtf8(file.readAll()).trimmed();
        // A missing, unreadable or too short file falls through to a new token.
        if (stored.size() >= shortest)
            return stored;
    }
    return make();
}

QString McpToken::make()
{
    // 32 bytes are filled as 8 words of 4 bytes, so randomBytes must stay a multiple of 4.
    std::array<quint32, randomBytes / 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), randomBytes);
    const QString token = QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    try {
        AtomicFile::write(path(), token.toUtf8(), AtomicFile::Access::ownerOnly);
    } catch (const TolvanError &) {
        // Used unstored this time; the next start makes a new one.
    }
    return token;
}

bool McpToken::constantTimeEqual(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // Differing bits are gathered without leaving the loop: "a" against "b" sets 3, and no later
    // byte can clear it.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}
