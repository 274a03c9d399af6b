#pragma once

#include "WexaCore/Support/Error.h"

#include <QString>

// A failed OpenSCAD run: what() is one sentence for the status line, log() what OpenSCAD printed
// (empty when it never started).
class BuildError : public TolvanError
{
public:
    BuildError(QString message, QString log)
        : TolvanError(std::move(message))
        , m_log(std::move(log))
    { }

    const QString &log() const { return m_log; }

private:
    QString m_log;
};
