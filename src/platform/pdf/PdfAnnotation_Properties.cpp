/*
 * Translates between Qt values and the entries of an annotation's dictionary: colours, borders,
 * geometry, default text appearance, links to other annotations, and link targets. Getters read
 * the dictionary afresh instead of caching, so they see whatever was written last. Points are
 * relative to the top-left corner of the bounds on the outside and absolute in the file. Setting a
 * colour or font also marks the appearance stale, which makes a drawer's picture due again. Links
 * between annotations and to pages are object references, so both ends must belong to the same
 * document.
 */
#include "PdfAnnotation.h"


#include "PdfDocument.h"
#include "base/PdfDocumentState.h"
#include "PdfObjectValue.h"
#include "PdfPage.h"

namespace davu {
namespace {

// The number of components picks the colour space: one is grey, three RGB, four CMYK. With any
// other count the colour stays invalid. Components are clamped first, because QColor rejects
// values outside 0 to 1.
QColor fromComponents(const QList<double>& c, double alpha)
{
    auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
    QColor color;
    if (c.size() == 1)
        color = QColor::fromRgbF(float(clamp(c[0])), float(clamp(c[0])), float(clamp(c[0])));
    else if (c.size() == 3)
        color = QColor::fromRgbF(float(clamp(c[0])), float(clamp(c[1])), float(clamp(c[2])));
    else if (c.size() == 4)
        color = QColor::fromCmykF(float(clamp(c[0])), float(clamp(c[1])), float(clamp(c[2])), float(clamp(c[3]))).toRgb();
    color.setAlphaF(float(clamp(alpha)));
    return color;
}

// Three components come out whatever the colour's own model, so a grey or CMYK entry that is read
// and written back becomes RGB.
QVariant rgbComponents(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return QVariantList{double(rgb.redF()), double(rgb.greenF()), double(rgb.blueF())};
}

// Takes the numbers two at a time and makes them relative to the origin; an odd last number is
// dropped. With origin (100, 200), the list 110 220 130 240 5 gives (10, 20) and (30, 40).
QList<QPointF> pairs(const QList<double>& v, const QPointF& origin)
{
    QList<QPointF> points;
    for (qsizetype i = 0; i + 1 < v.size(); i += 2)
        points.append(QPointF(v[i], v[i + 1]) - origin);
    return points;
}

// The reverse of pairs(): adds the origin back and flattens the points to x y x y.
QVariantList absolute(const QList<QPointF>& points, const QPointF& origin)
{
    QVariantList list;
    for (const QPointF& p : points) {
        list.append(p.x() + origin.x());
        list.append(p.y() + origin.y());
    }
    return list;
}

// Integers and reals arrive as different variant types and both count. Anything else is skipped,
// so the numbers after it move up.
QList<double> toNumbers(const QVariant& v)
{
    QList<double> out;
    for (const QVariant& item : v.toList()) {
        if (item.typeId() == QMetaType::LongLong || item.typeId() == QMetaType::Double)
            out.append(item.toDouble());
    }
    return out;
}

} // namespace

// Keeps three answers apart: no entry gives nullopt, an empty array a fully transparent colour,
// and components a colour whose alpha comes from /CA, or 1 without it.
std::optional<QColor> PdfAnnotation::readColor(const char* key) const
{
    // Read in place: every annotation's colour is asked for at load.
    const std::optional<QList<double>> components = numberArray(key);
    if (!components)
        return std::nullopt;
    const QList<double>& c = *components;
    if (c.isEmpty())
        return QColor(0, 0, 0, 0); // "/C []": transparent
    const QVariant ca = value(QStringLiteral("CA"));
    const double alpha = (ca.typeId() == QMetaType::LongLong || ca.typeId() == QMetaType::Double) ? ca.toDouble() : 1.0;
    return fromComponents(c, alpha);
}

// An alpha of 0 is written as an empty array, which readColor turns back into transparent. Any
// other alpha is dropped: a half-transparent red is written as 1 0 0.
void PdfAnnotation::writeColor(const char* key, const std::optional<QColor>& color)
{
    // Alpha is never written as /CA here: opacity is its own property.
    if (!color)
        setValue(QString::fromLatin1(key), QVariant());
    else if (color->alpha() == 0)
        setValue(QString::fromLatin1(key), QVariantList());
    else
        setValue(QString::fromLatin1(key), rgbComponents(*color));
    if (d)
        d->appearanceStale = true;
}

std::optional<QColor> PdfAnnotation::color() const { return readColor("C"); }
void PdfAnnotation::setColor(const std::optional<QColor>& color) { writeColor("C", color); }
std::optional<QColor> PdfAnnotation::interiorColor() const { return readColor("IC"); }
void PdfAnnotation::setInteriorColor(const std::optional<QColor>& color) { writeColor("IC", color); }

// /BS wins over the older /Border, whose third number is the width: "0 0 2" gives 2. With neither
// the width is 1, the PDF default.
double PdfAnnotation::borderWidth() const
{
    const QVariantMap bs = value(QStringLiteral("BS")).toMap();
    const QVariant w = bs.value(QStringLiteral("/W"));
    if (w.typeId() == QMetaType::LongLong || w.typeId() == QMetaType::Double)
        return w.toDouble();
    const QList<double> border = numbers("Border");
    return border.size() >= 3 ? border[2] : 1.0;
}

// The map is read, changed and written back whole, so the style and dash entries in /BS survive.
void PdfAnnotation::setBorderWidth(double width)
{
    QVariantMap bs = value(QStringLiteral("BS")).toMap();
    bs.insert(QStringLiteral("/W"), width);
    setValue(QStringLiteral("BS"), bs);
    // An existing /Border is brought to the same width, so readers that look only there agree with
    // /BS; none is created.
    if (!numbers("Border").isEmpty())
        setValue(QStringLiteral("Border"), QVariantList{0, 0, width});
}

QList<double> PdfAnnotation::dashPattern() const
{
    // Names and keys carry their slash in these maps: "/S" is the style key, and "/D" is both the
    // dashed style's name and the key of its pattern.
    const QVariantMap bs = value(QStringLiteral("BS")).toMap();
    if (bs.value(QStringLiteral("/S")).toString() != QLatin1String("/D"))
        return {};
    const QVariant dash = bs.value(QStringLiteral("/D"));
    // A dashed style without a pattern means 3 on, 3 off in PDF. An empty list is returned only
    // for a border that is not dashed or whose pattern holds no numbers.
    return dash.isValid() ? toNumbers(dash) : QList<double>{3};
}

void PdfAnnotation::setDashPattern(const QList<double>& pattern)
{
    QVariantMap bs = value(QStringLiteral("BS")).toMap();
    // An empty pattern means solid: the style is set to /S and the old pattern removed, so that
    // dashPattern() returns an empty list again.
    if (pattern.isEmpty()) {
        bs.insert(QStringLiteral("/S"), QStringLiteral("/S"));
        bs.remove(QStringLiteral("/D"));
    } else {
        QVariantList dash;
        for (double v : pattern)
            dash.append(v);
        bs.insert(QStringLiteral("/S"), QStringLiteral("/D"));
        bs.insert(QStringLiteral("/D"), dash);
    }
    setValue(QStringLiteral("BS"), bs);
}

// Needs both ends: with fewer than four numbers in /L, this and endPoint() return (0, 0), which
// cannot be told from a line end at the corner.
QPointF PdfAnnotation::startPoint() const
{
    const QList<QPointF> l = pairs(numbers("L"), bounds().topLeft());
    return l.size() >= 2 ? l[0] : QPointF();
}

QPointF PdfAnnotation::endPoint() const
{
    const QList<QPointF> l = pairs(numbers("L"), bounds().topLeft());
    return l.size() >= 2 ? l[1] : QPointF();
}

// The corner is read from the bounds at the time of the call, so the points must be relative to
// the bounds as they stand then. The same holds for the quadrilaterals and ink paths below.
void PdfAnnotation::setLinePoints(const QPointF& start, const QPointF& end)
{
    setValue(QStringLiteral("L"), absolute({start, end}, bounds().topLeft()));
}

QList<QPointF> PdfAnnotation::quadrilateralPoints() const
{
    return pairs(numbers("QuadPoints"), bounds().topLeft());
}

void PdfAnnotation::setQuadrilateralPoints(const QList<QPointF>& points)
{
    setValue(QStringLiteral("QuadPoints"), absolute(points, bounds().topLeft()));
}

// /InkList is an array of arrays, one per stroke. A stroke with no usable pairs still yields an
// empty path, so indexes match the file's.
QList<QList<QPointF>> PdfAnnotation::inkPaths() const
{
    QList<QList<QPointF>> paths;
    const QPointF origin = bounds().topLeft();
    for (const QVariant& path : value(QStringLiteral("InkList")).toList())
        paths.append(pairs(toNumbers(path), origin));
    return paths;
}

void PdfAnnotation::setInkPaths(const QList<QList<QPointF>>& paths)
{
    const QPointF origin = bounds().topLeft();
    QVariantList list;
    for (const QList<QPointF>& path : paths)
        list.append(QVariant(absolute(path, origin)));
    setValue(QStringLiteral("InkList"), list);
}

namespace {

// These defaults are what the font getters report when /DA is missing or lacks the operator
// concerned.
struct DefaultAppearance {
    QString font;
    double size = 0;
    QColor color = Qt::black;
};

// A name token's text with its "#xx" escapes undone ("Times#20New#20Roman").
QString nameText(const QString& token)
{
    if (!token.contains(QLatin1Char('#')))
        return token;
    // Escapes stand for bytes, not characters, so they are undone on UTF-8 and decoded together at
    // the end: "#C3#A9" becomes one "é".
    const QByteArray raw = token.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        bool ok = false;
        // Both hex digits must exist within the name. A "#" without them, or "#00", stays in the
        // text as it is.
        const int code = i + 2 < raw.size() && raw[i] == '#' ? raw.mid(i + 1, 2).toInt(&ok, 16) : 0;
        if (ok && code > 0) {
            out += char(code);
            // Skips the two digits; the loop's own step passes the "#".
            i += 2;
        } else {
            out += raw[i];
        }
    }
    return QString::fromUtf8(out);
}

// "/Helv 12 Tf 1 0 0 rg": the last Tf and colour operator win.
DefaultAppearance parseDa(const QString& da)
{
    DefaultAppearance out;
    // Read for every text box at load: split by hand rather than by a pattern.
    QList<QStringView> tokens;
    // The tokens are views into `da`, which outlives them here; the font name is copied out before
    // returning.
    for (qsizetype i = 0; i < da.size();) {
        while (i < da.size() && da[i].isSpace())
            ++i;
        const qsizetype start = i;
        while (i < da.size() && !da[i].isSpace())
            ++i;
        if (i > start)
            tokens.append(QStringView(da).mid(start, i - start));
    }
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QStringView op = tokens[i];
        // Operands stand before their operator, so they are counted backwards. In "/Helv 12 Tf 1 0
        // 0 rg", Tf is token 2 and finds 12 one back and /Helv two back; rg is token 6 and finds
        // red three back. The `i >= n` tests below ensure that enough tokens precede the operator.
        auto operand = [&](qsizetype back) { return i - back >= 0 ? tokens[i - back] : QStringView(); };
        if (op == QLatin1String("Tf") && i >= 2) {
            out.font = nameText((operand(2).startsWith(QLatin1Char('/')) ? operand(2).mid(1) : operand(2)).toString());
            out.size = operand(1).toDouble();
        } else if (op == QLatin1String("g") && i >= 1) {
            const float g = operand(1).toFloat();
            out.color = QColor::fromRgbF(g, g, g);
        } else if (op == QLatin1String("rg") && i >= 3) {
            out.color = QColor::fromRgbF(operand(3).toFloat(), operand(2).toFloat(), operand(1).toFloat());
        } else if (op == QLatin1String("k") && i >= 4) {
            out.color = QColor::fromCmykF(operand(4).toFloat(), operand(3).toFloat(), operand(2).toFloat(),
                                          operand(1).toFloat()).toRgb();
        }
    }
    return out;
}

