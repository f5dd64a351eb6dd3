#pragma once

#include "model/StyleEnums.h"
#include "model/ToolDefaultsKey.h"

#include <QString>
#include <optional>

namespace davu {

// The style the next new annotation of a tool family receives. Kept in memory only.
struct ToolDefaults {
    QString color = QStringLiteral("#000000");
    double lineWidth = 2;
    double fontSize = 16;
    std::optional<QString> fillColor;       // absent: no fill
    std::optional<QString> textBorderColor; // absent: no border
    BorderStyle borderStyle = BorderStyle::solid;
    HatchPattern hatchPattern = HatchPattern::none;
    ArrowEndStyle arrowEndStyle = ArrowEndStyle::singleEnd;
    FontWeight fontWeight = FontWeight::regular;
    bool isItalic = false;
    TextAlignment textAlignment = TextAlignmentCode::center;
    TextVerticalAlignment verticalAlignment = TextVerticalAlignment::middle;
    QString fontName = QStringLiteral("Helvetica");
    double opacity = 1;
    NoteIconType noteIcon = NoteIconType::comment;

    // The built-in record of a family.
    static ToolDefaults factoryDefaults(const ToolDefaultsKey& key);
};

} // namespace davu
