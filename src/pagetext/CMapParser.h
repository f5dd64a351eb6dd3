#pragma once

#include "pagetext/CMapRanges.h"

#include <QByteArray>
#include <optional>

namespace davu {

// Reads the code space and the integer-destination mappings of a CMap
// stream. ToUnicode-style entries (hex or array destinations) and every
// other operator are ignored.
class CMapParser {
public:
    static constexpr int maxTokens = 2'000'000;
    static std::optional<CMapRanges> parse(const QByteArray& data);
};

} // namespace davu
