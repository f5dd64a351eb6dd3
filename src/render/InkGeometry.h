#pragma once

#include "model/StrokeOutline.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <utility>
#include <vector>


class QPainter;

namespace davu {

QPainterPath roundedRectPath(const QRectF& rect, double radius);

// The voice-note and file icons, drawn in a 100 × 100 box (origin bottom-left,
// y up; the caller maps the box onto the annotation).
void drawAudioNoteIcon(QPainter& painter, const QColor& colour);
void drawFileAttachmentIcon(QPainter& painter, const QColor& colour);

// Page space to the upright image of region R at scale s (origin at the shown
// top-left corner, y down).
QTransform pageToImageTransform(int rotation, const QRectF& region, double scale);

// Page size of new blank documents: Letter when the setting says exactly
// "Letter", else A4.
QSizeF defaultNewPageSize();

} // namespace davu
