#pragma once

#include "WexaCore/Scripts/ParamValue.h"
#include "WexaCore/Support/Error.h"

#include <QDebug>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

class BlobStore;

// A long parameter value kept in a file of its own by its content (BlobStore), and the reference
// that the small file naming it holds in the value's place: a build's record in the history's
// index, and the values file beside a script. Both write the reference as
//
//     {"stored": {"blake2b": "<64 hex digits>", "kind": "vector", "count": 300000, "bytes": N}}
//
// which no older reader takes for a value: the history's reader refuses the record (and sets the
// index aside before it writes another), the values file's reader leaves the name out. The file
// holds a list as its numbers, eight bytes each (IEEE 754 doubles, little-endian, both zeros
// written as 0), so it is written, hashed and read back at the speed of copying it; and a text
// as its JSON string in UTF-8, in Unicode normalisation form C, so texts equal as values are
// kept as one file.
//
// A value is long when it holds more than 64 numbers or more than 1,024 UTF-16 units of text; a
// small file then stays small whatever the values it names. Values of one content are kept once.
struct StoredValue
{
    // Why a value cannot be kept: a number that is not finite, or a file past maxBytes.
    class Refused : public TolvanError
    {
    public:
        enum class Reason { notFinite, tooLong };
        Refused(Reason reason, qint64 bytes, QString message);
        Reason reason() const { return m_reason; }
        // For tooLong, at least as many bytes as the file would take.
        qint64 bytes() const { return m_bytes; }

    private:
        Reason m_reason;
        qint64 m_bytes;
    };

    // The content's hash (BlobStore::hashOf): the name of the file that keeps it.
    QString hash;
    // vector or string.
    ParamValue::Case kind = ParamValue::Case::vector;
    // The numbers of a list, the UTF-16 units of a text.
    qint64 count = 0;
    // The size of the file.
    qint64 bytes = 0;

    static constexpr qsizetype longNumbers = 64;
    static constexpr qsizetype longText = 1024;
    // The largest file kept for one value: 64 MiB, some eight million numbers.
    static constexpr qint64 maxBytes = 64 * 1024 * 1024;

    // Whether the value is kept in a file of its own rather than in the file that names it.
    static bool isLong(const ParamValue &value);
    // At least as many bytes as the value's file takes, told without encoding it: a list's
    // exactly, a text's as a byte a character.
    static qint64 leastBytes(const ParamValue &value);

    // The reference of a long value and the bytes of its file. Throws Refused. A value read back
    // or kept before in this process is known by its list or text, so it is not encoded again.
    static StoredValue of(const ParamValue &value);
    // Keeps the value in the store and answers its reference; a file already there is not
    // written again. Throws Refused, and FileError when the file cannot be written.
    static StoredValue keep(const ParamValue &value, const BlobStore &store);

    // Whether this is the reference of `value`: the same kind, count and content. Compares by
    // the content's hash; a value asked about before is not hashed again.
    bool holds(const ParamValue &value) const;

    // The value read back from the store: from memory when this process kept or read it
    // lately, else from its file. Nothing, with `problem` set to a sentence naming the file,
    // when the file is missing, unreadable, damaged or not the value the reference describes.
    std::optional<ParamValue> load(const BlobStore &store, QString *problem = nullptr) const;
    // The value when this process kept or read it lately, without reading its file.
    std::optional<ParamValue> known() const;

    // Forgets the long values this process remembers, so the next load() reads its file, as a
    // new process would.
    static void forgetKnownValues();

    // For people, without reading the file: "a list of 300000 numbers", "a text of 5000
    // characters".
    QString display() const;

    // The reference form above.
    QJsonObject toJson() const;
    // Nothing for anything but the reference form.
    static std::optional<StoredValue> fromJson(const QJsonValue &json);

    friend bool operator==(const StoredValue &, const StoredValue &) = default;
};

size_t qHash(const StoredValue &value, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const StoredValue &value);
