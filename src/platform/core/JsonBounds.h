#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace davu::JsonBounds {

// The limits a reader of one of our own JSON files puts on it before parsing.
// The parser itself is iterative, but copying, comparing and writing a parsed
// value recurse once per level, so a damaged file nested tens of thousands
// deep would overflow the stack long after it was read.
struct Limits {
    int maxDepth = 64;
    qint64 maxBytes = 64 * 1024 * 1024;
};

// Why `text` is refused (too large, nested too deeply), or none when it may
// be parsed. One pass over the bytes; strings and their escapes are skipped,
// so brackets inside texts do not count.
std::optional<QString> refusal(QByteArrayView text, const Limits& limits);

} // namespace davu::JsonBounds
