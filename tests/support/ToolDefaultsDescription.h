#pragma once
// A full description of a tool-defaults record, so a failed comparison shows
// every field (the record has no equality of its own).
#include "model/ToolDefaults.h"

#include <sstream>
#include <string>

namespace davu::test {

inline std::string describe(const ToolDefaults& d)
{
    std::ostringstream s;
    s << d.color.toStdString() << " w" << d.lineWidth << " f" << d.fontSize << " fill:"
      << d.fillColor.value_or("-").toStdString() << " border:" << d.textBorderColor.value_or("-").toStdString()
      << " bs" << int(d.borderStyle) << " hp" << int(d.hatchPattern) << " ae" << int(d.arrowEndStyle) << " fw"
      << int(d.fontWeight) << " it" << d.isItalic << " ta" << d.textAlignment << " va" << int(d.verticalAlignment)
      << " " << d.fontName.toStdString() << " op" << d.opacity << " ni" << int(d.noteIcon);
    return s.str();
}

} // namespace davu::test
