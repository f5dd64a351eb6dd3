#include "platform/core/LargePageBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace davu {

namespace {

constexpr std::size_t largePage = 2 * 1024 * 1024;
constexpr std::size_t smallPage = 4096;
// The mapping's length sits ahead of the block; 64 bytes keep the block
// aligned for any pixel format and vector code.
constexpr std::size_t header = 64;

std::size_t roundUp(std::size_t n, std::size_t to)
{
    return (n + to - 1) / to * to;
}

// "never" in the kernel's setting turns the advice into a no-op, and a
// buffer mapped on its own would then only lose the heap's reuse.
bool largePagesOffered()
{
    static const bool offered = [] {
        std::FILE* setting = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
        if (!setting)
            return false;
        char text[128] = {};
        const std::size_t read = std::fread(text, 1, sizeof text - 1, setting);
        std::fclose(setting);
        text[read] = 0;
        return std::strstr(text, "[always]") != nullptr || std::strstr(text, "[madvise]") != nullptr;
    }();
    return offered;
}

} // namespace

void* allocateLargePageBlock(std::size_t bytes)
{
    if (bytes < largePage || bytes > SIZE_MAX / 2 || !largePagesOffered())
        return nullptr;
    std::size_t length = roundUp(header + bytes, smallPage);
    // The tail past the last whole large page is served in small pages;
    // taking a whole large page for it costs memory, so only where that
    // is under an eighth of the block.
    const std::size_t whole = roundUp(length, largePage);
    if ((whole - length) * 8 <= length)
        length = whole;
    void* raw = mmap(nullptr, length + largePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = roundUp(start, largePage);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (const std::size_t after = start + length + largePage - (aligned + length))
        munmap(reinterpret_cast<void*>(aligned + length), after);
    auto* base = reinterpret_cast<char*>(aligned);
    madvise(base, length, MADV_HUGEPAGE);
    // The block is drawn over in full: its pages are handed over in one
    // call rather than one fault each (kernels before 5.14 fault as usual).
    madvise(base, length, MADV_POPULATE_WRITE);
    std::memcpy(base, &length, sizeof length);
    return base + header;
}

void releaseLargePageBlock(void* block)
{
    if (!block)
        return;
    char* base = static_cast<char*>(block) - header;
    std::size_t length = 0;
    std::memcpy(&length, base, sizeof length);
    munmap(base, length);
}

} // namespace davu
