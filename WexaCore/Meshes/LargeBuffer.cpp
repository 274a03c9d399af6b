#include "WexaCore/Meshes/LargeBuffer.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

// Linux 6.1 has it; C library headers of that time may not name it yet. An older kernel refuses
// it, which only leaves small pages.
#if defined(__linux__) && !defined(MADV_COLLAPSE)
#define MADV_COLLAPSE 25
#endif

namespace {

constexpr uintptr_t hugePage = uintptr_t(2) << 20;
// At most what the allocator and the array put in front of the data: left free below the end of
// the last huge page, so that the allocation as a whole ends there.
constexpr size_t headerRoom = 1024;
// Smaller buffers keep their size: rounding one up would keep most of a huge page resident unused
// beside little data.
constexpr size_t roundedFrom = 8 * hugePage;

size_t capacityFor(size_t bytes)
{
    if (bytes < roundedFrom)
        return bytes;
    return (bytes + headerRoom + hugePage - 1) / hugePage * hugePage - headerRoom;
}

// Asks for huge pages for a new allocation of `capacity` bytes at `data`, of which nothing but the
// headers in front has been written yet.
void advise(void *data, size_t capacity)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = start & ~(hugePage - 1);
    // An allocation of whole huge pages begins on one, right in front of the data; anything else
    // (a small buffer, or one an allocator placed among others) can have only its inner huge pages.
    if (capacity < roundedFrom || start - first >= headerRoom) {
        LargeBuffer::adviseHugePages(data, capacity);
        return;
    }
    const uintptr_t end = (start + capacity + hugePage - 1) & ~(hugePage - 1);
    madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
    // The headers were written before the advice, into a small page, and a huge page that holds a
    // small one is filled with small ones on later faults. Collapsed now, it is one huge page.
    madvise(reinterpret_cast<void *>(first), hugePage, MADV_COLLAPSE);
#else
    (void)data;
    (void)capacity;
#endif
}

} // namespace

namespace LargeBuffer {

void adviseHugePages(void *begin, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto start = reinterpret_cast<uintptr_t>(begin);
    const uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
    const uintptr_t last = (start + bytes) & ~(hugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

QByteArray bytes(qsizetype size)
{
    QByteArray array;
    array.reserve(qsizetype(capacityFor(size_t(size))));
    advise(array.data(), size_t(array.capacity()));
    // Writes only the terminating zero, after the advice.
    array.resize(size);
    return array;
}

std::vector<float> floats(size_t count)
{
    std::vector<float> list;
    list.reserve(capacityFor(count * sizeof(float)) / sizeof(float));
    advise(list.data(), list.capacity() * sizeof(float));
    return list;
}

} // namespace LargeBuffer