QString num(double v)
{
    // Four decimals without trailing zeros ("2.5", "10"); written for every
    // text box of a save, so without a pattern match.
    QString text = QString::number(v, 'f', 4);
    // The fixed decimals guarantee a point, which stops this loop before it reaches the zeros of a
    // whole number: "10.0000" becomes "10." and then "10".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

QString PdfAnnotation::fontName() const { return parseDa(value(QStringLiteral("DA")).toString()).font; }
double PdfAnnotation::fontSize() const { return parseDa(value(QStringLiteral("DA")).toString()).size; }
QColor PdfAnnotation::fontColor() const { return parseDa(value(QStringLiteral("DA")).toString()).color; }

// Writes the one form parseDa reads back: name, size and Tf, then three components and rg. The
// colour's alpha is not kept.
void PdfAnnotation::setFont(const QString& name, double size, const QColor& color)
{
    const QColor rgb = color.toRgb();
    const QString da = QString::fromLatin1(detail::serializeName(name)) + QLatin1Char(' ') + num(size) + QStringLiteral(" Tf ")
                       + num(rgb.redF()) + QLatin1Char(' ') + num(rgb.greenF()) + QLatin1Char(' ') + num(rgb.blueF())
                       + QStringLiteral(" rg");
    if (!d)
        return;
    DocLock lock(d->doc->mutex);
    const QByteArray syntax = detail::serializeText(da);
    detail::putParsed(mu::context(), d->doc->doc, d->obj, "DA", syntax);
    d->appearanceStale = true;
}

// Only a reference to a dictionary counts: pdf_is_indirect looks at the entry itself, pdf_is_dict
// at what it leads to. A missing entry, an inline dictionary or a dangling reference gives a null
// annotation. parent() and inReplyTo() follow the same rule.
PdfAnnotation PdfAnnotation::popup() const
{
    if (!d)
        return {};
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* ref = pdf_dict_get(ctx, d->obj, PDF_NAME(Popup));
    if (!pdf_is_indirect(ctx, ref) || !pdf_is_dict(ctx, ref))
        return {};
    return PdfAnnotation(detail::annotationState(d->doc, ref));
}

PdfAnnotation PdfAnnotation::parent() const
{
    if (!d)
        return {};
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* ref = pdf_dict_get(ctx, d->obj, PDF_NAME(Parent));
    if (!pdf_is_indirect(ctx, ref) || !pdf_is_dict(ctx, ref))
        return {};
    return PdfAnnotation(detail::annotationState(d->doc, ref));
}

PdfAnnotation PdfAnnotation::inReplyTo() const
{
    if (!d)
        return {};
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* ref = pdf_dict_get(ctx, d->obj, PDF_NAME(IRT));
    if (!pdf_is_indirect(ctx, ref) || !pdf_is_dict(ctx, ref))
        return {};
    return PdfAnnotation(detail::annotationState(d->doc, ref));
}

// Object numbers mean something only within one document, so a target from another is refused. It
// also means that the one lock taken here covers both annotations.
PdfStatus PdfAnnotation::setInReplyTo(const PdfAnnotation& target)
{
    if (!d || !target.d || target.d->doc != d->doc)
        return PdfStatus::failure(
            pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("no annotation of this document")));
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    mu::Caught caught = mu::guarded(ctx, [&] { pdf_dict_put(ctx, d->obj, PDF_NAME(IRT), target.d->obj); });
    return caught.failed() ? PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed)) : PdfStatus();
}

