#pragma once

#include <QString>

class UserDefaults;

// Carries the build history and the settings left under the product's earlier name over to the
// current one, once, before anything reads them. The earlier support folder lies beside ours in
// the data folder (~/.local/share/WexaStudio), and the earlier settings are a domain file of
// the settings store under the earlier identifier.
namespace Rename {

inline const QString oldFolder = QStringLiteral("WexaStudio");
inline const QString oldDomain = QStringLiteral("com.velkaro.WexaStudio");
// Set to the earlier domain's name once its settings were copied.
inline const QString markerKey = QStringLiteral("renamedFrom");

// ~/.local/share, where both support folders lie.
QString supportBase();

// Moves base/from to base/to in one step when the first exists and the second does not; an
// existing new folder is never merged or replaced, also when it appears at the last moment.
// A failed move is left for the next start. Never fails.
void moveSupportFolder(const QString &base, const QString &from, const QString &to);

// Copies every setting of the earlier domain (a file beside the store's own) whose key the
// store does not hold, then marks the store, so this happens once. Never fails: a setting that
// cannot be written is left for the next start, which then tries again.
void copyDefaults(const QString &fromDomain, UserDefaults &into);

} // namespace Rename
