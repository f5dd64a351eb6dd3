/*
 * Converts colours, typed numbers and images between the forms the model holds and the forms that
 * are stored or entered, with a little geometry on angles and rectangles. The conversions that can
 * fail return an empty optional instead of throwing or substituting a default. Typed numbers are
 * first reduced to plain ASCII with a point and then read by posixStrtod; both picture formats
 * share encodeImage. The one thing kept between calls is a numeric locale object, created on first
 * use.
 */
#include "model/ModelHelpers.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace davu {

namespace {

int componentByte(float component)
{
    // Rounded half away from zero, then clamped: an extended-range colour must
    // still give two hex digits per component.
    const double scaled = std::round(double(component) * 255.0);
    return int(std::clamp(scaled, 0.0, 255.0));
}

// strtod in the POSIX locale, whatever the process locale is.
std::optional<double> posixStrtod(const QByteArray& bytes)
{
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    const char* begin = bytes.constData();
    char* end = nullptr;
    const double value = strtod_l(begin, &end, cLocale);
    // The whole text has to be consumed, so "12abc" is refused instead of being read as 12.
    if (end == begin || end != begin + bytes.size())
        return std::nullopt;
    // strtod itself accepts "inf" and "nan" and turns "1e999" into infinity; none of these may
    // leave here.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

bool isTrimmedSpace(QChar c) { return c == u' ' || c == u'\t'; }

std::optional<QByteArray> encodeImage(const QImage& image, const char* format, int quality)
{
    // A negative quality means the writer keeps its own default.
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QString> hexString(const QColor& color)
{
    if (!color.isValid())
        return std::nullopt;
    // Extended colours stay as they are, so components beyond 0...1 reach componentByte and are
    // clamped there.
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    if (!rgb.isValid())
        return std::nullopt;
    // Written by hand: every annotation's colour goes through here at load.
    static constexpr char digits[] = "0123456789ABCDEF";
    // Index 0 keeps its '#'; the loop overwrites the other six, component i landing at 1 + 2i and
    // 2 + 2i.
    QString out(7, u'#');
    const int bytes[] = {componentByte(rgb.redF()), componentByte(rgb.greenF()), componentByte(rgb.blueF())};
    for (int i = 0; i < 3; ++i) {
        out[1 + 2 * i] = QLatin1Char(digits[(bytes[i] >> 4) & 15]);
        out[2 + 2 * i] = QLatin1Char(digits[bytes[i] & 15]);
    }
    return out;
}

std::optional<QColor> colorFromHex(const QString& text)
{
    QString s = text.trimmed();
    s.remove(u'#');
    // A "0x" prefix counts towards the six characters, leaving four digits: "0x12AB" gives red 0,
    // green 0x12, blue 0xAB.
    if (s.size() != 6)
        return std::nullopt;
    int pos = 0;
    if (s.startsWith(u"0x", Qt::CaseInsensitive))
        pos = 2;
    unsigned value = 0;
    int digits = 0;
    for (; pos < s.size(); ++pos) {
        const int d = QChar(s[pos]).isDigit() ? s[pos].unicode() - '0'
                      : (s[pos] >= u'a' && s[pos] <= u'f') ? s[pos].unicode() - 'a' + 10
                      : (s[pos] >= u'A' && s[pos] <= u'F') ? s[pos].unicode() - 'A' + 10
                                                            : -1;
        // isDigit also accepts digits of other scripts, whose code minus '0' is a large positive
        // number; the ASCII test stops those.
        if (d < 0 || s[pos].unicode() > 0x7f)
            break;
        value = value * 16 + unsigned(d);
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return QColor::fromRgbF(float(((value >> 16) & 0xff) / 255.0), float(((value >> 8) & 0xff) / 255.0),
                            float((value & 0xff) / 255.0), 1.0f);
}

std::optional<double> parseDecimal(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString s = *text;
    qsizetype b = 0, e = s.size();
    while (b < e && isTrimmedSpace(s[b]))
        ++b;
    while (e > b && isTrimmedSpace(s[e - 1]))
        --e;
    s = s.mid(b, e - b);
    if (s.isEmpty())
        return std::nullopt;

    // The pieces hold no slash, so the recursion goes one level deep, and each piece may use its
    // own separators and spaces. "1/4" gives 0.25; "1/2/3" and "/4" are refused for their piece
    // count.
    if (s.contains(u'/')) {
        const QStringList pieces = s.split(u'/', Qt::SkipEmptyParts);
        if (pieces.size() != 2)
            return std::nullopt;
        const auto numerator = parseDecimal(pieces[0]);
        const auto denominator = parseDecimal(pieces[1]);
        if (!numerator || !denominator || *denominator == 0)
            return std::nullopt;
        // Two finite numbers can still overflow when divided, as 1e300 by 1e-300 does.
        const double q = *numerator / *denominator;
        if (!std::isfinite(q))
            return std::nullopt;
        return q;
    }

    s.remove(u' ');
    const qsizetype lastComma = s.lastIndexOf(u',');
    const qsizetype lastDot = s.lastIndexOf(u'.');
    // With both separators present, the later one is the decimal sign and the other is grouping:
    // "1.234,5" and "1,234.5" both become "1234.5".
    if (lastComma >= 0 && lastDot >= 0) {
        if (lastDot < lastComma) {
            s.remove(u'.');
            s.replace(u',', u'.');
        } else {
            s.remove(u',');
        }
    } else if (lastComma >= 0) {
        // A lone comma is a decimal sign, so "1,234" is 1.234. Several commas become several
        // points, which posixStrtod refuses.
        s.replace(u',', u'.');
    }
    // strtod would skip leading white space; a number must start at the first character.
    if (s.isEmpty() || s[0].isSpace())
        return std::nullopt;
    // Anything outside ASCII cannot be part of a number; refuse before converting.
    for (QChar c : s)
        if (c.unicode() > 0x7f || c.unicode() == 0)
            return std::nullopt;
    return posixStrtod(s.toLatin1());
}

std::optional<QByteArray> pngData(const QImage& image)
{
    return encodeImage(image, "png", -1);
}

std::optional<QByteArray> jpegData(const QImage& image, double compressionFactor)
{
    // A factor that is not finite counts as full quality; 0.85 becomes 85 on the writer's 0...100
    // scale.
    const double f = std::isfinite(compressionFactor) ? std::clamp(compressionFactor, 0.0, 1.0) : 1.0;
    // JPEG has no alpha channel, so the image is made opaque before encoding.
    QImage opaque = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image;
    return encodeImage(opaque, "jpeg", int(std::lround(f * 100)));
}

PasswordWriteOptions passwordWriteOptions(const std::optional<QString>& password)
{
    // An empty password is treated like none, leaving both options unset; otherwise user and owner
    // share the same one.
    if (!password || password->isEmpty())
        return {};
    return {*password, *password};
}

QuadTextScanState quadTextScanStart(const std::optional<std::vector<QRectF>>& quads)
{
    QuadTextScanState state;
    if (quads) {
        state.quads.reserve(quads->size());
        // Normalized rectangles have no negative width or height. A missing list and an empty one
        // give the same state.
        for (const QRectF& q : *quads)
            state.quads.push_back(q.normalized());
    }
    return state;
}

double degreesWithinHalfTurn(double degrees)
{
    // fmod keeps the sign and leaves a value strictly between -360 and 360, so one turn of
    // correction is enough: 270 becomes -90, and -180 becomes 180.
    double d = std::fmod(degrees, 360.0);
    if (d > 180)
        d -= 360;
    else if (d <= -180)
        d += 360;
    return d;
}

bool rectsContainPoint(const std::vector<QRectF>& rects, const QRectF& rect)
{
    const QPointF m = rect.center();
    return std::any_of(rects.begin(), rects.end(), [&](const QRectF& r) {
        // Edges count as inside: a rectangle from 10 to 20 accepts a centre from 9 to 21 on that
        // axis.
        const QRectF q = r.normalized();
        return q.left() - 1 <= m.x() && m.x() <= q.right() + 1 && q.top() - 1 <= m.y() && m.y() <= q.bottom() + 1;
    });
}

} // namespace davu
