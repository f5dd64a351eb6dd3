#pragma once

#include "model/StyleEnums.h"

#include <QString>
#include <vector>

namespace davu {

enum class ToolOptionSection {
    audioPlay, fileOpen, noteIcon, textColor, color, thickness, borderStyle, hatchPattern, fillColor,
    arrowEnd, fontName, fontSize, fontWeight, textAlignment, measureScale, chartEdit, opacity
};
template <> struct EnumNames<ToolOptionSection> {
    static constexpr const char* names[] = {"audioPlay", "fileOpen", "noteIcon", "textColor", "color", "thickness",
                                            "borderStyle", "hatchPattern", "fillColor", "arrowEnd", "fontName",
                                            "fontSize", "fontWeight", "textAlignment", "measureScale", "chartEdit",
                                            "opacity"};
};

// The editor's current tool. Three cases carry a payload: textMarkup its markup type,
// shape its shape type, stamp its image asset name.
struct EditorTool {
    enum class Kind {
        textMarkup, shape, stamp, select, multiSelect, pen, highlighter, marker, eraser, stickyNote, polygon,
        polyline, text, image, stampPicker, sticker, signature, link, audio, fileAttach, editText, editImage,
        eraseText, redact, password, chart, measureScale, measureDistance, measurePerimeter, measureArea,
        measureAngle, fillText, fillDate, fillCheckmark, fillCross,
        count // not a tool: how many kinds there are, so a walk over them reaches every one
    };

    Kind kind = Kind::select;
    TextMarkupType markupType = TextMarkupType::highlight; // textMarkup only
    ShapeType shapeType = ShapeType::rectangle;            // shape only
    QString stampAssetName;                                 // stamp only

    EditorTool() = default;
    EditorTool(Kind k) : kind(k) {}
    static EditorTool textMarkup(TextMarkupType t) { EditorTool e(Kind::textMarkup); e.markupType = t; return e; }
    static EditorTool shape(ShapeType t) { EditorTool e(Kind::shape); e.shapeType = t; return e; }
    static EditorTool stamp(const QString& asset) { EditorTool e(Kind::stamp); e.stampAssetName = asset; return e; }

    // Same case, and the same payload for the three payload cases.
    bool operator==(const EditorTool& o) const;

    QString displayName() const;
    std::vector<ToolOptionSection> optionSections() const;
};

} // namespace davu
