#include "WexaCore/Meshes/PickKind.h"

QList<PickKind> PickKinds::all()
{
    return {PickKind::point, PickKind::edge, PickKind::face};
}

QString PickKinds::text(PickKind kind)
{
    switch (kind) {
    case PickKind::point:
        return QStringLiteral("point");
    case PickKind::edge:
        return QStringLiteral("edge");
    case PickKind::face:
        break;
    }
    return QStringLiteral("face");
}

std::optional<PickKind> PickKinds::fromText(const QString &text)
{
    for (PickKind kind : all()) {
        if (PickKinds::text(kind) == text)
            return kind;
    }
    return std::nullopt;
}
