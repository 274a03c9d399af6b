#include "WexaCore/Scripts/StoredValue.h"

#include "WexaCore/Support/BlobStore.h"
#include "WexaCore/Support/Json.h"

#include <QDir>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>

#include <cmath>
#include <utility>

namespace {

const QString storedKey = QStringLiteral("stored");
// The names of the kinds, as the history's tagged form names them.
const QString kindNames[] = {QStringLiteral("number"), QStringLiteral("bool"),
    QStringLiteral("string"), QStringLiteral("vector")};

// Where a long value's list or text lives in memory, and how much of it there is. Two values
// with one address hold the same numbers or text: the list and the text are shared, never
// changed in place while another copy holds them, and the table below holds a copy.
struct Identity
{
    const void *data = nullptr;
    qsizetype size = 0;
    ParamValue::Case kind = ParamValue::Case::vector;

    bool operator==(const Identity &) const = default;
};

std::optional<Identity> identityOf(const ParamValue &value)
{
    if (const std::optional<QList<double>> list = value.asVector())
        return Identity {list->constData(), list->size(), ParamValue::Case::vector};
    if (const std::optional<QString> text = value.asString())
        return Identity {text->constData(), text->size(), ParamValue::Case::string};
    return std::nullopt;
}

// A long value's reference and the bytes of its file, which may be empty when not at hand.
struct Content
{
    StoredValue reference;
    QByteArray bytes;
};

// The long values this process kept, read back or asked about lately, with their references
// and, for those it encoded, the bytes of their files: so the values the window holds are
// encoded and hashed once, a value kept is read back without its file, and the builds of one
// list share one list in memory. The most recent first, up to a weight.
class KnownValues
{
public:
    static KnownValues &instance()
    {
        static KnownValues known;
        return known;
    }

    std::optional<Content> contentOf(const ParamValue &value)
    {
        const std::optional<Identity> identity = identityOf(value);
        if (!identity)
            return std::nullopt;
        const QMutexLocker lock(&m_mutex);
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).identity == *identity) {
                m_entries.move(i, 0);
                return Content {m_entries.first().reference, m_entries.first().bytes};
            }
        }
        return std::nullopt;
    }

    std::optional<ParamValue> valueOf(const QString &hash)
    {
        const QMutexLocker lock(&m_mutex);
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).reference.hash == hash) {
                m_entries.move(i, 0);
                return m_entries.first().value;
            }
        }
        return std::nullopt;
    }

    void remember(
        const ParamValue &value, const StoredValue &reference, const QByteArray &bytes = {})
    {
        const std::optional<Identity> identity = identityOf(value);
        if (!identity)
            return;
        const qint64 weight = qint64(identity->size)
                * (identity->kind == ParamValue::Case::vector ? qint64(sizeof(double)) : 2)
            + bytes.size();
        const QMutexLocker lock(&m_mutex);
        for (const Entry &entry : std::as_const(m_entries)) {
            if (entry.identity == *identity)
                return;
        }
        m_entries.prepend(Entry {value, *identity, reference, bytes, weight});
        m_weight += weight;
        // The newest stays whatever it weighs: whoever handed it in holds it too.
        while (m_entries.size() > 1 && (m_weight > maxWeight || m_entries.size() > maxEntries)) {
            m_weight -= m_entries.last().weight;
            m_entries.removeLast();
        }
    }

    void forget()
    {
        const QMutexLocker lock(&m_mutex);
        m_entries.clear();
        m_weight = 0;
    }

private:
    static constexpr qint64 maxWeight = 128 * 1024 * 1024;
    static constexpr qsizetype maxEntries = 256;

    struct Entry
    {
        ParamValue value;
        Identity identity;
        StoredValue reference;
        QByteArray bytes;
        qint64 weight = 0;
    };

    QMutex m_mutex;
    QList<Entry> m_entries;
    qint64 m_weight = 0;
};

[[noreturn]] void refuseTooLong(qint64 bytes)
{
    throw StoredValue::Refused(StoredValue::Refused::Reason::tooLong, bytes,
        QStringLiteral("It comes to at least %1 bytes, past the %2-byte limit of a value kept in a "
                       "file of its own.")
            .arg(bytes)
            .arg(StoredValue::maxBytes));
}

[[noreturn]] void refuseNotFinite()
{
    throw StoredValue::Refused(StoredValue::Refused::Reason::notFinite, 0,
        QStringLiteral("It holds a number that is not finite."));
}

