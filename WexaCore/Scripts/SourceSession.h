#pragma once

#include "WexaCore/Scripts/SourceAnswer.h"
#include "WexaCore/Scripts/SourceBuffer.h"
#include "WexaCore/Scripts/SourceConflict.h"

#include <optional>
#include <variant>

// The editing state of the open script: its buffer, a disk-change conflict not yet answered,
// and whether the unsaved text was written by the agent rather than typed by the user.
struct SourceSession
{
    // What a change on disk did to the session.
    struct Remote
    {
        struct Unchanged
        {
            bool operator==(const Unchanged &) const = default;
        };
        struct Adopted
        {
            bool operator==(const Adopted &) const = default;
        };

        std::variant<SourceConflict, Unchanged, Adopted> value;

        bool operator==(const Remote &) const = default;
    };

    SourceBuffer buffer;
    std::optional<SourceConflict> conflict;
    bool stagedByAgent = false;

    explicit SourceSession(SourceBuffer buffer);

    bool isDirty() const { return buffer.isDirty(); }

    // The user's new text.
    void edit(const QString &text);
    // The user's change of the `removed` characters at `position` into `inserted`, made in the
    // text itself: a keystroke in a long script copies none of the rest. Both are clamped to
    // the text.
    void edit(qsizetype position, qsizetype removed, QStringView inserted);
    // Throws SourceBuffer::Failure and then changes nothing.
    void save(qint64 limit);
    void revert();
    // The agent's new text. Refused (false, nothing changes) while the user has unsaved edits
    // of their own; the agent may replace its own staged text until the user saves, reverts or
    // edits.
    [[nodiscard]] bool stage(const QString &text);
    // The file's new disk text. A pending conflict is returned again and the text ignored; a
    // clean buffer takes the text; a dirty one gets a conflict.
    Remote remote(const QString &diskText);
    // Settles the pending conflict; does nothing when none is pending.
    void resolve(SourceAnswer answer);

    bool operator==(const SourceSession &) const = default;
};

QDebug operator<<(QDebug debug, const SourceSession::Remote &remote);
