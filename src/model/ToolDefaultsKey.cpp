/*
 * Looks up a tool's defaults family and makes the key usable in a QHash, with equality and hashing
 * reading the same payload.
 */
#include "model/ToolDefaultsKey.h"

#include "model/ToolTraits.h"

#include <QHash>

namespace davu {

// A tool without a table row gets the select row's generic key.
ToolDefaultsKey::ToolDefaultsKey(const EditorTool& tool)
{
    *this = toolTraits(tool).defaultsKey;
}

bool ToolDefaultsKey::operator==(const ToolDefaultsKey& o) const
{
    if (kind != o.kind)
        return false;
    switch (kind) {
    case Kind::shape: return shapeType == o.shapeType;
    case Kind::textMarkup: return markupType == o.markupType;
    case Kind::measure: return measureKind == o.measureKind;
    default: return true;
    }
}

size_t qHash(const ToolDefaultsKey& key, size_t seed) noexcept
{
    using K = ToolDefaultsKey::Kind;
    // Stays empty for other kinds, as == ignores their payload and equal keys must hash alike.
    QString payload;
    if (key.kind == K::shape)
        payload = rawValue(key.shapeType);
    else if (key.kind == K::textMarkup)
        payload = rawValue(key.markupType);
    else if (key.kind == K::measure)
        payload = rawValue(key.measureKind);
    return qHashMulti(seed, int(key.kind), payload);
}

} // namespace davu
