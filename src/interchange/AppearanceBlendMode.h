#pragma once
// How a native annotation's normal appearance is composited with the page
// under it: the blend mode its paints are drawn with (/BM of the graphics
// states it sets), so that the editor draws other programs' highlights as
// they say, darkening the text instead of covering it.
#include "model/BlendMode.h"

#include <QString>

#include <optional>

namespace davu {

class PdfAnnotation;
class PdfObject;

namespace AppearanceBlendMode {

// The mode every paint of the appearance is drawn with; normal when the
// paints differ or when the mode is one that cannot be drawn (the
// non-separable hue, saturation, colour and luminosity). Without an
// appearance, the mode readers draw the annotation with: multiply for a
// highlight, normal for the rest.
// An appearance whose graphics states name no blend mode is not parsed.
BlendMode read(const PdfAnnotation& annotation);
// The same, of an appearance stream.
BlendMode readStream(const PdfObject& stream);

// The mode a /BM value names (a name, or an array of names of which the
// first known one counts); nothing for an unknown or unusable value.
std::optional<BlendMode> fromPdf(const PdfObject& value);
// The PDF name of a mode, without "/".
QString pdfName(BlendMode mode);

} // namespace AppearanceBlendMode
} // namespace davu
