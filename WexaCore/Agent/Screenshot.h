#pragma once

#include <QByteArray>
#include <QString>

// A rendered preview for the agent: the tool's answer text and the PNG data the host rendered.
struct Screenshot
{
    QString text;
    QByteArray png;
};
