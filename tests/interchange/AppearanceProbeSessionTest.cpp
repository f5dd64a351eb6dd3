// The import's probes answered from one drawing per annotation, and drawn
// ahead on other threads from copies of the document, give exactly what a
// probe drawing the annotation on its own gives: the same probe values for
// every annotation and the same imported models.
#include "InterchangeTestSupport.h"
#include "ImportFixtures.h"

#include "interchange/AppearanceProbeSession.h"
#include "interchange/AppearanceProbes.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "model/AnnotationCoding.h"

#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

// Our own writer's output: every kind, opaque and translucent, filled and
// not, thin and thick strokes, on upright and turned pages.
PdfDocument probeSessionOwnDocument(const QString& folder)
{
    // The page loop further down runs over indices 0 to 2, so it relies on exactly three pages
    // being added here, one for each turn.
    PdfFixtureBuilder builder;
    for (int rotate : {0, 90, 180}) {
        FixturePage page;
        page.rotate = rotate;
        builder.addPage(page);
    }
    std::vector<AnyAnnotation> models;
    for (int page = 0; page < 3; ++page) {
        // Each page's drawings sit 7 points further along than those of the page before (0, 7,
        // 14), so the pages do not hold identical rectangles.
        const double lift = page * 7.0;
        // The width also places the ink: on page 0 widths 0.4, 2 and 6 start at y 72, 120 and 240,
        // each 60 high, so the three never overlap. New widths need at least 2 between them to
        // keep that.
        for (const auto& [width, opacity] : {std::pair{0.4, 1.0}, std::pair{6.0, 0.5}, std::pair{2.0, 0.25}}) {
            auto ink = modelOn<InkAnnotation>(page, QRectF(60, 60 + lift + width * 30, 200, 60));
            // The two strokes cross between x 80 and 150, which gives the translucent inks a spot
            // where one stroke lies over the other.
            ink.strokes = {{QPointF(70, 70 + lift + width * 30), QPointF(150, 100 + lift + width * 30),
                            QPointF(250, 75 + lift + width * 30)},
                           {QPointF(80, 110 + lift + width * 30), QPointF(240, 70 + lift + width * 30)}};
            ink.lineWidth = width;
            ink.opacity = opacity;
            models.push_back(ink);
        }
        // Counts the nine shapes of a page, three types in three styles, and chooses both the
        // place in a 3 by 3 grid and the line width. It has to advance once per shape, or boxes
        // would coincide.
        int k = 0;
        for (ShapeType type : {ShapeType::rectangle, ShapeType::circle, ShapeType::cloud}) {
            for (const auto& [fill, opacity, turn] :
                 {std::tuple{true, 1.0, 0.0}, std::tuple{false, 0.4, 0.0}, std::tuple{true, 0.6, 30.0}}) {
                // Column is k % 3 and row is k / 3. For k = 5, the turned circle, the box starts
                // at x 300 + 2 * 95 = 490 and, on page 0, at y 60 + 1 * 90 = 150.
                const QRectF box(300 + (k % 3) * 95, 60 + lift + (k / 3) * 90, 80, 70);
                auto shape = modelOn<ShapeAnnotation>(page, box, "#2040D0");
                shape.shapeType = type;
                shape.startPoint = box.topLeft();
                shape.endPoint = box.bottomRight();
                // Thin and thick alternate over an odd number of styles, so a style does not keep
                // one width: the first style has k = 0, 3 and 6 and gets 4, 0.5 and 4.
                shape.lineWidth = k % 2 ? 0.5 : 4;
                if (fill)
                    shape.fillColor = QStringLiteral("#20A040");
                shape.opacity = opacity;
                shape.rotation = turn;
                models.push_back(shape);
                ++k;
            }
        }
        // Hatching over a fill of another colour: the fill covers what lies between the hatch
        // lines.
        auto hatched = modelOn<ShapeAnnotation>(page, QRectF(60, 300 + lift, 120, 90), "#803020");
        hatched.startPoint = hatched.bounds.topLeft();
        hatched.endPoint = hatched.bounds.bottomRight();
        hatched.fillColor = QStringLiteral("#D0A040");
        hatched.hatchPattern = HatchPattern::crosshatch;
        models.push_back(hatched);
        // The flag also serves as a number: the plain line starts at y 320 and the arrow 40 lower,
        // before the page's lift.
        for (const auto& [arrow, opacity] : {std::pair{false, 1.0}, std::pair{true, 0.7}}) {
            auto line = modelOn<ShapeAnnotation>(page, QRectF(200, 320 + lift + arrow * 40, 150, 30));
            line.shapeType = arrow ? ShapeType::arrow : ShapeType::line;
            line.startPoint = QPointF(200, 320 + lift + arrow * 40);
            line.endPoint = QPointF(350, 350 + lift + arrow * 40);
            line.lineWidth = arrow ? 3 : 0.75;
            line.opacity = opacity;
            models.push_back(line);
        }
        for (const auto& [closed, opacity] : {std::pair{true, 0.5}, std::pair{false, 1.0}}) {
            auto poly = modelOn<PolyShapeAnnotation>(page, QRectF(380, 330 + lift, 150, 100), "#206020");
            poly.vertices = {QPointF(390, 340 + lift), QPointF(520, 350 + lift), QPointF(450, 420 + lift)};
            poly.isClosed = closed;
            if (closed)
                poly.fillColor = QStringLiteral("#A0E0A0");
            poly.lineWidth = closed ? 2 : 1;
            poly.opacity = opacity;
            // Replaces the rectangle given above, which is only provisional: the bounds have to
            // follow from the vertices and the line width, so this comes after both are set.
            poly.bounds = PolyShapeAnnotation::boundingRect(poly.vertices, poly.lineWidth);
            models.push_back(poly);
        }
        // As with the arrow, the flag moves the box: the text without a background is at y 460 and
        // the one with it at 520, before the lift.
        for (const auto& [background, opacity] : {std::pair{true, 0.8}, std::pair{false, 1.0}}) {
            auto text = modelOn<FreeTextAnnotation>(page, QRectF(60, 460 + lift + background * 60, 220, 40), "#202020");
            text.text = QStringLiteral("Probe text %1").arg(page);
            if (background)
                text.backgroundColor = QStringLiteral("#F0E080");
            text.borderColor = QStringLiteral("#C02020");
            text.opacity = opacity;
            models.push_back(text);
        }
        auto turnedText = modelOn<FreeTextAnnotation>(page, QRectF(320, 480 + lift, 160, 50), "#202020");
        turnedText.text = QStringLiteral("Turned");
        turnedText.rotation = 20;
        turnedText.backgroundColor = QStringLiteral("#E0E0FF");
        models.push_back(turnedText);
        auto mark = modelOn<TextMarkupAnnotation>(page, QRectF(60, 600 + lift, 200, 20), "#F0C020");
        // The single quad is the whole bounds, so the marked area and the annotation's rectangle
        // agree.
        mark.quads = {mark.bounds};
        mark.opacity = 0.4;
        models.push_back(mark);
        auto note = modelOn<StickyNoteAnnotation>(page, QRectF(300, 600 + lift, 24, 24), "#E0A000");
        note.text = QStringLiteral("Note");
        // Only the note on the middle page, the one turned by 90 degrees, is translucent.
        note.opacity = page == 1 ? 0.5 : 1.0;
        models.push_back(note);
    }
    // The models are saved to a file and read back, so the probes see the appearances the writer
    // produced. A failed save or opening gives a null document, which the caller asserts against.
    PdfDocument document = openPdf(builder.build());
    const QString path = folder + QStringLiteral("/own.pdf");
    if (!NativePDFAnnotationConverter::save(models, document, path).ok())
        return {};
    auto reopened = PdfDocument::openFile(path);
    return reopened.ok() ? reopened.value() : PdfDocument();
}

