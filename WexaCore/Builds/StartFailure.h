#pragma once

#include "WexaCore/Support/Error.h"

#include <QString>

// A child process could not be started: what() is "Cannot start " + the program's file name +
// ": " + the system's description + ".", description() the system's words alone, for callers
// that word the sentence after the program's role.
class StartFailure : public TolvanError
{
public:
    StartFailure(const QString &program, QString description);

    const QString &description() const { return m_description; }

private:
    QString m_description;
};
