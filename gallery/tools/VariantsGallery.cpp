// The remaining variants: every note icon, the three signature kinds, the
// four measurements, links too small for a badge, and opacity.
#include "Gallery.h"
#include "GallerySheet.h"

#include "model/ImageStorageService.h"
#include "render/MeasureMath.h"

#include <QDir>
#include <QTemporaryDir>

using namespace davu;
using namespace davu::gallery;

namespace {

// Cells fill the grid row by row, each 150 wide and 130 high, with the label point near the foot
// and a 110 by 90 box inset by 20 and 15. With six columns, i = 17 is column 5 of row 2: x = 750,
// y = 260, box at (770, 275), label at (756, 384).
QRectF slot(Sheet& s, int i, const QString& label, int columns = 6)
{
    const double x = (i % columns) * 150, y = (i / columns) * 130;
    s.labels.emplace_back(QPointF(x + 6, y + 124), label);
    return QRectF(x + 20, y + 15, 110, 90);
}

// The counter i runs through all the blocks, so a new block takes the next cell and shifts those
// after it. The blocks use 16 + 3 + 4 + 3 = 26 cells, the last one in row 4; past 30 cells the
// caller's sheet of five rows would be too low.
void fill(Sheet& s, const QString& picture)
{
    int i = 0;
    const char* icons[] = {"comment", "key", "note", "help", "book", "warning", "idea", "important",
                           "star", "flag", "heart", "bookmark", "pin", "bell", "info", "done"};
    // The same k picks the label and, through the cast, the icon, so the names must follow the
    // order of NoteIconType, and the bound must not exceed the length of the list.
    for (int k = 0; k < 16; ++k) {
        const QRectF c = slot(s, i++, QStringLiteral("note: %1").arg(icons[k]));
        StickyNoteAnnotation note;
        note.id = QUuid::createUuid();
        note.iconType = NoteIconType(k);
        note.color = k % 2 ? QStringLiteral("#FFCC00") : QStringLiteral("#FF9500");
        note.bounds = s.at(c.x() + 35, c.y() + 25, 40, 40);
        s.store->addAnnotation(note);
    }
    {
        const QRectF c = slot(s, i++, "signature: drawn");
        SignatureAnnotation sig;
        sig.id = QUuid::createUuid();
        sig.color = QStringLiteral("#1F2733");
        sig.kind = SignatureKind::draw;
        std::vector<QPointF> stroke;
        std::vector<double> widths;
        // 31 points, with t going from 0 to 1. The factor 1 - t damps the wave until the stroke
        // ends at height 45, where it began, and the widths swing between 1 and 3.5. Each pass
        // adds a point and its width, which keeps the two lists equally long.
        for (int k = 0; k <= 30; ++k) {
            const double t = k / 30.0;
            stroke.push_back(s.point(c.x() + 5 + 100 * t, c.y() + 45 + 25 * std::sin(t * 9) * (1 - t)));
            widths.push_back(1 + 2.5 * std::abs(std::cos(t * 5)));
        }
        sig.strokes = {stroke};
        sig.pointWidths = std::vector<std::vector<double>>{widths};
        sig.bounds = s.at(c.x(), c.y(), c.width(), c.height());
        s.store->addAnnotation(sig);
    }
    {
        const QRectF c = slot(s, i++, "signature: typed, wide box");
        SignatureAnnotation sig;
        sig.id = QUuid::createUuid();
        sig.color = QStringLiteral("#2D5BFF");
        sig.kind = SignatureKind::text;
        sig.text = QStringLiteral("J. Tran");
        sig.bounds = s.at(c.x(), c.y() + 30, c.width(), 30);
        s.store->addAnnotation(sig);
    }
    {
        const QRectF c = slot(s, i++, "signature: image");
        SignatureAnnotation sig;
        sig.id = QUuid::createUuid();
        sig.kind = SignatureKind::image;
        // Only the bare file name is stored; the caller has put the file itself in the folder of
        // the canvas's image service.
        sig.imageFileName = picture;
        sig.bounds = s.at(c.x(), c.y() + 20, c.width(), 50);
        s.store->addAnnotation(sig);
    }
    const std::pair<MeasureKind, const char*> kinds[] = {{MeasureKind::distance, "distance"},
                                                         {MeasureKind::perimeter, "perimeter"},
                                                         {MeasureKind::area, "area"},
                                                         {MeasureKind::angle, "angle"}};
    for (const auto& [kind, name] : kinds) {
        const QRectF c = slot(s, i++, QStringLiteral("measure: %1").arg(name));
        MeasureAnnotation m;
        m.id = QUuid::createUuid();
        m.kind = kind;
        m.color = QStringLiteral("#FF3B30");
        m.fillColor = QStringLiteral("#FF3B30");
        m.isClosed = kind == MeasureKind::area;
        // Three vertices serve the perimeter and the angle; the distance drops the last to keep
        // two, and the area gains a fourth.
        m.vertices = {s.point(c.left(), c.bottom()), s.point(c.left() + 30, c.top()), s.point(c.right(), c.top() + 30)};
        if (kind == MeasureKind::distance)
            m.vertices.pop_back();
        if (kind == MeasureKind::area)
            m.vertices.push_back(s.point(c.right() - 10, c.bottom()));
        // Worked out from the final vertices, so it must follow the changes above.
        m.bounds = MeasureMath::computedBounds(m);
        s.store->addAnnotation(m);
    }
    {
        const QRectF c = slot(s, i++, "links: 10 high, 60 × 60");
        LinkAnnotation small;
        small.id = QUuid::createUuid();
        small.color = QStringLiteral("#2D5BFF");
        small.bounds = s.at(c.x(), c.y(), c.width(), 10);
        s.store->addAnnotation(small);
        // The copy takes the id along with the colour, hence the new id before it is stored.
        LinkAnnotation square = small;
        square.id = QUuid::createUuid();
        square.bounds = s.at(c.x() + 25, c.y() + 25, 60, 60);
        s.store->addAnnotation(square);
    }
    {
        const QRectF c = slot(s, i++, "opacity 1, 0.5, 0.2");
        for (int k = 0; k < 3; ++k) {
            RedactAnnotation r;
            r.id = QUuid::createUuid();
            r.color = QStringLiteral("#7D3CFF");
            r.opacity = k == 0 ? 1 : k == 1 ? 0.5 : 0.2;
            // Shifts of 30 and 20 make neighbouring squares overlap, and the third ends at 60 + 50
            // = 110 across and 40 + 50 = 90 down, just filling the box.
            r.bounds = s.at(c.x() + k * 30, c.y() + k * 20, 50, 50);
            s.store->addAnnotation(r);
        }
    }
    {
        const QRectF c = slot(s, i++, "ink on a page turned 0°, opacity 0.5");
        InkAnnotation ink;
        ink.id = QUuid::createUuid();
        ink.color = QStringLiteral("#34C759");
        ink.lineWidth = 8;
        ink.opacity = 0.5;
        ink.strokes = {{s.point(c.left(), c.top()), s.point(c.right(), c.bottom())},
                       {s.point(c.left(), c.bottom()), s.point(c.right(), c.top())}};
        ink.bounds = InkAnnotation::strokeBounds(ink.strokes, 8);
        s.store->addAnnotation(ink);
    }
}

} // namespace

DAVU_GALLERY(canvas_variants)
{
    // The variables must change before the image service is made, so that a folder derived from
    // them falls in the temporary home and not in the user's own. Being declared first, home is
    // destroyed, and its folder removed, after everything else here.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    const auto images = std::make_shared<ImageStorageService>();
    QImage picture(200, 80, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        // The painter has its own scope so that it has finished with the picture before the
        // picture is saved.
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(31, 39, 51), 5, Qt::SolidLine, Qt::RoundCap));
        QPainterPath path;
        path.moveTo(10, 60);
        path.cubicTo(50, -20, 80, 120, 120, 30);
        path.cubicTo(140, 0, 160, 80, 190, 40);
        p.drawPath(path);
    }
    picture.save(QDir(images->storageDirectory()).filePath(QStringLiteral("signature.png")));
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        // Six columns of 150 make the width of 900. Each appearance gets a new sheet, so its store
        // starts without the annotations of the one before.
        Sheet sheet(QSizeF(900, 130 * 5), 1.25);
        sheet.canvas.setImageService(images);
        fill(sheet, QStringLiteral("signature.png"));
        save(sheet.render(appearance), out,
             appearance == Appearance::light ? QStringLiteral("variants_light") : QStringLiteral("variants_dark"));
    }
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}
