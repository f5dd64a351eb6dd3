#pragma once

#include "model/EditorTool.h"
#include "model/MeasureScale.h"
#include "model/StyleEnums.h"

#include <QHashFunctions>

namespace davu {

// The family of tools that share one record of default styles. Shape types, markup
// types and measurement kinds each have a record of their own.
struct ToolDefaultsKey {
    enum class Kind {
        pen, highlighter, marker, shape, polygon, polyline, freeText, stickyNote, signature, textMarkup,
        redact, link, eraseText, image, stamp, sticker, audio, fileAttach, measure, generic
    };

    Kind kind = Kind::generic;
    ShapeType shapeType = ShapeType::rectangle;            // shape only
    TextMarkupType markupType = TextMarkupType::highlight; // textMarkup only
    MeasureKind measureKind = MeasureKind::distance;       // measure only

    ToolDefaultsKey() = default;
    ToolDefaultsKey(Kind k) : kind(k) {}
    // The family the tool belongs to; every tool has one.
    explicit ToolDefaultsKey(const EditorTool& tool);
    static ToolDefaultsKey shape(ShapeType t) { ToolDefaultsKey k(Kind::shape); k.shapeType = t; return k; }
    static ToolDefaultsKey textMarkup(TextMarkupType t) { ToolDefaultsKey k(Kind::textMarkup); k.markupType = t; return k; }
    static ToolDefaultsKey measure(MeasureKind m) { ToolDefaultsKey k(Kind::measure); k.measureKind = m; return k; }

    // Same case, and the same payload for the three payload cases; unused payload
    // fields play no part.
    bool operator==(const ToolDefaultsKey& o) const;
};

size_t qHash(const ToolDefaultsKey& key, size_t seed = 0) noexcept;

} // namespace davu
