#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

// Where OpenSCAD's releases are announced, and the comparison of version texts.
namespace OpenSCADRelease {

// The hosting service's latest-release description of the OpenSCAD project.
QUrl latestURL();
// The project's downloads page, for the browser.
QUrl downloadURL();
// The OpenSCAD project's home page.
QUrl homeURL();

// The release's "tag_name" (such as "openscad-2021.01"), with a 10 s limit. Throws ReleaseError:
// transport, or cannotParseResponse for a body that is not an object with a text tag.
QCoro::Task<QString> fetchLatest(QUrl url = latestURL());
// The "tag_name" of a release description's body. Throws ReleaseError (cannotParseResponse)
// for a body that is not an object with a text tag.
QString tagName(const QByteArray &body);

// The first "yyyy.m[m][.n…]" in the text as numbers.
std::optional<QList<qint64>> number(const QString &text);
// Whether the first names a later version than the second; false when either has none.
bool isNewer(const QString &candidate, const QString &installed);

} // namespace OpenSCADRelease
