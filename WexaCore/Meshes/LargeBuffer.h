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

// `size` bytes, left unwritten, for memory that is about to be filled. A large array gets a few
// unused bytes of capacity more, so that the allocation spans whole huge pages (the kernel places
// such a mapping on a huge page) and its ends are backed by huge pages too.
QByteArray bytes(qsizetype size);

// An empty list with room for at least `count` values, laid out like bytes().
std::vector<float> floats(size_t count);

} // namespace LargeBuffer
