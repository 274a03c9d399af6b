#pragma once

#include <QDebug>
#include <QString>

// The window's build state, shown in the status pill and on the stage. Two statuses are equal
// when their cases are, and for `failed` also their messages.
struct StudioStatus
{
    enum class Case { failed, idle, opening, building, done, stale };

    Case value = Case::idle;
    // The sentence of a failure; empty for every other case.
    QString message;

    static StudioStatus failed(QString message) { return {Case::failed, std::move(message)}; }
    static StudioStatus idle() { return {Case::idle, {}}; }
    static StudioStatus opening() { return {Case::opening, {}}; }
    static StudioStatus building() { return {Case::building, {}}; }
    static StudioStatus done() { return {Case::done, {}}; }
    static StudioStatus stale() { return {Case::stale, {}}; }

    bool is(Case c) const { return value == c; }

    friend bool operator==(const StudioStatus &, const StudioStatus &) = default;
};

QDebug operator<<(QDebug debug, const StudioStatus &status);
