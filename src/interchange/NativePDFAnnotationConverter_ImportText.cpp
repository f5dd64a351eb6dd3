#include "interchange/NativePDFAnnotationConverter_Import.h"

#include <cmath>

#include "interchange/AppearanceProbes.h"
#include "interchange/NormalAppearance.h"
#include "interchange/ShownPlacement.h"
#include "model/ModelHelpers.h"
#include "platform/pdf/PdfObject.h"

namespace davu::NativePDFAnnotationConverter {
namespace {

struct DaFont {
    QString name;
    bool bold = false;
    bool italic = false;
};

// The font a /DA names, as a family with its traits. Form-field short names
// ("Helv", "TiBo") stand for the standard faces.
std::optional<DaFont> daFont(const PdfAnnotation& annotation)
{
    QString name = annotation.fontName();
    if (name.isEmpty())
        return std::nullopt;
    static const std::pair<const char*, const char*> shortNames[] = {
        {"Helv", "Helvetica"},        {"HeBo", "Helvetica-Bold"},  {"HeOb", "Helvetica-Oblique"},
        {"HeBO", "Helvetica-BoldOblique"}, {"TiRo", "Times-Roman"}, {"TiBo", "Times-Bold"},
        {"TiIt", "Times-Italic"},     {"TiBI", "Times-BoldItalic"}, {"Cour", "Courier"},
        {"CoBo", "Courier-Bold"},     {"CoOb", "Courier-Oblique"}, {"CoBO", "Courier-BoldOblique"},
    };
    for (const auto& [abbreviation, full] : shortNames)
        if (name == QLatin1String(abbreviation))
            name = QString::fromLatin1(full);
    DaFont font;
    const qsizetype dash = name.lastIndexOf(u'-');
    const QString style = dash > 0 ? name.mid(dash + 1) : QString();
    font.bold = style.contains(QLatin1String("Bold"), Qt::CaseInsensitive);
    font.italic = style.contains(QLatin1String("Italic"), Qt::CaseInsensitive)
                  || style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive);
    const bool styleOnly = font.bold || font.italic || style.compare(QLatin1String("Roman"), Qt::CaseInsensitive) == 0
                           || style.compare(QLatin1String("Regular"), Qt::CaseInsensitive) == 0;
    font.name = styleOnly ? name.left(dash) : name;
    if (font.name == QLatin1String("Times"))
        font.name = QStringLiteral("Times New Roman");
    return font;
}

QRectF unionOf(const std::vector<QRectF>& rects)
{
    QRectF u;
    for (const QRectF& r : rects)
        u = u.isNull() ? r : u.united(r);
    return u;
}

} // namespace

double markupOpacity(const PdfAnnotation& annotation, const PdfPage& page, TextMarkupType type)
{
    if (const auto ca = numberValue(annotation, u"CA"))
        return *ca;
    // Readers paint a highlight without a drawing of its own at full
    // strength; the canvas shows it so (ReadersLook) while the model keeps
    // the editor's translucent default.
    const double fallback = type == TextMarkupType::highlight ? 0.4 : 1.0;
    if (page.isNull())
        return fallback;
    const auto appearance = AppearanceRotationReader::read(annotation, page);
    if (!appearance)
        return fallback;
    return appearance->minAlpha.value_or(fallback);
}

TextMarkupAnnotation importTextMarkup(const PdfAnnotation& annotation, int pageIndex, TextMarkupType type,
                                      const PdfPage& page)
{
    const QRectF bounds = annotation.bounds();
    TextMarkupAnnotation markup;
    static_cast<AnnotationBase&>(markup) = AnnotationBase::fresh(pageIndex, bounds);
    markup.markupType = type;
    markup.color = colorHex(annotation, type == TextMarkupType::highlight ? QStringLiteral("#FFD700")
                                                                          : QStringLiteral("#FF0000"));
    markup.opacity = markupOpacity(annotation, page, type);

    // /QuadPoints as stored; a producer that wrote them relative to the
    // bounds is recognised by quads that miss the annotation.
    const QList<double> n =
        PdfObject::annotationDictionary(annotation).get(u"QuadPoints").toNumbers().value_or(QList<double>());
    std::vector<QRectF> quads;
    // The points' order says where the text's foot is (upper-left,
    // upper-right, lower-left, lower-right of the text as written), as
    // readers take it: the first quad that has a size decides for all.
    std::optional<TextFoot> foot;
    for (qsizetype q = 0; q + 8 <= n.size(); q += 8) {
        double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (qsizetype k = q; k < q + 8; k += 2) {
            minX = std::min(minX, n[k]);
            maxX = std::max(maxX, n[k]);
            minY = std::min(minY, n[k + 1]);
            maxY = std::max(maxY, n[k + 1]);
        }
        if (maxX - minX > 1 && maxY - minY > 1) {
            quads.emplace_back(minX, minY, maxX - minX, maxY - minY);
            if (!foot)
                foot = textFootOf(QPointF(n[q], n[q + 1]), QPointF(n[q + 2], n[q + 3]), QPointF(n[q + 4], n[q + 5]),
                                  QPointF(n[q + 6], n[q + 7]));
        }
    }
    if (!quads.empty() && !unionOf(quads).intersects(bounds)) {
        for (QRectF& r : quads)
            r.translate(bounds.topLeft());
        if (!unionOf(quads).intersects(bounds))
            quads.clear();
    }
    if (quads.empty()) {
        quads.push_back(bounds);
        foot.reset();
    }
    markup.quads = quads;
    markup.foot = foot.value_or(TextFoot::bottom);
    markup.bounds = unionOf(quads);
    return markup;
}