// Links both ways, /Popup here and /Parent there, so popup() and parent() find each other. A null
// popup removes this annotation's /Popup.
PdfStatus PdfAnnotation::setPopup(PdfAnnotation popup)
{
    if (!d)
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("null annotation")));
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    if (popup.isNull()) {
        mu::Caught caught = mu::guarded(ctx, [&] { pdf_dict_del(ctx, d->obj, PDF_NAME(Popup)); });
        return caught.failed() ? PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed)) : PdfStatus();
    }
    // Tested only after the null case, because a null popup has no state to ask for its document.
    if (popup.d->doc != d->doc)
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument,
                                           QStringLiteral("a popup joins its parent's document first")));
    mu::Caught caught = mu::guarded(ctx, [&] {
        pdf_dict_put(ctx, d->obj, PDF_NAME(Popup), popup.d->obj);
        pdf_dict_put(ctx, popup.d->obj, PDF_NAME(Parent), d->obj);
    });
    return caught.failed() ? PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed)) : PdfStatus();
}

// Answers only for a URI action; a jump within the document, or an address that is not a string,
// gives nullopt.
std::optional<QUrl> PdfAnnotation::url() const
{
    const QVariantMap action = value(QStringLiteral("A")).toMap();
    if (action.value(QStringLiteral("/S")).toString() != QLatin1String("/URI"))
        return std::nullopt;
    const QVariant uri = action.value(QStringLiteral("/URI"));
    if (uri.typeId() != QMetaType::QString)
        return std::nullopt;
    return QUrl(uri.toString());
}

