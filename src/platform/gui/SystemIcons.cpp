/*
 * Looks up icons by name in a tab-separated table compiled in as a Qt resource and builds them
 * through IconImage. The table is read once, on first use, and stays fixed afterwards. symbol and
 * the table half of asset go through a process-wide cache guarded by a mutex, so repeated requests
 * share one drawing. asset falls back to loose SVG and PNG resources, which are loaded anew on
 * each call.
 */
#include "SystemIcons.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <functional>

// Q_INIT_RESOURCE cannot be used inside a namespace, hence a function at global scope. It
// registers resources that a static library would otherwise not register by itself.
static void initSystemIconResources()
{
    Q_INIT_RESOURCE(SystemIcons);
}

namespace davu::SystemIcons {
namespace {

struct Entry {
    QString file;
    IconImage::ShapeMode mode = IconImage::ShapeMode::plain;
    // Set when the table gives a valid colour; it then also replaces currentColor in the drawing.
    std::optional<QColor> colour; // none: a template image
};

struct Table {
    QHash<QString, Entry> symbols;
    QHash<QString, Entry> assets;
    QStringList symbolOrder, assetOrder;
};

const Table& table()
{
    // A local static is initialised once even when threads race for it. If the resource cannot be
    // opened, the empty table is kept for the life of the process.
    static const Table t = [] {
        initSystemIconResources();
        Table out;
        QFile f(QStringLiteral(":/davu/icons/icons.tsv"));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // Columns are kind, name, file, then optional mode and colour. Empty cells are dropped
            // and later ones move left, so a row with a colour must also spell out its mode. A row
            // with fewer than three cells is skipped.
            const QStringList cols = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
            if (cols.size() < 3)
                continue;
            Entry e;
            e.file = cols[2];
            const QString mode = cols.value(3, QStringLiteral("plain"));
            // An unknown mode word falls back to plain.
            e.mode = mode == QLatin1String("fill")       ? IconImage::ShapeMode::fill
                     : mode == QLatin1String("knockout") ? IconImage::ShapeMode::knockout
                                                         : IconImage::ShapeMode::plain;
            const QString colour = cols.value(4, QStringLiteral("-"));
            if (colour != QLatin1String("-") && QColor::isValidColorName(colour))
                e.colour = QColor::fromString(colour);
            if (cols[0] == QLatin1String("symbol")) {
                // A repeated name keeps its last row here, while the order list gets an entry per
                // row.
                out.symbols.insert(cols[1], e);
                out.symbolOrder << cols[1];
            } else if (cols[0] == QLatin1String("asset")) {
                out.assets.insert(cols[1], e);
                out.assetOrder << cols[1];
            }
        }
        return out;
    }();
    return t;
}

QByteArray svgFile(const QString& file)
{
    QFile f(QStringLiteral(":/davu/icons/svg/%1.svg").arg(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qreal strokeFor(Weight weight)
{
    switch (weight) {
    case Weight::regular: return 2.0;
    case Weight::medium: return 2.2;
    case Weight::semibold: return 2.45;
    case Weight::bold: return 2.7;
    }
    // Reached only by a value outside the enumerators; the switch has no default so that compilers
    // can warn about a new weight without a case.
    return 2.0;
}

IconImage fromEntry(const Entry& e, QSizeF size, qreal stroke)
{
    const QByteArray svg = svgFile(e.file);
    if (svg.isEmpty())
        return {};
    return IconImage::fromSvg(svg, size, !e.colour.has_value(), e.mode, stroke,
                              e.colour.value_or(QColor(Qt::black)));
}

// Each drawing is parsed once and shared by every view that shows it.
IconImage cached(const QString& key, const std::function<IconImage()>& make)
{
    static QMutex mutex;
    static QHash<QString, IconImage> cache;
    // Held while make runs, so two threads cannot build the same key twice. make must not call
    // cached itself: the mutex is not recursive and would deadlock.
    QMutexLocker lock(&mutex);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    IconImage made = make();
    // Null results are stored too, so a drawing that failed to load is not tried again.
    cache.insert(key, made);
    return made;
}

} // namespace

IconImage symbol(const QString& name, qreal pointSize, Weight weight,
                 const QString& accessibilityDescription)
{
    const auto it = table().symbols.constFind(name);
    if (it == table().symbols.constEnd() || pointSize <= 0)
        return {};
    // A symbol glyph is a little taller than its point size.
    const qreal side = pointSize * 1.15;
    const Entry entry = *it;
    // Size and weight are part of the key because the cached icon carries both: its logical size,
    // and the stroke width written into the SVG before parsing.
    const QString key = QStringLiteral("symbol:%1:%2:%3").arg(name).arg(pointSize).arg(int(weight));
    // The lambda may capture by reference because cached calls it before returning. The
    // description is put on the returned copy, so the cached icon stays free of any caller's text.
    return cached(key, [&] { return fromEntry(entry, QSizeF(side, side), strokeFor(weight)); })
        .withAccessibilityDescription(accessibilityDescription);
}

IconImage asset(const QString& name)
{
    if (name.isEmpty())
        return {};
    const auto it = table().assets.constFind(name);
    if (it != table().assets.constEnd()) {
        const Entry entry = *it;
        return cached(QStringLiteral("asset:") + name, [&] { return fromEntry(entry, QSizeF(24, 24), 2.0); });
    }
    // Names arrive from callers and stored data: only plain asset names reach
    // the resource lookup.
    if (name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')))
        return {};
    const QString svgPath = QStringLiteral(":/davu/assets/%1.svg").arg(name);
    // An SVG wins over a PNG of the same name.
    if (QFile::exists(svgPath)) {
        QFile f(svgPath);
        if (f.open(QIODevice::ReadOnly))
            return IconImage::fromSvg(f.readAll(), QSizeF(24, 24), false);
    }
    const QString pngPath = QStringLiteral(":/davu/assets/%1.png").arg(name);
    if (QFile::exists(pngPath)) {
        QImage image(pngPath);
        if (!image.isNull()) {
            // The ratio must be set before fromImage, which divides by it: 48 × 48 pixels give a
            // logical size of 24 × 24.
            image.setDevicePixelRatio(2.0); // assets are kept at twice their point size
            return IconImage::fromImage(image);
        }
    }
    return {};
}

QStringList symbolNames() { return table().symbolOrder; }
QStringList assetNames() { return table().assetOrder; }

} // namespace davu::SystemIcons
