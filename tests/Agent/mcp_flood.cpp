// The flood of unfinished connections (McpFlood) in a process of its own, for the MCP server's
// tests: `mcp_flood PORT COUNT line|drip` writes one byte on its standard output once COUNT
// connections are up, keeps them up until its standard input closes, then prints how many the
// server closed on its standard error.

#include "McpFlood.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

bool number(const char *text, int &value)
{
    const char *end = text + std::strlen(text);
    const auto [stop, failure] = std::from_chars(text, end, value);
    return failure == std::errc() && stop == end;
}

} // namespace

int main(int argc, char **argv)
{
    int port = 0;
    int count = 0;
    if (argc != 4 || !number(argv[1], port) || !number(argv[2], count) || port <= 0 || port > 65535
        || count <= 0)
        return 2;
    const McpFlood::Kind kind
        = std::strcmp(argv[3], "drip") == 0 ? McpFlood::Kind::drip : McpFlood::Kind::requestLine;
    const McpFlood::Tally tally
        = McpFlood::run(std::uint16_t(port), count, kind, STDIN_FILENO, STDOUT_FILENO);
    std::fprintf(stderr, "closed %ld\n", tally.closed);
    return 0;
}