// Other producers' appearances: constant alphas in graphics states, a soft
// fill under an opaque border, hatching, a line and a note drawn by hand.
PdfDocument probeSessionForeignDocument()
{
    // In a graphics state CA is the alpha of strokes and ca that of fills. An appearance that does
    // both under /H therefore carries two alphas: the square's fill is painted at 0.3 and its
    // outline at 0.5, as nothing resets the state between them.
    const QByteArray alphas = "<< /ExtGState << /H << /CA 0.5 /ca 0.3 >> >> >>";
    QList<QByteArray> annots, forms;
    // Appends to both lists at once, so that index i means the same annotation in each. The object
    // numbers worked out below depend on that.
    auto add = [&](const QByteArray& dict, const QByteArray& content, const QByteArray& bbox,
                   const QByteArray& resources = "<< >>") {
        annots.append(dict);
        forms.append(appearanceForm(content, bbox, resources));
    };
    add("/Subtype /Ink /Rect [50 50 250 150] /InkList [[60 60 240 140]] /C [1 0 0]",
        "/H gs 1 0 0 RG 3 w 10 10 m 190 90 l S", "0 0 200 100", alphas);
    // The counterpart to the first ink: no graphics state, so full alpha, and a stroke only 0.3
    // wide.
    add("/Subtype /Ink /Rect [50 200 250 300] /InkList [[60 210 240 290]] /C [0 0 1]",
        "0 0 1 RG 0.3 w 10 10 m 190 90 l S", "0 0 200 100");
    add("/Subtype /Square /Rect [300 50 500 200] /C [0 0 0] /IC [0 1 0]",
        "/H gs 0 1 0 rg 0 0 200 150 re f 0 G 1 w 0.5 0.5 199 149 re S", "0 0 200 150", alphas);
    // Five level lines, 20 points apart, with neither fill nor outline: the drawing consists of
    // hatching alone although the annotation is a circle.
    add("/Subtype /Circle /Rect [300 250 450 350] /C [0 0 0]",
        "0 0 0 RG 2 w 0 5 m 150 5 l 0 25 m 150 25 l 0 45 m 150 45 l 0 65 m 150 65 l 0 85 m 150 85 l S",
        "0 0 150 100");
    // The B operator fills and strokes the path in one step, so both alphas of /H take effect in a
    // single paint.
    add("/Subtype /Polygon /Rect [50 400 250 550] /Vertices [60 410 240 420 150 540] /IC [0 0 1] /C [0 0 1]",
        "/H gs 0 0 1 rg 0 0 1 RG 10 10 m 190 20 l 100 140 l h B", "0 0 200 150", alphas);
    // Brings its own resources because it needs a font as well; its /H sets only the fill alpha,
    // to 0.6, which applies to the background and the filled glyphs alike.
    add("/Subtype /FreeText /Rect [300 400 500 450] /C [1 1 0] /DA (/Helv 12 Tf 0 g) /Contents (Hi)",
        "/H gs 1 1 0 rg 0 0 200 50 re f BT /F1 12 Tf 5 20 Td (Hi) Tj ET", "0 0 200 50",
        "<< /ExtGState << /H << /ca 0.6 >> >> /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
    add("/Subtype /Line /Rect [50 600 250 700] /L [60 610 240 690] /C [1 0 0]",
        "/H gs 1 0 0 RG 4 w 10 10 m 190 90 l S", "0 0 200 100", alphas);
    add("/Subtype /Text /Rect [300 600 324 624] /C [1 1 0]", "/H gs 1 1 0 rg 0 0 24 24 re f", "0 0 24 24", alphas);
    // Each annotation's /AP points at its form, numbered after all annotations.
    QList<QByteArray> dicts;
    // Annotations take the object numbers from 4 on and the forms follow. With the eight
    // annotations here the first form is 4 + 8 + 0 = 12 and the last 19.
    for (qsizetype i = 0; i < annots.size(); ++i)
        dicts.append("<< /Type /Annot " + annots[i] + " /AP << /N " + QByteArray::number(4 + annots.size() + i)
                     + " 0 R >> >>");
    return openPdf(annotatedPdf(dicts, forms));
}

// Plain shapes as some producers draw them: appearances without resources,
// which cannot be read as paints, so hatching is judged on their drawing;
// and a translucent line, whose alpha is judged along it.
PdfDocument probeSessionPlainShapesDocument()
{
    // The same numbering written out by hand: four annotations are objects 4 to 7, so the forms
    // are 8 to 11 in the order of the list below. Adding an annotation shifts every /N.
    const QList<QByteArray> dicts{
        "<< /Type /Annot /Subtype /Square /Rect [50 50 250 200] /C [0 0 0] /AP << /N 8 0 R >> >>",
        "<< /Type /Annot /Subtype /Circle /Rect [300 50 450 150] /C [1 0 0] /AP << /N 9 0 R >> >>",
        "<< /Type /Annot /Subtype /Square /Rect [50 300 250 400] /C [0 0 1] /IC [0 0 1] /AP << /N 10 0 R >> >>",
        "<< /Type /Annot /Subtype /Line /Rect [300 300 500 400] /L [305 305 495 395] /C [1 0 0] /CA 0.5 "
        "/AP << /N 11 0 R >> >>",
    };
    // Ends in the /BBox key, so whatever is appended must begin with the box array. Further keys,
    // such as the line's /Resources, can only follow it.
    const QByteArray form = "/Type /XObject /Subtype /Form /BBox ";
    const QList<QByteArray> forms{
        rawStream("0 0 0 RG 2 w 0 10 m 200 10 l 0 40 m 200 40 l 0 70 m 200 70 l 0 100 m 200 100 l 0 130 m 200 130 l S "
                  "0 0 200 150 re S",
                  form + "[0 0 200 150]"),
        rawStream("1 0 0 RG 3 w 75 5 m 140 5 145 95 75 95 c 5 95 10 5 75 5 c S", form + "[0 0 150 100]"),
        rawStream("0 0 1 rg 0 0 1 RG 0 0 200 100 re B", form + "[0 0 200 100]"),
        rawStream("/A gs 1 0 0 RG 4 w 5 5 m 195 95 l S",
                  form + "[0 0 200 100] /Resources << /ExtGState << /A << /CA 0.5 >> >> >>"),
    };
    return openPdf(annotatedPdf(dicts, forms));
}

// What the probes give for one annotation. An empty value means the probe had no answer, and that
// has to match too. The line probe is left out because it needs two end points; it has a test of
// its own below.
struct ProbeValues {
    std::optional<double> max, mode, centre;
    std::optional<HatchPattern> hatch;
    // Compares the doubles exactly, without a tolerance: an answer from a session must be the very
    // number the lone probe computes.
    bool operator==(const ProbeValues&) const = default;
};

// Used for the reference and for the comparison alike. The calls are the same; whether a session
// is alive around them decides if an answer prepared ahead can be used.
ProbeValues probeValuesOf(const PdfAnnotation& annotation)
{
    return {renderedMaxAlpha(annotation), renderedModeAlpha(annotation), renderedCenterAlpha(annotation),
            renderedHatchPattern(annotation)};
}

// The model as stored, without what each import makes afresh.
Json comparableModel(const AnyAnnotation& model)
{
    // A model that cannot be encoded becomes an empty object, and parsing is told not to throw, so
    // a failure shows up as a difference between models instead of ending the test.
    Json json = Json::parse(encodeAnnotationText(model).value_or("{}").toStdString(), nullptr, false);
    for (const char* key : {"id", "createdAt", "modifiedAt", "imageFileName"})
        json.erase(key);
    return json;
}

// One document to run the whole comparison on. The maker is a function, not a finished document,
// because each case is opened twice.
struct SessionCase {
    const char* name;
    std::function<PdfDocument(const QString&)> make;
    // The default is 16 << 20 = 16777216 bytes. Only the protected case sets another value.
    qsizetype largestCopyInMemory = 16 << 20; // 0: the copies are read from a file
};

} // namespace

