#pragma once

#include "model/FreeTextAnnotation.h"
#include "platform/pdf/PdfAnnotation.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <optional>

class QPainter;

namespace davu {

// A text box that is rotated, translucent or of fixed size: a FreeText
// annotation whose own drawing lays the text out inside its box.
class RotatedFreeTextAnnotation {
public:
    explicit RotatedFreeTextAnnotation(const FreeTextAnnotation& model);

    QString text;
    QFont textFont;
    QColor textColor;
    TextAlignment textAlignment = TextAlignmentCode::left;
    TextVerticalAlignment verticalAlign = TextVerticalAlignment::middle;
    std::optional<QColor> boxBackgroundColor;
    std::optional<QColor> boxBorderColor;
    double boxBorderWidth = 1;
    QList<double> dashPattern;
    QRectF contentRect;
    double rotationDegrees = 0;
    QRectF bounds;
    QColor exportedFontColor;          // the main colour at alpha 1
    std::optional<QColor> exportedBackground; // with opacity; absent is clear
    bool writesBorder = false;

    static constexpr double insetX = 4, insetY = 2;

    void draw(QPainter& painter) const;
    PdfAnnotation annotation() const;
};

// /Q of a text alignment: 1 centred, 2 right, 0 for everything else.
int quaddingNumber(TextAlignment alignment);
// Qt's horizontal alignment flag for a stored alignment code.
Qt::Alignment horizontalFlag(TextAlignment alignment);
// The name a text box's font goes by in /DA: family without spaces, with
// "-Bold", "-Italic" or "-BoldItalic" for the traits.
QString daFontName(const QFont& font);

} // namespace davu
