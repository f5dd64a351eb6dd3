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
    QFont f = baseFont(font(id));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    f.setPointSizeF(pointSize * 72.0 / (dpi > 0 ? dpi : 96.0));
    return f;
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
    QFont f = baseFont(font(fontId));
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
    // Each run carries its own face: characters missing from the handwriting
    // font come from a fallback family.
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
