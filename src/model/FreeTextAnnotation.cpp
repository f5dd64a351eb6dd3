#include "model/FreeTextAnnotation.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace davu {

namespace {

// Lower case without blanks, hyphens and a trailing foundry tag ("Nimbus Sans [urw]"),
// so that full face names ("Liberation Sans Bold") and PostScript names
// ("LiberationSans-Bold") compare with family and style names.
QString faceKey(QString name)
{
    if (const qsizetype bracket = name.indexOf(u'['); bracket > 0)
        name.truncate(bracket);
    name.remove(u' ').remove(u'-');
    return name.toLower();
}

// Whether the system matches a font name with a family of its own choice
// for that name, as fontconfig matches Helvetica with Nimbus Sans or
// Liberation Sans, rather than with what it gives any name it does not know.
bool hasStandIn(const QString& fontName)
{
    static const QString unknown = QFontInfo(QFont(QStringLiteral("Davu ROR Unknown Family"))).family();
    const QString matched = QFontInfo(QFont(fontName)).family();
    return !matched.isEmpty() && matched != unknown;
}

// The installed family that a font name denotes: the family itself, or one of its faces
// named by family and style; else the name where the system stands a family in for it.
// Empty when it names no font.
QString lookUpFamily(const QString& fontName)
{
    if (QFontDatabase::hasFamily(fontName))
        return fontName;
    const QString wanted = faceKey(fontName);
    if (wanted.isEmpty())
        return {};
    for (const QString& family : QFontDatabase::families()) {
        const QString key = faceKey(family);
        if (key.isEmpty() || !wanted.startsWith(key))
            continue;
        if (wanted.size() == key.size())
            return family;
        for (const QString& style : QFontDatabase::styles(family))
            if (key + faceKey(style) == wanted)
                return family;
    }
    return hasStandIn(fontName) ? fontName : QString();
}

} // namespace

// Text boxes ask for the same few names over and over; scanning every family and its
// styles each time would be wasted work, so each name is looked up once per process.
QString FreeTextAnnotation::familyOfFontName(const QString& fontName)
{
    static std::mutex lock;
    static QHash<QString, QString> known;
    {
        std::lock_guard guard(lock);
        if (const auto it = known.constFind(fontName); it != known.constEnd())
            return *it;
    }
    const QString family = lookUpFamily(fontName);
    std::lock_guard guard(lock);
    known.insert(fontName, family);
    return family;
}

QFont FreeTextAnnotation::resolvedFont() const
{
    // Only the family and the two traits choose the face: a bold face named in fontName
    // still gives the regular face when the box is not bold.
    QString family = familyOfFontName(fontName);
    if (family.isEmpty()) {
        family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        if (family.isEmpty())
            family = QStringLiteral("Helvetica");
    }
    QFont font(family);
    font.setPointSizeF(fontSize > 0 ? fontSize : 1);
    font.setBold(fontWeight == FontWeight::bold);
    font.setItalic(isItalic);
    return font;
}

QString FreeTextAnnotation::shownFontName() const
{
    const QString family = familyOfFontName(fontName);
    if (!family.isEmpty())
        return family;
    const QString name = fontName.trimmed();
    return name.isEmpty() ? resolvedFont().family() : name;
}

const QPaintDevice* pointSpaceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMetre = qRound(72.0 / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &device;
}

QRectF FreeTextAnnotation::fittedBounds() const
{
    // Measured unhinted at a multiple of the size and scaled back: font
    // engines round sizes and hinted advances to whole device pixels, which at
    // 72 dots per inch would be whole points.
    constexpr double scale = 64;
    QFont font = resolvedFont();
    const double pointSize = font.pointSizeF();
    font.setPointSizeF(pointSize * scale);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF fm(font, pointSpaceDevice());
    const QString measured = text.isEmpty() ? QStringLiteral("Text") : text;
    double widest = 0;
    qsizetype lines = 0;
    for (const QString& line : measured.split(u'\n')) {
        widest = std::max(widest, fm.horizontalAdvance(line.isEmpty() ? QStringLiteral(" ") : line) / scale);
        ++lines;
    }
    double width = std::ceil(widest) + 8 + 4;
    width = std::max(width, pointSize);
    const bool capped = width > 600.0;
    width = std::min(width, 600.0);
    const double oneLine = std::ceil((fm.ascent() + fm.descent() + fm.leading()) / scale) + 4;
    // Lines no wider than the box lay out one line each, so only a capped
    // width, tab stops or a break of another kind need the layout (measured
    // for every text box read at load).
    const bool needsLayout = capped || std::any_of(measured.cbegin(), measured.cend(), [](QChar c) {
        return c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\t' || c == u'\r'
               || c == u'\v' || c == u'\f' || c == QChar(0x85);
    });
    if (!needsLayout) {
        double height = 0;
        for (qsizetype i = 0; i < lines; ++i)
            height += fm.lineSpacing();
        const double h = std::max(std::ceil(height / scale) + 4, oneLine);
        return QRectF(bounds.left(), bounds.bottom() - h, width, h);
    }

    QTextLayout layout(QString(measured).replace(u'\n', QChar::LineSeparator), font, pointSpaceDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth((width - 8) * scale);
        line.setPosition(QPointF(0, height));
        height += fm.lineSpacing();
    }
    layout.endLayout();
    const double wrapped = std::ceil(height / scale) + 4;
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

void FreeTextAnnotation::applyTextDefaults(const ToolDefaults& defaults)
{
    fontSize = defaults.fontSize;
    fontName = defaults.fontName;
    fontWeight = defaults.fontWeight;
    isItalic = defaults.isItalic;
    textAlignment = defaults.textAlignment;
    color = defaults.color;
    opacity = defaults.opacity;
    borderStyle = defaults.borderStyle;
    borderColor = defaults.textBorderColor;
    if (defaults.verticalAlignment != TextVerticalAlignment::middle)
        verticalAlignment = defaults.verticalAlignment;
}

QRectF FreeTextAnnotation::newBoxBounds(QPointF point) const
{
    const QFontMetricsF fm(resolvedFont(), pointSpaceDevice());
    const double h = fm.height(); // one space's line
    const double H = std::max(std::ceil(h), std::ceil(fm.lineSpacing())) + 4;
    const double slack = std::max(H - 4 - h, 0.0);
    double f = 0.5;
    if (verticalAlignment == TextVerticalAlignment::top)
        f = 0;
    else if (verticalAlignment == TextVerticalAlignment::bottom)
        f = 1;
    return QRectF(point.x() - 4, point.y() + 2 + 0.5 * h + slack * f - H, std::max(fontSize, 8.0), H);
}

} // namespace davu
