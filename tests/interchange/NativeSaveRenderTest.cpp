// Every kind saved into a file: the file passes qpdf's checks, other readers
// show the annotation where it belongs, and our private keys are in it.
#include "InterchangeTestSupport.h"
#include "ImportFixtures.h"
#include "MediaFixtures.h"

#include "interchange/AppearanceBlendMode.h"
#include "interchange/NativeOriginals.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "render/AnnotationPainter.h"
#include "model/AttachmentStorageService.h"
#include "model/AudioStorageService.h"
#include "model/ImageStorageService.h"
#include "model/StampRegistry.h"
#include "platform/core/NamedImage.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

struct KindCase {
    const char* name;
    AnyAnnotation model;
    QRectF probe;             // page space: some pixel here shows `colour`
    QColor colour;
    bool popplerOnly = false; // MuPDF does not draw link appearances
    const char* privateKey = nullptr;
    int tolerance = 60;
};

QColor rgb(const char* hex) { return QColor(QString::fromLatin1(hex)); }

std::vector<KindCase> kindCases()
{
    std::vector<KindCase> cases;
    auto add = [&](const char* name, AnyAnnotation model, QRectF probe, const char* colour, const char* key = nullptr,
                   bool popplerOnly = false) {
        cases.push_back({name, std::move(model), probe, rgb(colour), popplerOnly, key});
    };
    auto last = [&]() -> KindCase& { return cases.back(); };
    const QRectF box(100, 500, 160, 100);
    const QPointF mid = box.center();

    auto ink = modelOn<InkAnnotation>(0, box, "#D02020");
    ink.strokes = {{QPointF(110, 550), QPointF(180, 560), QPointF(250, 550)}};
    ink.lineWidth = 6;
    add("ink", ink, around(QPointF(180, 558), 3), "#D02020");
    auto brush = ink;
    brush.pointWidths = std::vector<std::vector<double>>{{8, 8, 8}};
    add("variable-width ink", brush, around(QPointF(180, 558), 3), "#D02020", "/VexaBrushW");
    auto highlighter = ink;
    highlighter.opacity = 0.3;
    highlighter.lineWidth = 12;
    add("highlighter ink", highlighter, around(QPointF(180, 558), 3), "#F0BCBC");

    auto rect = modelOn<ShapeAnnotation>(0, box, "#2040D0");
    rect.fillColor = QStringLiteral("#20A040");
    rect.lineWidth = 4;
    rect.startPoint = box.topLeft();
    rect.endPoint = box.bottomRight();
    add("rectangle", rect, around(mid), "#20A040");
    auto faint = rect;
    faint.opacity = 0.5;
    add("translucent rectangle", faint, around(mid), "#90D0A0");
    auto circle = rect;
    circle.shapeType = ShapeType::circle;
    add("circle", circle, around(mid), "#20A040");
    auto cloud = rect;
    cloud.shapeType = ShapeType::cloud;
    add("cloud", cloud, around(mid), "#20A040");
    auto callout = rect;
    callout.shapeType = ShapeType::callout;
    add("callout", callout, around(QPointF(mid.x(), mid.y() + 15)), "#20A040");
    auto turned = rect;
    turned.rotation = 30;
    add("rotated rectangle", turned, around(mid), "#20A040");
    auto ellipse = circle;
    ellipse.rotation = 30;
    add("rotated ellipse", ellipse, around(mid), "#20A040");
    auto faintEllipse = ellipse;
    faintEllipse.opacity = 0.6;
    add("translucent rotated ellipse", faintEllipse, around(mid), "#79C68C");
    auto hatched = rect;
    hatched.hatchPattern = HatchPattern::crosshatch;
    hatched.fillColor = QStringLiteral("#D02020");
    add("hatched rectangle", hatched, QRectF(box.left() + 10, box.top() + 10, 20, 20), "#D02020");

    auto line = modelOn<ShapeAnnotation>(0, QRectF(100, 497, 200, 6), "#2040D0");
    line.shapeType = ShapeType::line;
    line.lineWidth = 6;
    line.startPoint = QPointF(100, 500);
    line.endPoint = QPointF(300, 500);
    add("line", line, around(QPointF(200, 500)), "#2040D0");
    auto arrow = line;
    arrow.shapeType = ShapeType::arrow;
    add("arrow", arrow, around(QPointF(200, 500)), "#2040D0");

    auto text = modelOn<FreeTextAnnotation>(0, QRectF(100, 500, 200, 60), "#2040D0");
    text.text = QStringLiteral("WWWW");
    text.fontSize = 36;
    text.bounds = text.fittedBounds(); // sized to its text, as the editor keeps it
    add("text box", text, QRectF(100, 480, 220, 80), "#2040D0");
    // A date as the date tool places it: a text box sized to its text, with
    // no border colour and no fill.
    auto date = modelOn<FreeTextAnnotation>(0, QRectF(100, 500, 100, 20), "#2040D0");
    date.text = QStringLiteral("14 Dec 2026");
    date.borderWidth = 1;
    date.backgroundColor.reset();
    date.autoSize = true;
    date.bounds = date.fittedBounds();
    add("date", date, date.bounds, "#2040D0");
    auto turnedText = text;
    turnedText.rotation = 20;
    turnedText.backgroundColor = QStringLiteral("#F0C020");
    turnedText.autoSize = false;
    add("rotated text box", turnedText, around(QPointF(200, 530), 3), "#F0C020");

    auto note = modelOn<StickyNoteAnnotation>(0, QRectF(100, 500, 40, 40), "#20A040");
    note.text = QStringLiteral("hello");
    note.iconType = NoteIconType::star;
    add("sticky note", note, around(QPointF(120, 520), 6), "#20A040", "/VexaNoteIcon");

    auto image = modelOn<ImageAnnotation>(0, box);
    image.imageFileName = QStringLiteral("green.png");
    add("image", image, around(mid), "#20A040");
    auto chart = modelOn<ChartAnnotation>(0, box);
    chart.imageFileName = QStringLiteral("green.png");
    chart.spec = ChartSpec::defaultSpec();
    add("chart", chart, around(mid), "#20A040", "/ZezoRirudIver");

    auto drawn = modelOn<SignatureAnnotation>(0, box, "#2040D0");
    drawn.strokes = ink.strokes;
    drawn.lineWidth = 6;
    add("drawn signature", drawn, around(QPointF(180, 558), 3), "#2040D0");
    auto typed = drawn;
    typed.kind = SignatureKind::text;
    typed.text = QStringLiteral("Ann Lee");
    add("typed signature", typed, box, "#2040D0");
    auto picture = modelOn<SignatureAnnotation>(0, box);
    picture.kind = SignatureKind::image;
    picture.imageFileName = QStringLiteral("green.png");
    add("image signature", picture, around(mid), "#20A040");

    auto highlight = modelOn<TextMarkupAnnotation>(0, QRectF(100, 500, 200, 20), "#F0C020");
    highlight.quads = {QRectF(100, 500, 200, 20)};
    add("highlight", highlight, around(QPointF(200, 510)), "#F0C020");
    auto translucent = highlight;
    translucent.opacity = 0.5;
    add("translucent highlight", translucent, around(QPointF(200, 510)), "#F8E090", "/VexaCA");
    auto underline = highlight;
    underline.markupType = TextMarkupType::underline;
    underline.color = QStringLiteral("#D02020");
    add("underline", underline, QRectF(100, 499, 200, 5), "#D02020");
    last().tolerance = 100; // a thin line, partly covering its pixels
    auto strike = underline;
    strike.markupType = TextMarkupType::strikethrough;
    add("strike-out", strike, QRectF(100, 507, 200, 6), "#D02020");
    auto squiggly = underline;
    squiggly.markupType = TextMarkupType::squiggly;
    add("squiggly", squiggly, QRectF(100, 499, 200, 5), "#D02020");

    auto polygon = modelOn<PolyShapeAnnotation>(0, QRectF(100, 500, 200, 100), "#2040D0");
    polygon.vertices = {QPointF(100, 500), QPointF(300, 500), QPointF(200, 600)};
    polygon.fillColor = QStringLiteral("#20A040");
    polygon.lineWidth = 3;
    add("polygon", polygon, around(QPointF(200, 530)), "#20A040");
    auto polyline = polygon;
    polyline.isClosed = false;
    polyline.lineWidth = 6;
    add("polyline", polyline, around(QPointF(200, 500)), "#2040D0");

    // Links are checked with Poppler only: MuPDF does not draw the appearance
    // of Link annotations (our page view draws links through the canvas).
    auto link = modelOn<LinkAnnotation>(0, box, "#2040D0");
    link.urlString = QStringLiteral("example.org");
    add("link", link, QRectF(box.left(), box.top() - 1, 3, box.height() + 2), "#2040D0", "/VexaLink", true);

    auto redact = modelOn<RedactAnnotation>(0, box, "#000000");
    add("redaction", redact, around(mid), "#000000");

    // Written through the media path: a voice note and an attached file with
    // stored files (see EveryKindIsShownByOtherReadersAndKeepsItsKeys).
    const QRectF marker(100, 500, 46, 54);
    auto voice = modelOn<AudioAnnotation>(0, marker, "#2040D0");
    voice.audioFileName = QStringLiteral("note.wav");
    voice.duration = 0.1;
    add("voice note", voice, around(QPointF(102, 527)), "#2040D0");
    auto attached = modelOn<FileAttachAnnotation>(0, marker, "#2040D0");
    attached.fileName = QStringLiteral("notes.txt");
    attached.displayName = QStringLiteral("notes.txt");
    add("attached file", attached, around(QPointF(102, 527)), "#2040D0");
    return cases;
}

