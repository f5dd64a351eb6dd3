#pragma once

#include "model/StyleEnums.h"
#include "platform/pdf/PdfAnnotation.h"

#include <QColor>

class QPainter;

namespace davu {

// A sticky note drawn as our own note glyph, filled in the note's colour,
// in the largest square centred in its bounds.
class NoteIconAnnotation {
public:
    NoteIconType icon = NoteIconType::comment;
    QColor iconColor;

    void draw(QPainter& painter, const QRectF& bounds) const;
    // A Text annotation at `bounds` that draws the glyph; the exporter sets
    // its entries.
    PdfAnnotation annotation(const QRectF& bounds) const;
};

} // namespace davu
