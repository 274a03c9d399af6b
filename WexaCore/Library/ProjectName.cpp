/*
 * Checks a typed project name for use as a folder name and proposes a free one. The checks run in
 * order and the first that fails throws its own sentence; the trimmed name comes back, so callers
 * must use the result, not what was typed.
 */
#include "WexaCore/Library/ProjectName.h"

#include "WexaCore/Support/Blanks.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/PerceivedText.h"

#include <QSet>

#include <algorithm>

namespace ProjectName {

// ProjectCopy also uses this to recognise staging folders, so a changed rule changes which
// leftovers its sweep removes.
QString validate(const QString &typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        throw ModelError::refused(QStringLiteral("A project needs a name."));
    // A NUL would end the name where the system reads it, and other controls make a folder no
    // one can type.
    if (std::any_of(name.cbegin(), name.cend(),
            [](QChar c) { return c.category() == QChar::Other_Control; }))
        throw ModelError::refused(QStringLiteral("A project name cannot hold control characters, "
                                                 "such as a tab, a line break or NUL. Type it "
                                                 "without them."));
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(':')))
        throw ModelError::refused(
            QStringLiteral("\"%1\" cannot be a folder name. Use letters, digits, spaces, dashes.")
                .arg(name));
    // Tested before the general rule on leading dots, which would otherwise answer for these two
    // with advice that does not fit.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        throw ModelError::refused(QStringLiteral("\"%1\" cannot be a folder name.").arg(name));
    if (name.startsWith(QLatin1Char('.')))
        throw ModelError::refused(QStringLiteral(
            "A name that starts with a dot is hidden in the file manager. Drop the dot."));
    if (PerceivedText::length(name) > limit)
        throw ModelError::refused(
            QStringLiteral("That name is over %1 characters. Shorten it.").arg(limit));
    return name;
}

QString suggestion(const QStringList &existing, const QString &base)
{
    // Lower-cased and trimmed, so "box " blocks "Box".
    QSet<QString> taken;
    for (const QString &name : existing)
        taken.insert(Blanks::trimmed(name).toString().toLower());
    const QString lower = base.toLower();
    if (!taken.contains(lower))
        return base;
    // Ends because the set is finite: with "box" and "Box 2" taken, base "Box" gives "Box 3".
    for (int n = 2;; ++n) {
        const QString number = QString::number(n);
        if (!taken.contains(lower + QLatin1Char(' ') + number))
            return base + QLatin1Char(' ') + number;
    }
}

} // namespace ProjectName