QByteArray listBytes(const QList<double> &numbers)
{
    const qint64 size = qint64(sizeof(double)) * numbers.size();
    if (size > StoredValue::maxBytes)
        refuseTooLong(size);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    char *at = bytes.data();
    for (const double number : numbers) {
        if (!std::isfinite(number))
            refuseNotFinite();
        // Both zeros are one value, so they are one file.
        qToLittleEndian(number == 0 ? 0.0 : number, at);
        at += sizeof(double);
    }
    return bytes;
}

QByteArray textBytes(const QString &text)
{
    if (text.size() > StoredValue::maxBytes)
        refuseTooLong(text.size());
    const QByteArray bytes = Json::compact(QJsonValue(text));
    if (bytes.size() > StoredValue::maxBytes)
        refuseTooLong(bytes.size());
    return bytes;
}

// The numbers of a list's file.
std::optional<QList<double>> listFrom(const QByteArray &bytes)
{
    if (bytes.size() % qsizetype(sizeof(double)) != 0)
        return std::nullopt;
    QList<double> numbers(bytes.size() / qsizetype(sizeof(double)));
    const char *at = bytes.constData();
    for (double &number : numbers) {
        number = qFromLittleEndian<double>(at);
        if (!std::isfinite(number))
            return std::nullopt;
        at += sizeof(double);
    }
    return numbers;
}

std::optional<ParamValue> decode(const QByteArray &bytes, ParamValue::Case kind)
{
    if (kind == ParamValue::Case::vector) {
        std::optional<QList<double>> numbers = listFrom(bytes);
        if (!numbers)
            return std::nullopt;
        return ParamValue::vector(std::move(*numbers));
    }
    // QJsonDocument holds only objects and arrays: the value is read as an array's one element.
    const QJsonDocument document = QJsonDocument::fromJson('[' + bytes + ']');
    if (!document.isArray() || document.array().size() != 1)
        return std::nullopt;
    std::optional<ParamValue> value = ParamValue::jsonValue(document.array().at(0));
    if (!value || value->kind() != kind)
        return std::nullopt;
    return value;
}

qint64 countOf(const ParamValue &value)
{
    if (const std::optional<QList<double>> numbers = value.asVector())
        return numbers->size();
    if (const std::optional<QString> text = value.asString())
        return text->size();
    return 1;
}

Content contentOf(const ParamValue &value)
{
    Content content;
    if (const std::optional<QList<double>> numbers = value.asVector()) {
        content.reference.kind = ParamValue::Case::vector;
        content.reference.count = numbers->size();
        content.bytes = listBytes(*numbers);
    } else if (const std::optional<QString> text = value.asString()) {
        const QString normal = text->normalized(QString::NormalizationForm_C);
        content.reference.kind = ParamValue::Case::string;
        content.reference.count = normal.size();
        content.bytes = textBytes(normal);
    } else {
        // A number or a switch is never long; kept all the same if asked.
        const std::optional<QJsonValue> json = value.plainJson();
        if (!json)
            refuseNotFinite();
        content.reference.kind = value.kind();
        content.reference.count = 1;
        content.bytes = Json::compact(*json);
    }
    content.reference.hash = BlobStore::hashOf(content.bytes);
    content.reference.bytes = content.bytes.size();
    return content;
}

} // namespace

StoredValue::Refused::Refused(Reason reason, qint64 bytes, QString message)
    : TolvanError(std::move(message))
    , m_reason(reason)
    , m_bytes(bytes)
{ }

bool StoredValue::isLong(const ParamValue &value)
{
    switch (value.kind()) {
    case ParamValue::Case::vector:
        return value.asVector()->size() > longNumbers;
    case ParamValue::Case::string:
        return value.asString()->size() > longText;
    case ParamValue::Case::number:
    case ParamValue::Case::boolean:
        return false;
    }
    return false;
}

qint64 StoredValue::leastBytes(const ParamValue &value)
{
    if (value.kind() == ParamValue::Case::vector)
        return qint64(sizeof(double)) * value.asVector()->size();
    if (value.kind() == ParamValue::Case::string)
        return qint64(value.asString()->size()) + 2;
    return 1;
}

