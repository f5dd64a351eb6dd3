#include "signatures/core/SignatureFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QRawFont>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace davu {
namespace {

QMutex& glyphCacheLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, QPainterPath>& glyphCache()
{
    static QHash<QString, QPainterPath> cache;
    return cache;
}

constexpr int glyphCacheLimit = 64;

// Whether each catalogue face is installed, looked up once per process.
bool installedCached(const SignatureFonts::Font& entry)
{
    static const std::vector<bool> flags = [] {
        std::vector<bool> out;
        for (const auto& f : SignatureFonts::all())
            out.push_back(SignatureFonts::isInstalled(f));
        return out;
    }();
    const auto& all = SignatureFonts::all();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == entry)
            return flags[i];
    }
    return SignatureFonts::isInstalled(entry);
}

// The face of an entry without a size: the installed family and style, or the
// italic interface font.
QFont baseFont(const SignatureFonts::Font& entry)
{
    if (installedCached(entry)) {
        QFont f = QFontDatabase::font(entry.family, entry.style, 12);
        f.setStyleStrategy(QFont::PreferOutline);
        return f;
    }
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setItalic(true);
    return f;
}

// A face drawn instead of an entry's own when that lacks letters of a name.
struct StandIn {
    QString family;
    QString style;
};

// Per entry id, plainer faces of a like cut from the fonts every
// installation has; they hold the accented letters of Latin scripts
// (Vietnamese among them) that the handwriting faces lack.
const std::vector<StandIn>& standInsOf(const QString& id)
{
    static const std::vector<std::pair<QString, std::vector<StandIn>>> table = {
        {"snell", {{"Liberation Serif", "Bold Italic"}}},
        {"savoye", {{"Liberation Serif", "Italic"}}},
        {"noteworthy", {{"Liberation Sans", "Italic"}}},
        {"marker", {{"Liberation Sans", "Bold Italic"}}},
        {"chalkboard", {{"DejaVu Sans", "Book"}, {"Liberation Sans", "Regular"}}},
        {"baskerville", {{"DejaVu Serif", "Bold Italic"}, {"Liberation Serif", "Bold Italic"}}},
    };
    static const std::vector<StandIn> none;
    for (const auto& [entryId, standIns] : table)
        if (entryId == id)
            return standIns;
    return none;
}

// The face (without a size) a text is drawn in for an entry, and the stand-in
// it is, if any.
std::pair<QFont, const StandIn*> faceForText(const QString& text, const SignatureFonts::Font& entry)
{
    const QFont own = baseFont(entry);
    if (SignatureFonts::covers(own, text))
        return {own, nullptr};
    for (const StandIn& standIn : standInsOf(entry.id)) {
        if (!QFontDatabase::styles(standIn.family).contains(standIn.style))
            continue;
        QFont face = QFontDatabase::font(standIn.family, standIn.style, 12);
        face.setStyleStrategy(QFont::PreferOutline);
        if (SignatureFonts::covers(face, text))
            return {face, &standIn};
    }
    return {own, nullptr};
}

// A face at a size in points where one point is one logical pixel.
QFont atLogicalSize(QFont face, qreal pointSize)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    face.setPointSizeF(pointSize * 72.0 / (dpi > 0 ? dpi : 96.0));
    return face;
}

} // namespace

const std::vector<SignatureFonts::Font>& SignatureFonts::all()
{
    // Debian's handwriting families stand in for the faces the stored ids were named after.
    static const std::vector<Font> fonts = {
        {"snell", "Dancing Script", "DancingScript-Bold", "Dancing Script", "Bold"},
        {"savoye", "Kristi", "Kristi-Medium", "Kristi", "Medium"},
        {"noteworthy", "Humor Sans", "HumorSans", "Humor Sans", "Regular"},
        {"marker", "Kaushan Script", "KaushanScript-Regular", "Kaushan Script", "Regular"},
        {"chalkboard", "Comic Neue", "ComicNeue-Regular", "Comic Neue", "Regular"},
        {"baskerville", "Baskervald ADF", "BaskervaldADFStd-BoldItalic", "Baskervald ADF Std", "Bold Italic"},
    };
    return fonts;
}

