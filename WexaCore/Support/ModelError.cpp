#include "WexaCore/Support/ModelError.h"

ModelError::ModelError(Case kind, QString payload, QString message)
    : TolvanError(std::move(message))
    , m_case(kind)
    , m_payload(std::move(payload))
{ }

ModelError ModelError::notInLibrary(const QString &path)
{
    return ModelError(Case::notInLibrary, path,
        path
            + QStringLiteral(" is not in the library. Call list first and use one "
                             "of those paths."));
}

ModelError ModelError::gone(const QString &path)
{
    return ModelError(Case::gone, path, path + QStringLiteral(" is no longer on disk."));
}

ModelError ModelError::unreadable(const QString &path, const QString &reason)
{
    return ModelError(Case::unreadable, path,
        QStringLiteral("Cannot read ") + path + QStringLiteral(". ") + reason);
}

ModelError ModelError::refused(const QString &message)
{
    return ModelError(Case::refused, message, message);
}
