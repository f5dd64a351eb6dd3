#pragma once
// How the editor shows pages. Raw values are stored in the settings.
#include <optional>

namespace davu {

enum class EditorDisplayDirection { vertical = 0, horizontal = 1, book = 2 };
enum class EditorPageTheme { light = 0, sepia = 1, dark = 2 };
enum class EditorFit { width = 0, page = 1, zoom = 2 };

// 0 ... 2 give the case; anything else gives none.
template <typename E>
std::optional<E> editorDisplayEnumFromRaw(long long raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<E>(raw);
}

} // namespace davu