// For each document the reference values are taken first, with no session alive. Then one session
// per drawing mode has to reproduce them, and last two complete imports, one per mode, have to
// give the same models in the same order.
TEST(AppearanceProbeSession, DrawingOnceAndAheadGivesTheValuesOfAProbeDrawnAlone)
{
    QTemporaryDir dir;
    const std::vector<SessionCase> cases{
        {"own writer", probeSessionOwnDocument},
        {"other producers", [](const QString&) { return probeSessionForeignDocument(); }},
        {"plain shapes without resources", [](const QString&) { return probeSessionPlainShapesDocument(); }},
        {"protected copy", [](const QString& folder) {
             // Writes the first document again with encryption, in memory, and opens the result
             // with its password. Any step that fails returns a null document, which the assertion
             // in the loop reports under this case's name.
             PdfDocument plain = probeSessionOwnDocument(folder);
             PdfWriteOptions options;
             options.encryption = PdfEncryption::Aes256;
             options.userPassword = QStringLiteral("probe");
             auto bytes = plain.writeToData(options);
             if (!bytes.ok())
                 return PdfDocument();
             PdfDocument locked = openPdf(bytes.value());
             return locked.unlock(QStringLiteral("probe")) ? locked : PdfDocument();
         },
         0},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfDocument document = c.make(dir.path());
        ASSERT_FALSE(document.isNull());
        std::vector<std::pair<int, QList<PdfAnnotation>>> pages;
        for (int i : document.pagesWithAnnotations())
            pages.emplace_back(i, document.page(i).annotations());

        // The reference: each probe drawing the annotation on its own.
        std::vector<std::vector<ProbeValues>> alone;
        // This has to run before a session is created, since a session could answer the probes
        // itself and the reference would then be compared with itself. The nesting follows the
        // pages list, so both are indexed by page position and annotation position.
        for (const auto& [i, annotations] : pages) {
            alone.emplace_back();
            for (const PdfAnnotation& a : annotations)
                alone.back().push_back(probeValuesOf(a));
        }

        for (const auto drawing : {AppearanceProbeSession::Drawing::onTheSpot,
                                   AppearanceProbeSession::Drawing::aheadWhenMany}) {
            // Lives for one turn of the loop, so the second mode starts without the answers of the
            // first.
            AppearanceProbeSession session;
            session.drawAhead(document, pages, {drawing, 1, 0, c.largestCopyInMemory});
            // Guards against a comparison that passes only because every probe fell back to
            // drawing on the spot. With a single thread nothing is drawn ahead, so the count is
            // not checked then.
            if (drawing == AppearanceProbeSession::Drawing::aheadWhenMany && QThread::idealThreadCount() > 1) {
                EXPECT_GT(session.answeredAhead(), 0);
            }
            for (size_t p = 0; p < pages.size(); ++p)
                for (qsizetype j = 0; j < pages[p].second.size(); ++j)
                    EXPECT_EQ(probeValuesOf(pages[p].second[j]), alone[p][size_t(j)])
                        << "page " << pages[p].first << " annotation " << j << " "
                        << qPrintable(pages[p].second[j].type());
        }

        // Whole imports, probes drawn on the spot and ahead, on two openings.
        const PdfDocument again = c.make(dir.path());
        // The two imports get separate document objects, so the second does not work on the one
        // already probed above.
        const auto spot = NativePDFAnnotationConverter::extractWithSources(
            document, nullptr, {AppearanceProbeSession::Drawing::onTheSpot, 1, 0, c.largestCopyInMemory});
        const auto ahead = NativePDFAnnotationConverter::extractWithSources(
            again, nullptr, {AppearanceProbeSession::Drawing::aheadWhenMany, 1, 0, c.largestCopyInMemory});
        // Has to stop the test on a mismatch, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(spot.size(), ahead.size());
        // Two empty imports would also be equal, so at least one model is required.
        EXPECT_FALSE(spot.empty());
        for (size_t m = 0; m < spot.size(); ++m)
            EXPECT_EQ(comparableModel(spot[m].model), comparableModel(ahead[m].model)) << "model " << m;
    }
}

