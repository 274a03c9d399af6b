#pragma once

#include "WexaCore/Scripts/ParamValue.h"
#include "WexaCore/Support/Error.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

struct Parameter;
struct ScriptSchema;

// The parameter-set file OpenSCAD's customizer keeps beside a script, "<base>.json":
// {"parameterSets": {"set name": {"param": "value text", …}, …}, "fileFormatVersion": "1"}.
// Values are held as the texts the file gives and converted to typed values per parameter.
struct ParameterSets
{
    // Set name to parameter name to value text: every set that is an object, with every member
    // that has a text form.
    QMap<QString, QMap<QString, QString>> sets;

    // The file's top level is not a JSON object.
    class Failure : public TolvanError
    {
    public:
        static Failure unreadable(const QString &fileName);
        const QString &fileName() const { return m_fileName; }

    private:
        Failure(QString fileName, QString message);
        QString m_fileName;
    };

    struct Converted
    {
        ParamValues values;
        // Names that did not convert or that no parameter bears, ascending.
        QStringList skipped;
    };

    // Larger files are refused on reading rather than loaded into memory.
    static constexpr qint64 readCap = 16 * 1024 * 1024;

    static const ParameterSets &empty();
    bool isEmpty() const { return sets.isEmpty(); }
    // In file-browser order: case-insensitive, digit runs by value ("Set 2" before "Set 10").
    QStringList names() const;

    // main.scad gives main.json in the same folder.
    static QString url(const QString &scriptPath);

    // A missing file gives no sets. Throws FileError when the file cannot be read (not a
    // regular file, too large, unreadable) and Failure when it is not a JSON object.
    static ParameterSets read(const QString &path);
    // The top-level object of the file, nothing when there is no file; throws as read().
    static std::optional<QJsonObject> topLevel(const QString &path);

    // The set's values for the schema's parameters; what does not convert is skipped.
    Converted values(const QString &setName, const ScriptSchema &schema) const;

    // A member's text: strings as they are, switches as true/false, numbers and arrays of
    // numbers in number text ([10,20.5]); nothing for other JSON.
    static std::optional<QString> text(const QJsonValue &json);
    // A value's text as the file keeps it.
    static QString text(const ParamValue &value);
    // A text read for one parameter, or nothing when it does not read or does not fit.
    static std::optional<ParamValue> value(const QString &text, const Parameter &parameter);
    // "[1, 2, 3]", "1, 2, 3" or "5" as a vector; nothing for an empty list or a non-number.
    static std::optional<ParamValue> vector(const QString &text);

    friend bool operator==(const ParameterSets &, const ParameterSets &) = default;
};
