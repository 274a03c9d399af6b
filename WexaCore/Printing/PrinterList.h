#pragma once

#include "WexaCore/Printing/Printer.h"

#include <QByteArray>
#include <QList>
#include <QUuid>

#include <optional>

// The user's printers in their order and the current one. A plain value: the window model owns
// one, reads it from the settings at start and stores it after every change.
//
// Invariant kept by the constructor, select(), upsert() and remove(): `current` is the id of one
// of `items`, and it is nullopt only when `items` is empty.
struct PrinterList
{
    QList<Printer> items;
    std::optional<QUuid> current;

    // The version of the catalogue; the settings remember the version last merged.
    static constexpr qint64 seedVersion = 2;

    // The catalogue with its first printer current.
    PrinterList();
    // `items` unchanged; `current` kept when an item has that id, else the first item's id.
    PrinterList(QList<Printer> items, std::optional<QUuid> current);

    // The item whose id is current, else the first item; nothing for an empty list.
    std::optional<Printer> printer() const;

    // Makes the id current when an item has it, else the first item's.
    void select(const std::optional<QUuid> &id);
    // Replaces the first item with the printer's id in place, or appends the printer; an empty
    // list's new printer becomes current.
    void upsert(const Printer &printer);
    // Removes every item with the id; when it was current, the first remaining item becomes
    // current.
    void remove(const QUuid &id);
    // Appends, in catalogue order, each catalogue printer whose name no item bears (exact
    // comparison). Items and the current printer stay.
    void addMissingSeeds();

    // The stored list, normalised by the constructor. Data that is absent, is not JSON, or lacks
    // a required key or holds a value of the wrong type anywhere (in the list or in any one
    // printer) is refused as a whole and gives the catalogue.
    static PrinterList decode(const std::optional<QByteArray> &data);
    // The stored form: {"items": [...], "current": "UUID"} written plain; "current" is left out
    // when there is none. It cannot fail: every bed is written through Printer::three(), so no
    // value JSON cannot hold reaches it.
    QByteArray encoded() const;

    friend bool operator==(const PrinterList &, const PrinterList &) = default;
};

size_t qHash(const PrinterList &list, size_t seed = 0);
QDebug operator<<(QDebug debug, const PrinterList &list);
