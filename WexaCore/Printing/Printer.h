#pragma once

#include <QDebug>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A 3D printer the user prints on: its name and the size of its build volume. A plain value,
// safe to copy between threads.
struct Printer
{
    QUuid id;
    // What the user sees; the catalogue merge and the profile lookup match on it exactly.
    QString name;
    // Width, depth and height in millimetres; 0 on an axis means that axis has no known size.
    // Exactly three values after construction or reading; an element changed in place is held
    // as it is until the list is read again.
    QList<double> bed {0, 0, 0};
    // The slicer that receives this printer's builds; empty for the default slicer.
    QString slicer;
    // A symbol name; "printer" unless the user's data says otherwise.
    QString icon;

    static inline const QString defaultIcon = QStringLiteral("printer");

    Printer() = default;
    // The bed goes through three().
    Printer(QUuid id, QString name, const QList<double> &bed, QString slicer = {},
        QString icon = defaultIcon);

    // Exactly three values: each of the first three that is finite and above zero, else 0.
    static QList<double> three(const QList<double> &bed);

    // The built-in catalogue, made once on first use (thread-safe) with a new random id each.
    static const QList<Printer> &seeds();

    // All five keys, the id as upper-case UUID text.
    QJsonObject toJson() const;
    // "id", "name" and "bed" are needed; a missing or null "slicer" reads as empty, a missing or
    // null "icon" as "printer". Nothing for a missing key, a value of the wrong type (a bed
    // element that is not a number included) or an id that is not UUID text.
    static std::optional<Printer> fromJson(const QJsonValue &json);

    friend bool operator==(const Printer &, const Printer &) = default;
};

size_t qHash(const Printer &printer, size_t seed = 0);
QDebug operator<<(QDebug debug, const Printer &printer);