// The annotation as our canvas draws it, on a white page of `size` points
// shown at 72 dots per inch as the other readers' pictures are.
QImage ourDrawing(const AnyAnnotation& model, QSize size, ImageStorageService* images)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    AnnotationPainter(QTransform(1, 0, 0, -1, 0, size.height()), 1, 0, images).drawAnnotation(model, painter);
    return picture;
}

bool inked(QRgb pixel) { return !nearColor(QColor(pixel), Qt::white, 60); }

// How many pixels `shown` inks around the annotation (40 points about its
// bounds: the page's own label stays out) with nothing inked in `ours` within
// `reach` pixels: what another reader draws that we do not (a frame, a fill).
int strayInk(const QImage& shown, const QImage& ours, const QRectF& bounds, int reach = 3)
{
    const QRect area = QRectF(bounds.left(), shown.height() - bounds.bottom(), bounds.width(), bounds.height())
                           .adjusted(-40, -40, 40, 40)
                           .toAlignedRect()
                           .intersected(shown.rect());
    int stray = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!inked(shown.pixel(x, y)))
                continue;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx)
                    near = ours.valid(x + dx, y + dy) && inked(ours.pixel(x + dx, y + dy));
            stray += near ? 0 : 1;
        }
    }
    return stray;
}

class NativeSaveRender : public ::testing::Test {
protected:
    TempEnvironment env;
};

} // namespace

