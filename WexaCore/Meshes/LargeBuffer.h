#pragma once

#include <QByteArray>

#include <cstddef>
#include <vector>

// Large buffers of mesh reading and writing (an inflated model part, a position list of millions
// of triangles, a binary STL) are filled once from start to end. Asking the kernel to back them
// with huge pages spares most of the page faults that otherwise cost as much as the filling
// itself. Only a hint: nothing changes where the system does not offer it.
namespace LargeBuffer {

// Advises the whole huge pages inside the range; its ends, up to a huge page each, keep small
// pages.
void adviseHugePages(void *begin, size_t bytes);

// `size` bytes, left unwritten, for memory that is about to be filled. From 16 MiB on, the array
// gets up to a huge page of capacity more, so that its allocation spans whole huge pages: Linux
// places such a mapping on a huge page boundary, and then the ends of the buffer are backed by
// huge pages too instead of up to 1,024 small ones. The last huge page is resident as a whole.
QByteArray bytes(qsizetype size);

// An empty list with room for at least `count` values, laid out like bytes().
std::vector<float> floats(size_t count);

} // namespace LargeBuffer
