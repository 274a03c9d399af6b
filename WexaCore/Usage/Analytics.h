#pragma once

#include <QString>
#include <QUrl>

// The constants of usage counting. This build ships without an endpoint and without a web site,
// so it is never configured: no event is recorded and nothing is sent.
namespace Analytics {

// The product's web site; empty in this build.
QUrl website();
// Where batches of events are posted (https, path /v1/events); empty in this build.
QUrl endpoint();
// The host name the endpoint must have for counts to flow; empty in this build.
QString usageHost();
// Whether `endpoint` has a host and it is exactly the usage host.
bool configured(const QUrl &endpoint = Analytics::endpoint());
// The application's version text, or "dev" when it has none.
QString version();
// The operating system's name and version, without the code name in brackets.
QString os();

} // namespace Analytics
