#pragma once
// A callback that holds its object weakly: it calls fn(object, args…) while
// the object lives and does nothing once it is gone. For the closures that
// buttons, menus and fields keep for the page that made them.
#include <QPointer>

#include <utility>

namespace davu {

template <typename T, typename Fn>
auto weakly(T* object, Fn fn)
{
    return [weak = QPointer<T>(object), fn](auto&&... args) mutable {
        if (weak)
            fn(weak.data(), std::forward<decltype(args)>(args)...);
    };
}

} // namespace davu
