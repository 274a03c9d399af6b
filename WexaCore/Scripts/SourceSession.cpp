#include "WexaCore/Scripts/SourceSession.h"

#include "WexaCore/Scripts/DiskChange.h"

#include <QDebug>

#include <algorithm>

SourceSession::SourceSession(SourceBuffer buffer)
    : buffer(std::move(buffer))
{ }

void SourceSession::edit(const QString &text)
{
    buffer.text = text;
    stagedByAgent = false;
}

void SourceSession::edit(qsizetype position, qsizetype removed, QStringView inserted)
{
    QString &text = buffer.text;
    const qsizetype from = std::clamp(position, qsizetype(0), text.size());
    text.replace(from, std::clamp(removed, qsizetype(0), text.size() - from), inserted.data(),
        inserted.size());
    stagedByAgent = false;
}

void SourceSession::save(qint64 limit)
{
    buffer.save(limit);
    stagedByAgent = false;
}

void SourceSession::revert()
{
    buffer.revert();
    stagedByAgent = false;
}

bool SourceSession::stage(const QString &text)
{
    if (buffer.isDirty() && !stagedByAgent)
        return false;
    buffer.text = text;
    stagedByAgent = true;
    return true;
}

SourceSession::Remote SourceSession::remote(const QString &diskText)
{
    if (conflict)
        return {*conflict};
    DiskChange change = buffer.changed(diskText);
    if (std::holds_alternative<DiskChange::Unchanged>(change.value))
        return {Remote::Unchanged {}};
    if (const auto *adopt = std::get_if<DiskChange::Adopt>(&change.value)) {
        buffer = SourceBuffer(buffer.path, adopt->text);
        stagedByAgent = false;
        return {Remote::Adopted {}};
    }
    conflict = std::get<SourceConflict>(std::move(change.value));
    return {*conflict};
}

void SourceSession::resolve(SourceAnswer answer)
{
    if (!conflict)
        return;
    if (answer == SourceAnswer::takeTheirs)
        buffer.take(conflict->theirs, conflict->diskLineEnding);
    else
        buffer.keepMine(conflict->theirs, conflict->diskLineEnding);
    conflict.reset();
    stagedByAgent = false;
}

QDebug operator<<(QDebug debug, const SourceSession::Remote &remote)
{
    QDebugStateSaver saver(debug);
    debug.nospace();
    if (const auto *conflict = std::get_if<SourceConflict>(&remote.value))
        debug << "Remote::Conflict(" << *conflict << ')';
    else if (std::holds_alternative<SourceSession::Remote::Adopted>(remote.value))
        debug << "Remote::Adopted";
    else
        debug << "Remote::Unchanged";
    return debug;
}
