#pragma once

#include "App/Studio/BatchProgress.h"
#include "App/Studio/StudioStatus.h"

#include <QDebug>
#include <QString>

#include <optional>

// What the status pill shows for the window's build state: a symbol in a tone, or a spinner
// while a script opens or builds, a short text beside it, and the help text.
struct StatusLook
{
    enum class Tone { inherited, success, warning, danger };

    // Empty while the spinner turns.
    QString symbol;
    Tone tone = Tone::inherited;
    QString text;
    QString toolTip;

    bool spins() const { return symbol.isEmpty(); }

    // `plateProgress` is the text of a plate rebuild under way; `duration` the seconds the
    // build on the stage took, none when no build is shown; `batch` the progress of the batch
    // that runs, none when none runs.
    static StatusLook of(const StudioStatus &status, const std::optional<QString> &plateProgress,
        std::optional<double> duration, const std::optional<BatchProgress> &batch = std::nullopt);
    // Seconds with one decimal and a point, whatever the locale: "0.4 s".
    static QString seconds(double value);

    friend bool operator==(const StatusLook &, const StatusLook &) = default;
};

QDebug operator<<(QDebug debug, const StatusLook &look);
