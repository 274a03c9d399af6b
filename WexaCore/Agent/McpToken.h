#pragma once

#include <QByteArrayView>
#include <QString>

// The bearer token of the local MCP server: the user copies it into an outside agent program,
// which sends it with every request. Kept in "mcp-token" in the application's data folder,
// readable by the owner only from the moment the file exists.
namespace McpToken {

// Random bytes in a new token (43 characters of URL-safe Base64).
inline constexpr int randomBytes = 32;
// The shortest stored token taken.
inline constexpr qsizetype shortest = 32;

// ~/.local/share/Tolvan/mcp-token
QString path();

// The stored token when it is good (at least `shortest` characters once trimmed), else a new one.
QString load();

// Makes, stores and gives a new token. A failure to store it is ignored: the token is still used
// this time, and the next load makes another.
QString make();

// Whether two tokens are equal, in a time that does not depend on where they differ.
bool constantTimeEqual(QByteArrayView a, QByteArrayView b);

} // namespace McpToken
