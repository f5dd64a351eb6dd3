#pragma once
// The reading keys of a page view: Home and End, Space and Shift+Space,
// Page Up and Page Down, the arrows. They scroll as the user's own
// scrolling does, so that the current page follows.
#include <Qt>

namespace davu {

class PageView;

class PageReadingKeys {
public:
    // True when the key was used.
    static bool handle(PageView& view, int key, Qt::KeyboardModifiers modifiers);
};

} // namespace davu