TEST_F(NativeSaveRender, EveryKindIsShownByOtherReadersAndKeepsItsKeys)
{
    DAVU_REQUIRE_TOOLS("qpdf", "mutool", "pdftoppm");
    ImageStorageService images;
    ASSERT_TRUE(solidImage(QColor(0x20, 0xA0, 0x40)).save(QDir(images.storageDirectory()).filePath("green.png")));
    ASSERT_TRUE(putFileBytes(QDir(AudioStorageService().storageDirectory()).filePath("note.wav"), toneWav()));
    ASSERT_TRUE(putFileBytes(QDir(AttachmentStorageService().storageDirectory()).filePath("notes.txt"), "attached text"));

    std::vector<KindCase> cases = kindCases();
    std::vector<AnyAnnotation> models;
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].model.base().pageIndex = qint64(i);
        models.push_back(cases[i].model);
    }
    PdfDocument doc = blankDocument(int(cases.size()));
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.pdf");
    NativePDFAnnotationConverter::SaveOptions options;
    options.imageService = &images;
    ASSERT_TRUE(NativePDFAnnotationConverter::save(models, doc, path, options));

    ToolRun check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    const QByteArray objects = runTool(QStringLiteral("mutool"), {QStringLiteral("show"), path, QStringLiteral("grep")}).out;
    // Printing through Poppler keeps only annotations with the Print flag.
    const bool canPrint = haveTool(QStringLiteral("pdftocairo"));
    const QString printed = dir.filePath("printed.pdf");
    if (canPrint) {
        QDir(dir.path()).mkpath(QStringLiteral("p"));
        runTool(QStringLiteral("pdftocairo"), {QStringLiteral("-pdf"), path, printed});
    }
    PdfResult<PdfDocument> reopened = PdfDocument::openFile(path);
    ASSERT_TRUE(reopened.ok());

    for (size_t i = 0; i < cases.size(); ++i) {
        const KindCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const int pageNumber = int(i) + 1;
        const QImage poppler = renderWith(QStringLiteral("pdftoppm"), path, pageNumber, dir.path());
        ASSERT_FALSE(poppler.isNull());
        EXPECT_TRUE(regionHas(poppler, c.probe, c.colour, c.tolerance)) << "Poppler";
        // And nothing our own drawing does not show (a frame, heads of
        // another size): a few pixels of smoothing at most.
        const QImage ours = ourDrawing(c.model, poppler.size(), &images);
        EXPECT_LE(strayInk(poppler, ours, c.model.base().bounds), 5) << "Poppler";
        // Nothing is drawn far from the annotation.
        EXPECT_TRUE(nearColor(poppler.pixelColor(550, 60), Qt::white, 5)) << "Poppler";
        if (!c.popplerOnly) {
            const QImage mupdf = renderWith(QStringLiteral("mutool"), path, pageNumber, dir.path());
            ASSERT_FALSE(mupdf.isNull());
            EXPECT_TRUE(regionHas(mupdf, c.probe, c.colour, c.tolerance)) << "MuPDF";
            EXPECT_LE(strayInk(mupdf, ours, c.model.base().bounds), 5) << "MuPDF";
        }
        if (c.privateKey) {
            EXPECT_TRUE(objects.contains(c.privateKey)) << c.privateKey;
        }
        for (const PdfAnnotation& written : reopened.value().page(int(i)).annotations()) {
            EXPECT_EQ(written.value(QStringLiteral("/F")).toLongLong() & 4, 4) << written.type().toStdString();
            if (c.model.opacity() < 1) {
                EXPECT_NEAR(written.value(QStringLiteral("/CA")).toDouble(), c.model.opacity(), 0.01)
                    << written.type().toStdString();
            }
        }
        if (canPrint && !c.model.is<LinkAnnotation>()) {
            const QImage paper = renderWith(QStringLiteral("pdftoppm"), printed, pageNumber, dir.path() + "/p");
            EXPECT_TRUE(regionHas(paper, c.probe, c.colour, c.tolerance)) << "printed";
            EXPECT_LE(strayInk(paper, ours, c.model.base().bounds), 5) << "printed";
        }
    }
}

