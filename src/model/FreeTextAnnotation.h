#pragma once

#include "model/AnnotationBase.h"
#include "model/ToolDefaults.h"

#include <QFont>
#include <vector>

class QPaintDevice;

namespace davu {

// A text box. textAlignment keeps the platform's integer code as stored (any integer).
struct FreeTextAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::freeText;
    QString text;
    double fontSize = 14;
    QString fontName = QStringLiteral("Helvetica");
    FontWeight fontWeight = FontWeight::regular;
    bool isItalic = false;
    TextAlignment textAlignment = TextAlignmentCode::left;
    std::optional<TextVerticalAlignment> verticalAlignment; // absent: middle
    std::optional<QString> backgroundColor;
    bool autoSize = true;
    std::optional<QString> borderColor;
    BorderStyle borderStyle = BorderStyle::solid;
    double borderWidth = 1;

    bool operator==(const FreeTextAnnotation&) const = default;

    // The font used to measure and draw: family of fontName (or the system family) with
    // the wanted bold and italic traits.
    QFont resolvedFont() const;
    // The name the box's font goes by in the editor's bars, as in the
    // inspector and the saved file: the family of the installed font
    // fontName names, else fontName itself; for a box without one, the
    // system's family.
    QString shownFontName() const;
    // The family a font name is drawn with: the installed family it names
    // (or one of whose faces it names), or the name itself where the system
    // stands another font in for it (Helvetica, where it is not installed,
    // drawn with its metric twin); empty when it names no font.
    static QString familyOfFontName(const QString& fontName);
    // The box fitted to its text, keeping its left and top edges.
    QRectF fittedBounds() const;
    // A new box's text style from its tool family's defaults: font, traits,
    // alignment, colour, opacity and border (a middle vertical alignment is
    // the box's own default and is left as it is).
    void applyTextDefaults(const ToolDefaults& defaults);
    // Where a new, empty box typed at a page point (y up) stands: one line of
    // its font high, its caret line through the point, as wide as its font size.
    QRectF newBoxBounds(QPointF point) const;
    static std::optional<TextVerticalAlignment> inferredVerticalAlignment(std::vector<double> baselines,
                                                                          const QRectF& box, double fontSize);

    void writeOwn(Json& out) const;
    static FreeTextAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

// A device of 72 dots per inch: text measured on it is measured in page
// points, whatever the screen's density.
const QPaintDevice* pointSpaceDevice();

} // namespace davu
