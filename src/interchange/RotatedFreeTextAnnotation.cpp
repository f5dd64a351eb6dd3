/*
 * Builds a FreeText annotation that lays out its own text. The constructor settles font, colours
 * and geometry from the model; draw() turns the painter, paints background and frame, then flips
 * the painter for the text. annotation() wraps draw() in a callback and repeats text, font,
 * alignment and background as entries.
 */
#include "interchange/RotatedFreeTextAnnotation.h"

#include "interchange/NativeAnnotationFamily.h"
#include "model/ModelHelpers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace davu {

int quaddingNumber(TextAlignment alignment)
{
    if (alignment == TextAlignmentCode::center)
        return 1;
    if (alignment == TextAlignmentCode::right)
        return 2;
    // Justified text ends up here too, as /Q has no value for it; the drawing still justifies it
    // through horizontalFlag().
    return 0;
}

Qt::Alignment horizontalFlag(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignmentCode::center: return Qt::AlignHCenter;
    case TextAlignmentCode::right: return Qt::AlignRight;
    case TextAlignmentCode::justified: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
    }
}

QString daFontName(const QFont& font)
{
    QString name = font.family();
    name.remove(u' ');
    if (font.bold() && font.italic())
        return name + QStringLiteral("-BoldItalic");
    if (font.bold())
        return name + QStringLiteral("-Bold");
    if (font.italic())
        return name + QStringLiteral("-Italic");
    return name;
}

RotatedFreeTextAnnotation::RotatedFreeTextAnnotation(const FreeTextAnnotation& model)
    : text(model.text), textFont(model.resolvedFont()), textAlignment(model.textAlignment),
      verticalAlign(model.verticalAlignment.value_or(TextVerticalAlignment::middle)),
      boxBorderWidth(std::max(0.5, model.borderWidth)), dashPattern(davu::dashPattern(model.borderStyle)),
      rotationDegrees(model.rotation)
{
    contentRect = model.autoSize ? model.fittedBounds() : model.bounds;
    const std::optional<QColor> main = colorFromHex(model.color);
    textColor = withOpacity(main.value_or(NativeColors::black), model.opacity);
    exportedFontColor = main.value_or(NativeColors::black);
    boxBackgroundColor = optionalColor(model.backgroundColor, model.opacity);
    exportedBackground = boxBackgroundColor;
    // An unrotated box's border is a separate border box annotation.
    if (model.rotation != 0)
        boxBorderColor = optionalColor(model.borderColor, model.opacity);
    writesBorder = model.rotation != 0 && model.borderColor.has_value();
    // A turned box reaches outside its unrotated rectangle, so the annotation takes the rectangle
    // around the turned corners plus 2 on each side. Drawing still works from contentRect.
    bounds = rotationDegrees != 0 ? rotatedBoundingRect(contentRect, rotationDegrees).adjusted(-2, -2, 2, 2)
                                  : contentRect;
}

void RotatedFreeTextAnnotation::draw(QPainter& painter) const
{
    painter.save();
    turnAbout(painter, contentRect, rotationDegrees);
    // A turned box with neither background nor border still gets a white fill, at an alpha of
    // 0.003, too faint to notice.
    if (boxBackgroundColor)
        painter.fillRect(contentRect, *boxBackgroundColor);
    else if (rotationDegrees != 0 && !boxBorderColor)
        painter.fillRect(contentRect, QColor::fromRgbF(1, 1, 1, 0.003f));
    if (boxBorderColor) {
        // A pen straddles its line, so the frame is moved inwards by half its width to keep its
        // outer edge on contentRect. A width of 3 insets it by 1.5.
        const double half = boxBorderWidth / 2;
        painter.setPen(strokePen(*boxBorderColor, boxBorderWidth, dashPattern));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(contentRect.adjusted(half, half, -half, -half));
    }
    // The page has y up but Qt lays text out downwards, so the text needs this flip to stand
    // upright. From here on, top() is the upper edge as read.
    flipWithin(painter, contentRect);

    const QRectF T = contentRect.adjusted(insetX, insetY, -insetX, -insetY);
    const int flags = int(horizontalFlag(textAlignment)) | Qt::AlignTop | Qt::TextWordWrap;
    painter.setFont(textFont);
    // Measures the wrapped height with hardly any limit on it. The font must be set on the painter
    // first, and the width is kept at 1 or more so that a very narrow box still has room to wrap
    // in.
    const QRectF measured =
        painter.boundingRect(QRectF(T.left(), 0, std::max(T.width(), 1.0), 1e6), flags, text);
    const double H = measured.height();
    const double factor = verticalAlign == TextVerticalAlignment::top      ? 0
                          : verticalAlign == TextVerticalAlignment::bottom ? 1
                                                                           : 0.5;
    // With 40 of height and 16 of text, 24 is spare and middle alignment starts the text 12 down.
    // Text taller than the box starts at the top whatever the alignment, and the rectangle below
    // grows to H to hold it.
    const double y = T.top() + std::max(0.0, T.height() - H) * factor;
    painter.setPen(textColor);
    painter.drawText(QRectF(T.left(), y, T.width(), std::max(T.height(), H)), flags, text);
    painter.restore();
}

PdfAnnotation RotatedFreeTextAnnotation::annotation() const
{
    const RotatedFreeTextAnnotation self = *this;
    PdfAnnotation a = createDrawnAnnotation(QStringLiteral("FreeText"), bounds, [self](QPainter& p) { self.draw(p); });
    a.setContents(text);
    a.setFont(daFontName(textFont), textFont.pointSizeF(), exportedFontColor);
    if (writesBorder)
        applyBorder(a, boxBorderWidth, dashPattern);
    a.setValue(QStringLiteral("/Q"), qlonglong(quaddingNumber(textAlignment)));
    a.setColor(exportedBackground.value_or(QColor(Qt::transparent)));
    return a;
}

} // namespace davu