// Stamps and stickers draw named artwork; an asset that does not exist
// leaves the model out of the file instead of failing the save.
TEST_F(NativeSaveRender, MissingStampArtworkIsSkippedAndTheSaveSucceeds)
{
    auto stamp = modelOn<StampAnnotation>(0, QRectF(100, 500, 120, 40));
    stamp.imageAssetName = QStringLiteral("no-such-asset-anywhere");
    auto sticker = modelOn<StickerAnnotation>(0, QRectF(300, 500, 60, 60));
    sticker.imageAssetName = QStringLiteral("../escape");
    auto image = modelOn<ImageAnnotation>(0, QRectF(100, 300, 50, 50));
    image.imageFileName = QStringLiteral("green.png");
    ImageStorageService images;
    ASSERT_TRUE(solidImage(Qt::green).save(QDir(images.storageDirectory()).filePath("green.png")));

    PdfDocument doc = blankDocument();
    QTemporaryDir dir;
    NativePDFAnnotationConverter::SaveOptions options;
    options.imageService = &images;
    ASSERT_TRUE(NativePDFAnnotationConverter::save({stamp, sticker, image}, doc, dir.filePath("s.pdf"), options));
    PdfResult<PdfDocument> saved = PdfDocument::openFile(dir.filePath("s.pdf"));
    ASSERT_TRUE(saved.ok());
    const QList<PdfAnnotation> written = saved.value().page(0).annotations();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0].type(), QStringLiteral("Stamp"));
    EXPECT_TRUE(written[0].bounds().contains(QPointF(125, 325)));
}

// When the artwork exists, a stamp is drawn from it at its bounds.
TEST_F(NativeSaveRender, StampArtworkIsDrawnWhenItExists)
{
    const QString name = StampRegistry::groups().front().assetNames.front();
    if (!NamedImage::exists(name))
        GTEST_SKIP() << "stamp artwork not installed yet";
    auto stamp = modelOn<StampAnnotation>(0, QRectF(100, 500, 200, 60));
    stamp.imageAssetName = name;
    PdfDocument doc = blankDocument();
    QTemporaryDir dir;
    ASSERT_TRUE(NativePDFAnnotationConverter::save({stamp}, doc, dir.filePath("s.pdf")));
    PdfResult<PdfDocument> saved = PdfDocument::openFile(dir.filePath("s.pdf"));
    ASSERT_TRUE(saved.ok());
    PdfResult<QImage> page = saved.value().page(0).render(QRectF(100, 232, 200, 60), 1, {PdfBox::Crop, true, false});
    ASSERT_TRUE(page.ok());
    bool inked = false;
    for (int y = 0; y < page.value().height() && !inked; ++y)
        for (int x = 0; x < page.value().width() && !inked; ++x)
            inked = !nearColor(page.value().pixelColor(x, y), Qt::white, 20);
    EXPECT_TRUE(inked);
}

