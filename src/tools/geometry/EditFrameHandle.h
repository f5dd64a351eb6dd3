#pragma once

#include <QHashFunctions>
#include <array>

namespace davu {

// The eight resize handles of a frame, in this declaration order; on a
// top-down view nw is the corner of smallest x and y.
enum class EditFrameHandle { nw, n, ne, e, se, s, sw, w };

inline constexpr std::array<EditFrameHandle, 8> allEditFrameHandles{
    EditFrameHandle::nw, EditFrameHandle::n,  EditFrameHandle::ne, EditFrameHandle::e,
    EditFrameHandle::se, EditFrameHandle::s,  EditFrameHandle::sw, EditFrameHandle::w};

inline size_t qHash(EditFrameHandle handle, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(handle), seed);
}

} // namespace davu