// A line's alpha is asked of its drawing: it is answered ahead, with the
// other probes of that drawing, and the answer holds for its own ends only.
// Hatching of a shape whose appearance has no resources is judged on its
// lines, never drawn; probes its opaque content settles are not drawn ahead
// (the filled square), the others are (the circle's curved outline).
TEST(AppearanceProbeSession, LineAlphaIsAnsweredAheadAndSettledProbesAreNotDrawn)
{
    // Every expectation below concerns answers prepared ahead, so there is nothing to check on one
    // thread.
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "one thread: nothing is drawn ahead";
    const PdfDocument document = probeSessionPlainShapesDocument();
    ASSERT_FALSE(document.isNull());
    std::vector<std::pair<int, QList<PdfAnnotation>>> pages{{0, document.page(0).annotations()}};
    ASSERT_EQ(pages[0].second.size(), 4);
    AppearanceProbeSession session;
    // Leaves out the copy limit, so the default of the options applies.
    session.drawAhead(document, pages, {AppearanceProbeSession::Drawing::aheadWhenMany, 1, 0});
    for (const PdfAnnotation& a : pages[0].second) {
        // Asks the session directly instead of going through a probe, which shows where an answer
        // came from. The pointer can be null, so each branch asserts it before use.
        const AppearanceProbeSession::Answers* answers = session.answersFor(a);
        if (a.type() != QLatin1String("Line")) {
            // Their strokes and fill settle every probe the import asks of
            // them (the centre only of filled shapes): none is drawn, and
            // the settled answers are full alpha.
            ASSERT_NE(answers, nullptr) << qPrintable(a.type());
            EXPECT_FALSE(answers->drawn) << qPrintable(a.type());
            EXPECT_EQ(answers->maxAlpha, std::optional<double>(1.0)) << qPrintable(a.type());
            // Of these three shapes only the square with /IC has an interior colour, so only it
            // may have a centre answer.
            EXPECT_EQ(answers->centerAlpha.has_value(), a.interiorColor().has_value()) << qPrintable(a.type());
            continue;
        }
        ASSERT_NE(answers, nullptr);
        ASSERT_TRUE(answers->lineAlpha.has_value());
        // The end points are offsets from the top left of the bounds, while the probe takes page
        // positions. In x, the line starts at 300 + 5 = 305, as in its /L.
        const QPointF start = a.bounds().topLeft() + a.startPoint();
        const QPointF end = a.bounds().topLeft() + a.endPoint();
        // Asked along other points, the line is drawn again, not answered.
        const QPointF aside(start.x(), end.y());
        std::optional<double> alone, aloneAside;
        {
            // While this inner session is alive it stands in front of the one that drew ahead, so
            // both probes really draw. The block must close before the comparisons at the end,
            // which need the answers of the first session.
            AppearanceProbeSession outer; // nothing drawn ahead in it
            alone = renderedLineAlpha(a, start, end);
            aloneAside = renderedLineAlpha(a, aside, aside);
        }
        ASSERT_TRUE(alone.has_value());
        // The line is stroked with /CA 0.5. The tolerance covers 8-bit alpha, where a half becomes
        // 127 or 128 of 255, about 0.498 or 0.502.
        EXPECT_NEAR(*alone, 0.5, 0.01);
        // Exact equality again: the answer held by the session against the one just drawn without
        // it.
        EXPECT_EQ(renderedLineAlpha(a, start, end), alone);
        EXPECT_EQ(renderedLineAlpha(a, aside, aside), aloneAside);
    }
}
