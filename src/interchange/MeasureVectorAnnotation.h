#pragma once

#include "model/MeasureAnnotation.h"
#include "platform/pdf/PdfAnnotation.h"

#include <QVariantMap>

class QPainter;

namespace davu {

// A measurement written as a standard Line, PolyLine or Polygon with a
// /Measure dictionary, so that other readers show it as a measurement, and
// with the whole model in "/VexaMeasure" so that it comes back editable. Its
// appearance is the canvas's measurement drawing, value label included.
class MeasureVectorAnnotation {
public:
    // A distance must carry at least two vertices; only the first two are used.
    MeasureVectorAnnotation(const MeasureAnnotation& measure, int pageRotation);

    MeasureAnnotation measure;
    int pageRotation = 0;

    // Page space, y up.
    void draw(QPainter& painter) const;
    PdfAnnotation annotation() const;
};

// The rectilinear /Measure dictionary of a scale; angles also get /T.
QVariantMap measureDictionary(const MeasureScale& scale, bool isAngle);

} // namespace davu
