#pragma once

#include <QString>

#include <functional>

// Copies a file or a folder with everything in it, without following symbolic links: a link is
// copied as a link with the same target text, a folder's contents (hidden items included) are
// copied one by one, and FIFOs, sockets and devices are skipped, so a copy never blocks on a
// pipe and never pulls in what lies outside the tree.
namespace TreeCopy {

// Throws FileError with a sentence naming the item that could not be copied. The target must
// not exist. An item inside a copied folder for whose path `skip` answers true is left out.
void copy(const QString &from, const QString &to,
    const std::function<bool(const QString &path)> &skip = {});

} // namespace TreeCopy
