/*
 * Builds the full sentence in the base first, because the member initialiser then moves the
 * description away.
 */
#include "WexaCore/Builds/StartFailure.h"

#include <QFileInfo>

StartFailure::StartFailure(const QString &program, QString description)
    : TolvanError(QStringLiteral("Cannot start ") + QFileInfo(program).fileName()
        + QStringLiteral(": ") + description + QLatin1Char('.'))
    , m_description(std::move(description))
{ }