void PdfAnnotation::setUrl(const QUrl& url)
{
    if (!d)
        return;
    DocLock lock(d->doc->mutex);
    // /URI is a byte string of 7-bit ASCII, so the encoded form is written.
    const QByteArray syntax = "<< /S /URI /URI " + detail::serializeText(QString::fromLatin1(url.toEncoded())) + " >>";
    fz_context* ctx = mu::context();
    detail::putParsed(ctx, d->doc->doc, d->obj, "A", syntax);
    // PDF does not allow /Dest beside /A, so the old target goes once the action is in place.
    mu::guarded(ctx, [&] { pdf_dict_del(ctx, d->obj, PDF_NAME(Dest)); });
}

std::optional<PdfDestination> PdfAnnotation::destination() const
{
    if (!d)
        return std::nullopt;
    DocLock lock(d->doc->mutex);
    return detail::readDestination(mu::context(), d->doc->doc, d->obj);
}

// Replaces the annotation's action with a GoTo whose target is the array "page /XYZ x y 0".
PdfStatus PdfAnnotation::setDestination(const PdfPage& page, const QPointF& point)
{
    if (!d || page.isNull() || page.d->doc != d->doc)
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument,
                                           QStringLiteral("destination page is not in this annotation's document")));
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    const float x = float(point.x()), y = float(point.y());
    pdf_obj* pageObj = page.d->obj;
    mu::Caught caught = mu::guarded(ctx, [&] {
        pdf_obj* action = pdf_dict_put_dict(ctx, d->obj, PDF_NAME(A), 3);
        pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(GoTo));
        pdf_obj* dest = pdf_dict_put_array(ctx, action, PDF_NAME(D), 5);
        pdf_array_push(ctx, dest, pageObj);
        pdf_array_push(ctx, dest, PDF_NAME(XYZ));
        pdf_array_push_real(ctx, dest, x);
        pdf_array_push_real(ctx, dest, y);
        // A zoom of 0 tells the viewer to keep its current magnification.
        pdf_array_push_int(ctx, dest, 0);
        pdf_dict_del(ctx, d->obj, PDF_NAME(Dest));
    });
    return caught.failed() ? PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed)) : PdfStatus();
}

} // namespace davu
