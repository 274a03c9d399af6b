#pragma once

#include "WexaCore/Agent/AgentMessage.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

// The chat's threads in memory, one per script keyed by the script's path ("" while no script is
// open), and their chat files in the scripts' projects. A thread is read from its file the first
// time it is asked for; its file is written by save() and by a move that merges two
// conversations, moved by a move and deleted by clear(). A failed write keeps the thread in
// memory for the next save.
//
// Main thread only. Streamed text is appended in place and announced piece by piece
// (textAppended), so a long answer costs linear time: a view that keeps a copy of a thread
// while it streams makes every piece copy the message, so views read thread() when told.
class ChatThreads : public QObject
{
    Q_OBJECT

public:
    explicit ChatThreads(QObject *parent = nullptr);

    const QHash<QString, QList<AgentMessage>> &all() const { return m_threads; }
    bool has(const QString &path) const { return m_threads.contains(path); }
    // The thread of a script, oldest message first; empty when it has none.
    const QList<AgentMessage> &thread(const QString &path) const;
    // Every message in memory, of every thread.
    QList<AgentMessage> messages() const;

    // Reads the script's saved chat the first time it is asked for; a thread already in memory,
    // also an emptied one, is never read again.
    void load(const QString &path);
    // Writes the thread to its chat file; an empty or missing thread writes nothing, and a
    // failure is dropped (the thread stays in memory).
    void save(const QString &path);
    // Replaces the thread; it counts as changed now.
    void set(const QString &path, QList<AgentMessage> messages);
    // Empties the thread and deletes its chat file.
    void clear(const QString &path);
    // The script got a new path: its thread and its chat file follow. When the new path already
    // has a conversation, the two are kept as one, the older conversation first.
    void move(const QString &from, const QString &to);

    // --- What a running turn writes into its thread
    // Adds the message at the end and gives its index.
    qsizetype append(const QString &path, AgentMessage message);
    // Appends streamed text to the message at `index`, announced as the piece alone.
    void appendText(const QString &path, qsizetype index, const QString &piece);
    void appendCall(const QString &path, qsizetype index, const AgentToolCall &call);
    // Stores the result of the call with this id, looked for from the newest message back.
    void storeResult(const QString &path, const QString &id, const QString &text, bool ok);

Q_SIGNALS:
    // The messages of a thread changed other than by streamed text: one added, a call's result
    // stored, the thread replaced, emptied or moved.
    void threadChanged(const QString &path);
    // A piece of streamed text was appended to the message at `index` of the thread.
    void textAppended(const QString &path, qsizetype index, const QString &piece);

private:
    QHash<QString, QList<AgentMessage>> m_threads;
    // When each thread last changed, to order two conversations that a move brings together.
    QHash<QString, QDateTime> m_changedAt;
};
