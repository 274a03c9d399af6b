/*
 * Specialises QTest::toString for the chat records: four of them share one QDebug helper, while
 * ChatTurn is shown as the compact JSON of its own toJson(). A specialisation must be visible
 * before the first QCOMPARE of its type.
 */
#pragma once

// Failing comparisons of the chat records print the records, through their QDebug form.

#include "WexaCore/Agent/AgentMessage.h"
#include "WexaCore/Agent/AgentUpdate.h"

#include <QDebug>
#include <QJsonDocument>
#include <QTest>

namespace RecordsPrint {

template <typename Record> char *print(const Record &record)
{
    QString text;
    QDebug(&text) << record;
    // QTest releases the result with delete[], so it gets a qstrdup copy that outlives the
    // temporary byte array.
    return qstrdup(text.toUtf8().constData());
}

} // namespace RecordsPrint

namespace QTest {
template <> inline char *toString(const AgentAttachment &value)
{
    return RecordsPrint::print(value);
}
template <> inline char *toString(const AgentToolCall &value)
{
    return RecordsPrint::print(value);
}
template <> inline char *toString(const AgentMessage &value)
{
    return RecordsPrint::print(value);
}
template <> inline char *toString(const AgentUpdate &value)
{
    return RecordsPrint::print(value);
}
template <> inline char *toString(const ChatTurn &value)
{
    return qstrdup(QJsonDocument(value.toJson()).toJson(QJsonDocument::Compact).constData());
}
} // namespace QTest
