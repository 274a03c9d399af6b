#pragma once

#include <QList>
#include <QString>

#include <optional>

// What a measuring click snapped to.
enum class PickKind { point, edge, face };

namespace PickKinds {

// Every case in order.
QList<PickKind> all();
// "point", "edge" or "face": the text value, which is also the label shown.
QString text(PickKind kind);
std::optional<PickKind> fromText(const QString &text);

} // namespace PickKinds
