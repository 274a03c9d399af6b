#pragma once

#include "WexaCore/Scripts/SourceBuffer.h"

#include <QString>

// Another program changed the open script on disk while the editor held unsaved edits.
// Texts are held with LF breaks.
struct SourceConflict
{
    QString path;
    // The buffer's saved text when the change was met.
    QString base;
    // The unsaved edits.
    QString mine;
    // The new disk text.
    QString theirs;
    // The line ending found in the new disk text.
    SourceBuffer::LineEnding diskLineEnding = SourceBuffer::LineEnding::lf;

    // One conflict per script file.
    const QString &id() const { return path; }

    // What changed on disk since the last save.
    QString diskDiff() const;
    // What keeping the edits would change in the disk's text.
    QString mineDiff() const;

    bool operator==(const SourceConflict &) const = default;
};

QDebug operator<<(QDebug debug, const SourceConflict &conflict);
