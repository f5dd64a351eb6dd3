// Every annotation kind as the canvas draws it, light and dark.
#include "Gallery.h"
#include "GallerySheet.h"

#include "model/ImageStorageService.h"
#include "render/MeasureMath.h"

#include <QDir>
#include <cstdio>
#include <QTemporaryDir>

using namespace davu;
using namespace davu::gallery;

namespace {

// Fills in what the kinds in this gallery share and leaves every other field at its default. A new
// id per call keeps annotations apart within one store.
template <typename K> K base(const QRectF& bounds, const QString& colour)
{
    K k;
    k.id = QUuid::createUuid();
    k.bounds = bounds;
    k.color = colour;
    return k;
}

// A stored picture for the image, chart and image-signature kinds, written
// into a private documents folder.
QString writePicture()
{
    ImageStorageService images;
    // The pixels start out undefined; the opaque gradient then covers the whole rectangle, so none
    // are left unset.
    QImage picture(160, 100, QImage::Format_ARGB32);
    QPainter p(&picture);
    QLinearGradient g(0, 0, 160, 100);
    g.setColorAt(0, QColor(52, 120, 246));
    g.setColorAt(1, QColor(175, 82, 222));
    p.fillRect(picture.rect(), g);
    p.setPen(QPen(Qt::white, 6));
    p.drawLine(20, 80, 60, 40);
    p.drawLine(60, 40, 100, 60);
    p.drawLine(100, 60, 140, 20);
    // The painter has to finish with the picture before it is saved.
    p.end();
    const QString path = QDir(images.storageDirectory()).filePath(QStringLiteral("gallery-picture.png"));
    if (!picture.save(path))
        std::printf("could not write %s\n", qPrintable(path));
    // The bare file name is returned, not the path, because that is what the annotations carry in
    // imageFileName. It can be found again only while the storage folder stays the same.
    return QStringLiteral("gallery-picture.png");
}

// Adds one block per kind, and each block takes the next place on the grid. The 16 blocks fill the
// 600 by 520 sheet exactly, so a seventeenth would start at y 520, below the page, unless the
// sheet is made taller. A block added in the middle shifts all later ones.
void fillKinds(Sheet& s, const QString& picture)
{
    // Places cell i in a grid of four columns, queues its label and returns the drawing box in
    // canvas coordinates, not page space. For i = 5 the cell starts at (150, 130), the label
    // baseline is at (156, 254) and the box is (170, 145, 110, 90).
    auto cell = [&](int i, const QString& label) {
        const double x = (i % 4) * 150, y = (i / 4) * 130;
        s.labels.emplace_back(QPointF(x + 6, y + 124), label);
        return QRectF(x + 20, y + 15, 110, 90);
    };
    int i = 0;
    {
        const QRectF c = cell(i++, "ink (uniform, variable)");
        auto ink = base<InkAnnotation>(s.at(c.x(), c.y(), c.width(), c.height()), "#1F2733");
        ink.lineWidth = 3;
        std::vector<QPointF> wave, wave2;
        // The 21 points run 20 × 5.5 = 110 across, the full box width. The waves stay within 10 to
        // 40 and 53 to 77 below the box top, so they neither meet nor leave the box.
        for (int k = 0; k <= 20; ++k) {
            wave.push_back(s.point(c.x() + k * 5.5, c.y() + 25 + 15 * std::sin(k / 3.0)));
            wave2.push_back(s.point(c.x() + k * 5.5, c.y() + 65 + 12 * std::cos(k / 2.5)));
        }
        ink.strokes = {wave};
        s.store->addAnnotation(ink);
        auto marker = base<InkAnnotation>(s.at(c.x(), c.y(), c.width(), c.height()), "#E5399B");
        marker.strokes = {wave2};
        std::vector<double> widths;
        // One width for each of the 21 points of wave2, between 1 and 7. The two loops must keep
        // the same count, as the widths are matched to points by position.
        for (int k = 0; k <= 20; ++k)
            widths.push_back(1 + 6 * std::abs(std::sin(k / 4.0)));
        // The outer list runs parallel to strokes, so one stroke needs exactly one inner list.
        marker.pointWidths = std::vector<std::vector<double>>{widths};
        s.store->addAnnotation(marker);
    }
    {
        const QRectF c = cell(i++, "shape (rect, fill, dashed)");
        auto shape = base<ShapeAnnotation>(s.at(c.x(), c.y(), c.width(), c.height()), "#2D5BFF");
        shape.lineWidth = 3;
        shape.fillColor = QStringLiteral("#CFE0FF");
        shape.borderStyle = BorderStyle::dashed;
        // The corners repeat the bounds in page space: the start is the upper left of the box and
        // the end the lower right.
        shape.startPoint = s.point(c.left(), c.top());
        shape.endPoint = s.point(c.right(), c.bottom());
        s.store->addAnnotation(shape);
    }
    {
        const QRectF c = cell(i++, "free text (border, background)");
        auto text = base<FreeTextAnnotation>(s.at(c.x(), c.y(), c.width(), c.height()), "#1F2733");
        text.text = QStringLiteral("Check the totals on page 3 before sending.");
        text.fontSize = 12;
        text.backgroundColor = QStringLiteral("#FFF6C2");
        text.borderColor = QStringLiteral("#C99A00");
        text.borderWidth = 1.5;
        s.store->addAnnotation(text);
    }
    {
        const QRectF c = cell(i++, "sticky note");
        // The note is centred in its box: 35 + 40 + 35 = 110 across and 25 + 40 + 25 = 90 down.
        auto note = base<StickyNoteAnnotation>(s.at(c.x() + 35, c.y() + 25, 40, 40), "#FFCC00");
        s.store->addAnnotation(note);
    }
    {
        const QRectF c = cell(i++, "image");
        auto image = base<ImageAnnotation>(s.at(c.x(), c.y() + 10, c.width(), 70), "#000000");
        image.imageFileName = picture;
        s.store->addAnnotation(image);
    }
    {
        const QRectF c = cell(i++, "stamp");
        auto stamp = base<StampAnnotation>(s.at(c.x(), c.y() + 20, c.width(), 50), "#000000");
        stamp.imageAssetName = QStringLiteral("approved_classic");
        s.store->addAnnotation(stamp);
    }
    {
        const QRectF c = cell(i++, "signature (typed)");
        auto sig = base<SignatureAnnotation>(s.at(c.x(), c.y() + 20, c.width(), 50), "#1F2733");
        sig.kind = SignatureKind::text;
        sig.text = QStringLiteral("Ann Lee");
        s.store->addAnnotation(sig);
    }
    {
        const QRectF c = cell(i++, "sticker");
        auto sticker = base<StickerAnnotation>(s.at(c.x() + 25, c.y() + 10, 60, 60), "#000000");
        sticker.imageAssetName = QStringLiteral("hand_thumb_up");
        s.store->addAnnotation(sticker);
    }
    {
        const QRectF c = cell(i++, "text markup (4 types)");
        const TextMarkupType types[] = {TextMarkupType::highlight, TextMarkupType::underline,
                                        TextMarkupType::strikethrough, TextMarkupType::squiggly};
        const char* colours[] = {"#FFD60A", "#2D5BFF", "#FF3B30", "#34C759"};
        for (int k = 0; k < 4; ++k) {
            // Rows are 22 apart and 14 high, so the last ends at 66 + 14 = 80, inside the box.
            // Each is 10 narrower than the one before, from 110 down to 80.
            const QRectF q = s.at(c.x(), c.y() + k * 22, c.width() - k * 10, 14);
            auto markup = base<TextMarkupAnnotation>(q, colours[k]);
            markup.markupType = types[k];
            // With a single quad, the quad and the bounds are the same rectangle.
            markup.quads = {q};
            markup.opacity = k == 0 ? 0.45 : 1;
            s.store->addAnnotation(markup);
        }
    }
    {
        const QRectF c = cell(i++, "polygon (filled)");
        // The bounds start empty because they follow from the vertices and line width, and are
        // worked out once both are set. Changing either later means computing them again.
        auto poly = base<PolyShapeAnnotation>(QRectF(), "#7D3CFF");
        poly.lineWidth = 2.5;
        poly.fillColor = QStringLiteral("#E6DAFF");
        poly.vertices = {s.point(c.x() + 10, c.bottom()), s.point(c.x() + 55, c.top()),
                         s.point(c.right(), c.y() + 50), s.point(c.x() + 70, c.bottom())};
        poly.bounds = PolyShapeAnnotation::boundingRect(poly.vertices, poly.lineWidth);
        s.store->addAnnotation(poly);
    }
    {
        const QRectF c = cell(i++, "link");
        s.store->addAnnotation(base<LinkAnnotation>(s.at(c.x(), c.y() + 15, c.width(), 60), "#2D5BFF"));
    }
    {
        const QRectF c = cell(i++, "redaction");
        s.store->addAnnotation(base<RedactAnnotation>(s.at(c.x(), c.y() + 30, c.width(), 30), "#000000"));
    }
    {
        const QRectF c = cell(i++, "voice note");
        s.store->addAnnotation(base<AudioAnnotation>(s.at(c.x() + 30, c.y() + 20, 50, 50), "#5E5CE6"));
    }
    {
        const QRectF c = cell(i++, "attached file");
        s.store->addAnnotation(base<FileAttachAnnotation>(s.at(c.x() + 30, c.y() + 20, 50, 50), "#007AFF"));
    }
    {
        const QRectF c = cell(i++, "chart (turned 10°)");
        // The box is smaller than usual because turning widens it: 100 by 70 at 10 degrees spans
        // about 111 by 86.
        auto chart = base<ChartAnnotation>(s.at(c.x() + 5, c.y() + 10, 100, 70), "#000000");
        chart.imageFileName = picture;
        chart.rotation = 10;
        s.store->addAnnotation(chart);
    }
    {
        const QRectF c = cell(i++, "measurement (distance)");
        auto m = base<MeasureAnnotation>(QRectF(), "#FF3B30");
        m.kind = MeasureKind::distance;
        m.lineWidth = 1.5;
        m.vertices = {s.point(c.x() + 5, c.y() + 60), s.point(c.right() - 5, c.y() + 30)};
        // The whole measurement is passed in, so kind, line width and vertices are set before this
        // call.
        m.bounds = MeasureMath::computedBounds(m);
        s.store->addAnnotation(m);
    }
}

} // namespace

// Draws the same cells once per appearance, with the storage folder moved into a temporary home so
// that the picture does not land in the user's own files.
DAVU_GALLERY(canvas_kinds)
{
    // The directory is deleted when this object goes out of scope, so it must outlive both
    // renders, which need the picture inside it.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Both variables are changed before writePicture creates its storage service, and stay changed
    // while the loop creates more, so that writer and readers look in the same place.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    const QString picture = writePicture();
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        // A new sheet for each pass starts with an empty store and no labels; reusing one would
        // add every annotation twice.
        Sheet sheet(QSizeF(600, 520), 1.5);
        const auto images = std::make_shared<ImageStorageService>(); // the canvas only borrows it
        sheet.canvas.setImageService(images);
        fillKinds(sheet, picture);
        save(sheet.render(appearance), out,
             appearance == Appearance::light ? QStringLiteral("kinds_light") : QStringLiteral("kinds_dark"));
    }
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}
