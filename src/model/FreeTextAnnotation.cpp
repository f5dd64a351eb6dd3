#include "model/FreeTextAnnotation.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace davu {

QFont FreeTextAnnotation::resolvedFont() const
{
    QString family;
    if (QFontDatabase::hasFamily(fontName)) {
        family = fontName;
    } else {
        // A face name ("Helvetica-Bold", "Times New Roman Bold") resolves to its family when
        // fontconfig knows it; otherwise the system family stands in.
        const QFont probe(fontName);
        const QString resolved = QFontInfo(probe).family();
        const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        family = (fontName.startsWith(resolved, Qt::CaseInsensitive) && !resolved.isEmpty())
                     ? resolved
                     : (system.isEmpty() ? QStringLiteral("Helvetica") : system);
    }
    QFont font(family);
    font.setPointSizeF(fontSize > 0 ? fontSize : 1);
    font.setBold(fontWeight == FontWeight::bold);
    font.setItalic(isItalic);
    return font;
}

QRectF FreeTextAnnotation::fittedBounds() const
{
    const QFont font = resolvedFont();
    const QFontMetricsF fm(font);
    const QString measured = text.isEmpty() ? QStringLiteral("Text") : text;
    double widest = 0;
    for (const QString& line : measured.split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(line.isEmpty() ? QStringLiteral(" ") : line));
    double width = std::ceil(widest) + 8 + 4;
    width = std::max(width, font.pointSizeF());
    width = std::min(width, 600.0);

    QTextLayout layout(QString(measured).replace(u'\n', QChar::LineSeparator), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width - 8);
        line.setPosition(QPointF(0, height));
        height += fm.lineSpacing();
    }
    layout.endLayout();
    const double wrapped = std::ceil(height) + 4;
    const double oneLine = std::ceil(fm.ascent() + fm.descent() + fm.leading()) + 4;
    const double h = std::max(wrapped, oneLine);
    return QRectF(bounds.left(), bounds.bottom() - h, width, h);
}

std::optional<TextVerticalAlignment> FreeTextAnnotation::inferredVerticalAlignment(std::vector<double> baselines,
                                                                                   const QRectF& box, double fs)
{
    if (baselines.empty() || !(fs > 0))
        return std::nullopt;
    std::sort(baselines.begin(), baselines.end(), std::greater<double>());
    int lines = 1;
    for (size_t i = 1; i < baselines.size(); ++i)
        if (baselines[i - 1] - baselines[i] > 0.5 * fs)
            ++lines;
    const double freeHeight = box.height() - 4 - fs * lines * 1.2;
    const double needed = 0.3 * fs >= 2 ? 0.3 * fs : 2.0;
    if (freeHeight < needed)
        return std::nullopt;
    const double gap = (box.bottom() - 2) - (baselines.front() + 0.97 * fs);
    const double ratio = gap / freeHeight;
    if (ratio < 0.25)
        return TextVerticalAlignment::top;
    if (ratio > 0.75)
        return TextVerticalAlignment::bottom;
    return std::nullopt;
}

void FreeTextAnnotation::writeOwn(Json& o) const
{
    using namespace stored;
    o["text"] = stored::text(text);
    o["fontSize"] = number(fontSize);
    o["fontName"] = stored::text(fontName);
    o["fontWeight"] = enumValue(fontWeight);
    o["isItalic"] = isItalic;
    o["textAlignment"] = textAlignment;
    if (verticalAlignment)
        o["verticalAlignment"] = int(*verticalAlignment);
    if (backgroundColor)
        o["backgroundColor"] = stored::text(*backgroundColor);
    o["autoSize"] = autoSize;
    if (borderColor)
        o["borderColor"] = stored::text(*borderColor);
    o["borderStyle"] = enumValue(borderStyle);
    o["borderWidth"] = number(borderWidth);
}

FreeTextAnnotation FreeTextAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    using namespace stored;
    FreeTextAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    a.text = in.req("text", toText);
    a.fontSize = in.req("fontSize", toDouble);
    a.fontName = in.req("fontName", toText);
    a.fontWeight = in.orDefault("fontWeight", toFontWeight, FontWeight::regular);
    a.isItalic = in.orDefault("isItalic", toBool, false);
    a.textAlignment = in.req("textAlignment", toInteger);
    const auto vertical = in.opt("verticalAlignment", toInteger);
    if (vertical == 0)
        a.verticalAlignment = TextVerticalAlignment::top;
    else if (vertical == 2)
        a.verticalAlignment = TextVerticalAlignment::bottom;
    a.backgroundColor = in.opt("backgroundColor", toText);
    a.autoSize = in.orDefault("autoSize", toBool, true);
    a.borderColor = in.opt("borderColor", toText);
    a.borderStyle = in.orDefault("borderStyle", toEnum<BorderStyle>, BorderStyle::solid);
    a.borderWidth = in.orDefault("borderWidth", toDouble, 1.0);
    return a;
}

} // namespace davu
