#pragma once

#include <cstddef>

// Large buffers of mesh reading (an inflated model part, a position list of millions of
// triangles) are filled once from start to end. Asking the kernel to back them with huge pages
// spares most of the page faults that otherwise cost as much as the filling itself. Only a hint:
// nothing changes where the system does not offer it.
namespace LargeBuffer {

void adviseHugePages(void *begin, size_t bytes);

} // namespace LargeBuffer
