#pragma once

#include "WexaCore/Providers/Provider.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A model's streamed reply written in the wire shape of a provider, as the real APIs send it:
// the text in the given pieces, then the calls, then the stop. The fake provider server sends
// it, and the real client reads it.
struct ScriptedReply
{
    struct Call
    {
        // Gemini names its calls only sometimes: without an id the client makes one.
        QString id;
        QString name;
        QString arguments;
    };

    QStringList pieces;
    QList<Call> calls;
    // The stop reason as the provider writes it; empty for the normal end of the shape.
    QString stopReason;

    QByteArray sse(Provider provider) const;
};
