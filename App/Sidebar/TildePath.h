#pragma once

#include <QString>

// The short form of a path for people: the home folder itself reads "~", and a path inside it
// "~/" followed by the rest. A path that merely starts with the same letters ("/home/ann2" for the
// home "/home/ann") is not inside it and stays whole.
namespace TildePath {

QString shortened(const QString &path, const QString &home);

} // namespace TildePath