FreeTextAnnotation importFreeText(const PdfAnnotation& annotation, int pageIndex, const PdfPage& page,
                                  std::optional<double> frameOpacity)
{
    // Where the page shows the box's drawing, how far it turns the drawing,
    // and how far its own space (where the model's box lies) is turned.
    const QRectF native = ShownPlacement::placedRect(annotation, page);
    const int turn = ShownPlacement::turnOf(annotation, page);
    const int pageTurn = page.isNull() ? 0 : page.rotation();
    FreeTextAnnotation box;
    static_cast<AnnotationBase&>(box) = AnnotationBase::fresh(pageIndex, native);
    box.text = annotation.contents();
    const std::optional<DaFont> font = daFont(annotation);
    const double size = annotation.fontSize();
    box.fontSize = font && size > 0 && size < 10000 ? size : 16;
    box.fontName = font ? font->name : QStringLiteral("Helvetica");
    box.fontWeight = font && font->bold ? FontWeight::bold : FontWeight::regular;
    box.isItalic = font && font->italic;
    box.textAlignment = PdfObject::annotationDictionary(annotation).get(u"Q").toInteger().value_or(0);
    box.color = genericRGBHexString(annotation.fontColor()).value_or(QStringLiteral("#000000"));
    const std::optional<QColor> background = annotation.color();
    if (background && background->alphaF() >= 0.01)
        box.backgroundColor = hexString(*background);
    const std::optional<NativeBorder> border = nativeBorder(annotation);
    // Readers frame a box without a drawing of its own in its text's colour
    // even without border entries; the canvas shows that frame (ReadersLook)
    // while the model keeps only the frame the entries ask for.
    const double lw = border ? border->lineWidth : 0;
    box.borderWidth = lw > 0 ? lw : 1;
    if (lw > 0)
        box.borderColor = QStringLiteral("#000000");
    box.borderStyle = borderStyleFromBorder(border);
    if (frameOpacity) {
        box.opacity = *frameOpacity;
    } else {
        const std::optional<double> opacity =
            box.backgroundColor ? renderedModeAlpha(annotation) : renderedMaxAlpha(annotation);
        box.opacity = opacity.value_or(1.0);
    }

    const std::optional<AppearanceRotationReader::Result> appearance =
        page.isNull() ? std::nullopt : AppearanceRotationReader::read(annotation, page);
    if (appearance && !appearance->paints.empty()) {
        const auto& paint = appearance->paints.front();
        bool outlined = false;
        std::optional<PaintGeometry> g = detectOutlined(paint, rotatedRectangleGeometry, &outlined);
        if (!g)
            g = reRectangleGeometry(paint);
        if (g) {
            const TurnedBox turned = appearanceRotation(paint.ctm, *g);
            if (std::abs(turned.rotation) > 0.5) {
                double w = turned.width, h = turned.height;
                if (paint.op == QLatin1String("S") || outlined) {
                    w += lw;
                    h += lw;
                }
                // Turned on the page by its drawing, and with the page as it shows.
                box.bounds = ShownPlacement::shownAbout(native.center(), QSizeF(w, h), pageTurn);
                box.rotation = degreesWithinHalfTurn(turned.rotation + turn);
                box.autoSize = false;
                if (lw > 0) // a frame recorded as its outline is filled with the frame colour
                    box.borderColor = (outlined ? paint.fillColorHex : appearance->strokeColorHex)
                                          .value_or(QStringLiteral("#000000"));
                return box;
            }
        }
    }

    // Readers set the text along its drawing's own x axis, along the page's
    // without a drawing: on a turned page it turns with the page, so the box
    // does too.
    const PdfObject drawing = normalAppearance(annotation);
    const QTransform matrix =
        drawing.isNull() ? QTransform() : drawing.get(u"Matrix").toMatrix().value_or(QTransform());
    const double along = degreesWithinHalfTurn(pageDegrees(matrix, 0) + turn);
    const bool square = std::abs(std::remainder(along, 90.0)) < 0.5;
    const bool across = square && std::abs(std::abs(along) - 90) < 0.5;
    // The box as its text runs: along it, and across it.
    const QSizeF shown = across != (pageTurn == 90 || pageTurn == 270) ? native.size().transposed() : native.size();
    if (std::abs(along) > 0.5 && square) {
        box.bounds = ShownPlacement::shownAbout(native.center(), shown, pageTurn);
        box.rotation = std::round(along);
        box.autoSize = false;
    } else {
        box.bounds = native;
        const QRectF fitted = box.fittedBounds();
        box.autoSize = !(fitted.width() + 3 < native.width() || fitted.height() + 3 < native.height());
    }
    if (appearance && !appearance->textOrigins.empty() && matrix.isInvertible()) {
        // Baselines across the text's own box, from where the drawing sets them.
        std::vector<double> ys;
        const QTransform own = matrix.inverted();
        const std::optional<QRectF> bbox =
            appearance->bbox ? std::optional<QRectF>(own.mapRect(*appearance->bbox)) : std::nullopt;
        for (const QPointF& origin : appearance->textOrigins) {
            double y = own.map(origin).y();
            if (bbox && bbox->height() > 0.01)
                y = (y - bbox->top()) * shown.height() / bbox->height();
            ys.push_back(y);
        }
        const auto vertical =
            FreeTextAnnotation::inferredVerticalAlignment(ys, QRectF(QPointF(0, 0), shown), box.fontSize);
        if (vertical == TextVerticalAlignment::top || vertical == TextVerticalAlignment::bottom)
            box.verticalAlignment = vertical;
    }
    return box;
}

} // namespace davu::NativePDFAnnotationConverter