StoredValue StoredValue::of(const ParamValue &value)
{
    KnownValues &known = KnownValues::instance();
    if (std::optional<Content> content = known.contentOf(value))
        return content->reference;
    // The bytes are kept for a while: a value asked about is often kept next.
    const Content content = contentOf(value);
    known.remember(value, content.reference, content.bytes);
    return content.reference;
}

StoredValue StoredValue::keep(const ParamValue &value, const BlobStore &store)
{
    KnownValues &known = KnownValues::instance();
    if (std::optional<Content> content = known.contentOf(value)) {
        // Known and kept at its size: only made new again. A damaged file of that size is told
        // when it is read.
        if (store.renew(content->reference.hash, content->reference.bytes))
            return content->reference;
        if (!content->bytes.isEmpty()) {
            store.put(content->reference.hash, content->bytes);
            return content->reference;
        }
    }
    const Content content = contentOf(value);
    store.put(content.reference.hash, content.bytes);
    known.remember(value, content.reference, content.bytes);
    return content.reference;
}

bool StoredValue::holds(const ParamValue &value) const
{
    if (value.kind() != kind)
        return false;
    if (kind == ParamValue::Case::vector && value.asVector()->size() != count)
        return false;
    try {
        return of(value).hash == hash;
    } catch (const Refused &) {
        return false;
    }
}

std::optional<ParamValue> StoredValue::load(const BlobStore &store, QString *problem) const
{
    if (std::optional<ParamValue> known = KnownValues::instance().valueOf(hash))
        return known;
    const BlobStore::Read read = store.read(hash, maxBytes);
    if (!read.ok()) {
        if (problem)
            *problem = read.problem;
        return std::nullopt;
    }
    std::optional<ParamValue> value = decode(read.bytes, kind);
    if (!value || countOf(*value) != count) {
        if (problem)
            *problem = QStringLiteral("The file “%1” that keeps it does not hold %2.")
                           .arg(QDir::toNativeSeparators(store.path(hash)), display());
        return std::nullopt;
    }
    KnownValues::instance().remember(*value, *this);
    return value;
}

void StoredValue::forgetKnownValues()
{
    KnownValues::instance().forget();
}

std::optional<ParamValue> StoredValue::known() const
{
    return KnownValues::instance().valueOf(hash);
}

QString StoredValue::display() const
{
    switch (kind) {
    case ParamValue::Case::vector:
        return QStringLiteral("a list of %1 numbers").arg(count);
    case ParamValue::Case::string:
        return QStringLiteral("a text of %1 characters").arg(count);
    case ParamValue::Case::number:
        return QStringLiteral("a number");
    case ParamValue::Case::boolean:
        return QStringLiteral("a switch");
    }
    return {};
}

QJsonObject StoredValue::toJson() const
{
    return {{storedKey,
        QJsonObject {
            {QStringLiteral("blake2b"), hash},
            {QStringLiteral("kind"), kindNames[int(kind)]},
            {QStringLiteral("count"), count},
            {QStringLiteral("bytes"), bytes},
        }}};
}

std::optional<StoredValue> StoredValue::fromJson(const QJsonValue &json)
{
    const QJsonObject outer = json.toObject();
    if (!json.isObject() || outer.size() != 1 || !outer.value(storedKey).isObject())
        return std::nullopt;
    const QJsonObject inner = outer.value(storedKey).toObject();
    const QString hash = inner.value(QStringLiteral("blake2b")).toString();
    const QString kindName = inner.value(QStringLiteral("kind")).toString();
    const std::optional<qint64> count = Json::integer(inner.value(QStringLiteral("count")));
    const std::optional<qint64> bytes = Json::integer(inner.value(QStringLiteral("bytes")));
    int kind = -1;
    for (int i = 0; i < 4; ++i) {
        if (kindName == kindNames[i])
            kind = i;
    }
    if (!BlobStore::isHash(hash) || kind < 0 || !count || *count < 0 || !bytes || *bytes < 0
        || *bytes > maxBytes)
        return std::nullopt;
    StoredValue value;
    value.hash = hash;
    value.kind = ParamValue::Case(kind);
    value.count = *count;
    value.bytes = *bytes;
    return value;
}

size_t qHash(const StoredValue &value, size_t seed) noexcept
{
    return qHashMulti(seed, value.hash, int(value.kind), value.count, value.bytes);
}

QDebug operator<<(QDebug debug, const StoredValue &value)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "StoredValue(" << value.display() << ", " << value.hash.left(12) << ')';
    return debug;
}