// A highlight darkens the text under it rather than covering it.
TEST_F(NativeSaveRender, HighlightsLeaveTheTextUnderThemReadable)
{
    DAVU_REQUIRE_TOOLS("mutool", "pdftoppm");
    FixturePage page;
    page.lines = {QStringLiteral("MMMMMMMMMMMMMMMMMMMM")};
    page.fontSize = 24;
    PdfDocument doc = openPdf(PdfFixtureBuilder().addPage(page).build());
    auto highlight = modelOn<TextMarkupAnnotation>(0, QRectF(0, 700, 400, 92), "#F0C020");
    highlight.quads = {highlight.bounds};
    QTemporaryDir dir;
    const QString path = dir.filePath("h.pdf");
    ASSERT_TRUE(NativePDFAnnotationConverter::save({highlight}, doc, path));
    for (const char* tool : {"pdftoppm", "mutool"}) {
        const QImage shot = renderWith(QString::fromLatin1(tool), path, 1, dir.path());
        EXPECT_TRUE(regionHas(shot, QRectF(0, 700, 400, 92), Qt::black, 80)) << tool;
        EXPECT_TRUE(regionHas(shot, QRectF(0, 700, 400, 92), rgb("#F0C020"))) << tool;
    }
}

// Our highlight's saved appearance multiplies for other readers, but when
// the file is opened again the editor draws it as it drew it before: only
// other programs' annotations take their appearance's blend mode.
TEST_F(NativeSaveRender, OurHighlightsReopenedKeepTheEditorsOwnDrawing)
{
    PdfDocument doc = blankDocument();
    auto highlight = modelOn<TextMarkupAnnotation>(0, QRectF(100, 600, 200, 20), "#F0C020");
    highlight.quads = {highlight.bounds};
    QTemporaryDir dir;
    const QString path = dir.filePath("h.pdf");
    ASSERT_TRUE(NativePDFAnnotationConverter::save({highlight}, doc, path));
    PdfResult<PdfDocument> reopened = PdfDocument::openFile(path);
    ASSERT_TRUE(reopened.ok());
    const auto found = NativePDFAnnotationConverter::extractWithSources(reopened.value(), nullptr);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(AppearanceBlendMode::read(found.front().source), BlendMode::multiply);
    NativeOriginals originals;
    originals.add({found.front().model, found.front().source, found.front().folded});
    EXPECT_TRUE(originals.blendModes().isEmpty());
}

// Another program's highlight without an appearance multiplies, as readers
// draw it: as it was read, and once a save wrote it back as it was (marked
// with its model's id, as ours are) and the sidecar's model found it again.
TEST_F(NativeSaveRender, OtherProgramsHighlightWithoutAppearanceMultipliesAfterASaveToo)
{
    PdfDocument doc = openPdf(annotatedPdf(
        {annot("Highlight", "100 600 300 620", "/QuadPoints [100 620 300 620 100 600 300 600] /C [1 1 0]")}));
    const auto found = NativePDFAnnotationConverter::extractWithSources(doc, nullptr);
    ASSERT_EQ(found.size(), 1u);
    const AnyAnnotation model = found.front().model;
    NativeOriginals originals;
    originals.add({model, found.front().source, found.front().folded});
    EXPECT_EQ(originals.blendModes().value(model.id()), BlendMode::multiply);

    NativePDFAnnotationConverter::removeManagedAnnotations(doc, NativePDFAnnotationConverter::rebuiltTest(found));
    QTemporaryDir dir;
    const QString path = dir.filePath("h.pdf");
    NativePDFAnnotationConverter::SaveOptions options;
    options.originals = &originals;
    ASSERT_TRUE(NativePDFAnnotationConverter::save({model}, doc, path, options));
    PdfResult<PdfDocument> reopened = PdfDocument::openFile(path);
    ASSERT_TRUE(reopened.ok());
    const NativeOriginals marked = NativeOriginals::fromMarked(reopened.value(), {model});
    ASSERT_EQ(marked.size(), 1);
    EXPECT_FALSE(marked.find(model.id())->source.value(QStringLiteral("/AP")).isValid()) << "written back as it was";
    EXPECT_EQ(marked.blendModes().value(model.id()), BlendMode::multiply);
}

