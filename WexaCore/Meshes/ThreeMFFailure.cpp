#include "WexaCore/Meshes/ThreeMFFailure.h"

ThreeMFFailure::ThreeMFFailure(Kind kind, QString message)
    : TolvanError(std::move(message))
    , m_kind(kind)
{ }

ThreeMFFailure ThreeMFFailure::noPlates()
{
    return {Kind::noPlates, QStringLiteral("Nothing to put on a plate.")};
}

ThreeMFFailure ThreeMFFailure::vaseUnusable(const QString &reason)
{
    return {Kind::vaseUnusable,
        QStringLiteral("Cannot set up spiral vase printing with this printer profile. %1. "
                       "Export without spiral vase or choose another printer.")
            .arg(reason)};
}