const SignatureFonts::Font& SignatureFonts::font(const std::optional<QString>& id)
{
    const auto& fonts = all();
    if (id) {
        for (const Font& f : fonts) {
            if (f.id == *id)
                return f;
        }
    }
    return fonts.front();
}

bool SignatureFonts::isInstalled(const Font& font)
{
    if (!QFontDatabase::families().contains(font.family))
        return false;
    return QFontDatabase::styles(font.family).contains(font.style);
}

QFont SignatureFonts::nsFont(const std::optional<QString>& id, qreal pointSize)
{
    return atLogicalSize(baseFont(font(id)), pointSize);
}

QFont SignatureFonts::textFont(const QString& text, const std::optional<QString>& id, qreal pointSize)
{
    return atLogicalSize(faceForText(text, font(id)).first, pointSize);
}

QString SignatureFonts::textFontName(const QString& text, const std::optional<QString>& id)
{
    const Font& entry = font(id);
    const StandIn* standIn = faceForText(text, entry).second;
    return standIn ? standIn->family : entry.name;
}

bool SignatureFonts::covers(const QFont& face, const QString& text)
{
    const QRawFont raw = QRawFont::fromFont(face);
    if (!raw.isValid())
        return false;
    const auto has = [&raw](char32_t c) {
        const QChar::Category category = QChar::category(c);
        return QChar::isSpace(c) || category == QChar::Other_Format || category == QChar::Other_Control
               || raw.supportsCharacter(uint(c));
    };
    // Composed first: a font may hold "ễ" whole, or "e" and its two accents.
    for (const char32_t c : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        if (has(c))
            continue;
        const QList<uint> parts = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D).toUcs4();
        if (parts.size() < 2 || !std::all_of(parts.begin(), parts.end(), [&has](uint part) { return has(part); }))
            return false;
    }
    return true;
}

QString SignatureFonts::glyphCacheKey(const QString& trimmedText, const std::optional<QString>& fontId)
{
    return fontId.value_or(QString()) + QChar(0x0001) + trimmedText;
}

int SignatureFonts::glyphCacheCount()
{
    QMutexLocker locker(&glyphCacheLock());
    return int(glyphCache().size());
}

void SignatureFonts::emptyGlyphCache()
{
    QMutexLocker locker(&glyphCacheLock());
    glyphCache().clear();
}

std::optional<QPainterPath> SignatureFonts::glyphPath(const QString& text, const std::optional<QString>& fontId)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString key = glyphCacheKey(trimmed, fontId);
    {
        QMutexLocker locker(&glyphCacheLock());
        auto it = glyphCache().constFind(key);
        if (it != glyphCache().constEnd())
            return *it;
    }
    // Built without the lock: two threads may build the same outline, and the
    // later store replaces an equal path.
    std::optional<QPainterPath> outline = buildOutline(trimmed, fontId);
    if (!outline)
        return std::nullopt;
    QMutexLocker locker(&glyphCacheLock());
    if (glyphCache().size() > glyphCacheLimit)
        glyphCache().clear();
    glyphCache().insert(key, *outline);
    return outline;
}

std::optional<QPainterPath> SignatureFonts::buildOutline(const QString& text, const std::optional<QString>& fontId)
{
    QFont f = faceForText(text, font(fontId)).first;
    // 100 pixels on a font-unit basis: outline coordinates come out in points.
    f.setPixelSize(100);
    QTextLayout layout(text, f);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return std::nullopt;
    }
    line.setLineWidth(1.0e7);
    layout.endLayout();

    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // Each run carries its own face: characters no face chosen above holds
    // come from a fallback family.
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const qsizetype n = std::min(glyphs.size(), positions.size());
        for (qsizetype i = 0; i < n; ++i) {
            const QPainterPath glyph = raw.pathForGlyph(glyphs[i]);
            if (!glyph.isEmpty())
                path.addPath(glyph.translated(positions[i]));
        }
    }
    // Layout space grows downwards; the outline is handed out growing upwards.
    path = QTransform(1, 0, 0, -1, 0, 0).map(path);
    const QRectF box = path.boundingRect();
    if (box.isNull() || box.width() <= 0.5 || box.height() <= 0.5)
        return std::nullopt;
    path.translate(-box.left(), -box.top());
    path.setFillRule(Qt::WindingFill);
    return path;
}

} // namespace davu