// Our note on a turned page (/Rotate 90, 180, 270): Poppler and mutool draw
// its icon upright in the box where the editor shows it, and it reads back
// into that box. Readers pin a note by its rectangle's top-left corner in
// the page's space: a note written at its box as it stands on a turned page
// shows 40 points off it, or turned.
TEST_F(NativeSaveRender, NotesOnTurnedPagesShowWhereTheEditorPutThem)
{
    DAVU_REQUIRE_TOOLS("mutool", "pdftoppm");
    const QRect shownBox(200, 150, 40, 40); // pixels of the shown page, y down
    const QColor green = rgb("#20A040");
    for (const int rotation : {90, 180, 270}) {
        SCOPED_TRACE(rotation);
        PdfDocument doc = blankDocument();
        PdfPage page = doc.page(0);
        ASSERT_TRUE(page.setRotation(rotation).ok());
        const QTransform toPixels =
            page.displayTransform(PdfBox::Crop) * QTransform(1, 0, 0, -1, 0, page.displaySize(PdfBox::Crop).height());
        auto note = modelOn<StickyNoteAnnotation>(0, toPixels.inverted().mapRect(QRectF(shownBox)), "#20A040");
        note.text = QStringLiteral("turned");
        QTemporaryDir dir;
        const QString path = dir.filePath("note.pdf");
        ASSERT_TRUE(NativePDFAnnotationConverter::save({note}, doc, path));

        PdfResult<PdfDocument> reopened = PdfDocument::openFile(path);
        ASSERT_TRUE(reopened.ok());
        const std::vector<AnyAnnotation> read = NativePDFAnnotationConverter::extract(reopened.value(), nullptr);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(toPixels.mapRect(read.front().bounds()).toAlignedRect(), shownBox);
        for (const char* tool : {"pdftoppm", "mutool"}) {
            SCOPED_TRACE(tool);
            const QImage shot = renderWith(QString::fromLatin1(tool), path, 1, dir.path());
            ASSERT_FALSE(shot.isNull());
            QRect icon;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (nearColor(shot.pixelColor(x, y), green))
                        icon |= QRect(x, y, 1, 1);
            EXPECT_TRUE(shownBox.adjusted(-1, -1, 1, 1).contains(icon)) << icon.x() << "," << icon.y();
            // Upright: the comment icon is wider than it is tall.
            EXPECT_GT(icon.width(), shownBox.width() * 3 / 4);
            EXPECT_GT(icon.width(), icon.height());
        }
    }
}

// A cloud bulges outward as on the canvas: its scallops reach out towards
// the edges of its bounds on every side, and the middle stays clear of them.
TEST_F(NativeSaveRender, CloudsBulgeOutwardToTheirBounds)
{
    DAVU_REQUIRE_TOOLS("mutool", "pdftoppm");
    const QRectF box(100, 400, 240, 150);
    auto cloud = modelOn<ShapeAnnotation>(0, box, "#2040D0");
    cloud.shapeType = ShapeType::cloud;
    cloud.lineWidth = 2;
    PdfDocument doc = blankDocument();
    QTemporaryDir dir;
    const QString path = dir.filePath("cloud.pdf");
    ASSERT_TRUE(NativePDFAnnotationConverter::save({cloud}, doc, path));
    const QColor blue = rgb("#2040D0");
    for (const char* tool : {"pdftoppm", "mutool"}) {
        SCOPED_TRACE(tool);
        const QImage shot = renderWith(QString::fromLatin1(tool), path, 1, dir.path());
        ASSERT_FALSE(shot.isNull());
        // Within 12 points of each edge, along its middle third; scallops
        // turned inward would stay 15 points or more away.
        EXPECT_TRUE(regionHas(shot, QRectF(box.left() + 80, box.top(), 80, 12), blue)) << "bottom";
        EXPECT_TRUE(regionHas(shot, QRectF(box.left() + 80, box.bottom() - 12, 80, 12), blue)) << "top";
        EXPECT_TRUE(regionHas(shot, QRectF(box.left(), box.top() + 50, 12, 50), blue)) << "left";
        EXPECT_TRUE(regionHas(shot, QRectF(box.right() - 12, box.top() + 50, 12, 50), blue)) << "right";
        EXPECT_FALSE(regionHas(shot, QRectF(box.left() + 40, box.top() + 40, box.width() - 80, box.height() - 80),
                               blue))
            << "middle";
    }
}
