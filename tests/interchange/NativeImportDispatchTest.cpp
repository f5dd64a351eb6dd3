/*
 * Builds small PDFs in memory, runs them through the whole import and checks which annotations
 * become which models. Convert::extract gives the models alone, while extractWithSources also
 * gives the annotation behind each model and the ones folded into it; rebuiltTest turns that
 * result into a yes-or-no question about a single annotation. Several tests also capture stderr,
 * because the import reports what it skipped and how many models it made there. The document and
 * the picture store are passed in by the tests, and a null store is used to show what happens when
 * no picture can be kept.
 */
#include <gtest/gtest.h>

#include "ImportFixtures.h"
#include "interchange/AppearanceProbes.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "model/ImageStorageService.h"
#include "support/TempEnvironment.h"

using namespace davu;
using namespace davu::test;
namespace Convert = davu::NativePDFAnnotationConverter;

namespace {

// Fills 1000 x 1000 points in blue, far more than the 100 x 100 form it is used in, so the form's
// box is painted from edge to edge.
const QByteArray box = "0 0 1 rg 0 0 1000 1000 re f";

// Condenses a model into one string that a table row can compare, such as "shape:cloud" or
// "polyShape:open". Models with no finer kind, such as a sticky note, give the bare annotation
// type, so a wrong reader and a wrong sub-kind both show up as a plain string difference.
std::string kindOf(const AnyAnnotation& a)
{
    std::string kind = rawValue(a.annotationType()).toStdString();
    if (auto* s = a.as<ShapeAnnotation>())
        kind += ":" + rawValue(s->shapeType).toStdString();
    if (auto* m = a.as<TextMarkupAnnotation>())
        kind += ":" + rawValue(m->markupType).toStdString();
    if (auto* p = a.as<PolyShapeAnnotation>())
        kind += p->isClosed ? ":closed" : ":open";
    return kind;
}

// Members are built in the order they are declared and destroyed in reverse, so the environment
// exists before the picture store and outlives it. Keep that order.
class NativeImportDispatch : public ::testing::Test {
protected:
    TempEnvironment env;
    ImageStorageService images;
};

} // namespace

// Every subtype reaches its reader; skipped subtypes give no model and only
// unknown ones are logged.
TEST_F(NativeImportDispatch, SubtypesPickTheirReaders)
{
    const struct {
        QByteArray entries;
        const char* kind; // "" = no model
    } cases[] = {
        {"/Subtype /Square", "shape:rectangle"},
        {"/Subtype /Square /BE << /S /C /I 1 >>", "shape:cloud"},
        {"/Subtype /Circle", "shape:circle"},
        {"/Subtype /Line /L [10 10 90 90]", "shape:line"},
        {"/Subtype /Line /L [10 10 90 90] /LE [/None /OpenArrow]", "shape:arrow"},
        {"/Subtype /FreeText /Contents (hi)", "freeText"},
        {"/Subtype /FreeText /IT /FreeTextCallout", "shape:callout"},
        {"/Subtype /FreeText /IT (/FreeTextCallout/)", "shape:callout"},
        {"/Subtype /FreeText /IT /FreeTextTypeWriter", "freeText"},
        {"/Subtype /Text", "stickyNote"},
        {"/Subtype /Highlight", "textMarkup:highlight"},
        {"/Subtype /Underline", "textMarkup:underline"},
        {"/Subtype /StrikeOut", "textMarkup:strikethrough"},
        {"/Subtype /Squiggly", "textMarkup:squiggly"},
        {"/Subtype /Polygon /Vertices [10 10 90 10 50 90]", "polyShape:closed"},
        {"/Subtype /PolyLine /Vertices [10 10 90 90]", "polyShape:open"},
        {"/Subtype /PolyLine /Vertices [10 10] /AP << /N 5 0 R >>", "image"},
        {"/Subtype /Ink /InkList [[10 10 20 30 40 20]]", "ink"},
        {"/Subtype /Ink /InkList [[0 0 100 0 100 100 0 100]] /AP << /N 5 0 R >>", "image"}, // a frame
        {"/Subtype /Link /VexaLink (1)", "link"},
        {"/Subtype /Link", ""},
        {"/Subtype /Caret /AP << /N 5 0 R >>", "image"},
        {"/Subtype /Stamp /AP << /N 5 0 R >>", "image"},
        {"/Subtype /Widget /FT /Tx", ""},
        {"/Subtype /Popup", ""},
        {"/Subtype /Sound", ""},
        {"/Subtype /FileAttachment", ""},
        {"/Subtype /Movie", ""},
        {"/Subtype /Screen", ""},
        {"/Subtype /Watermark", ""},
    };
    for (const auto& c : cases) {
        // The single annotation is object 4 and the form added after it is object 5, which is why
        // the rows refer to the appearance as 5 0 R. The form is in every document, but only rows
        // with /AP use it.
        PdfDocument doc = openPdf(annotatedPdf({"<< /Type /Annot /Rect [0 0 100 100] " + c.entries + " >>"},
                                               {appearanceForm(box, "0 0 100 100")}));
        // Googletest allows one stderr capture at a time, so each pass must collect its own before
        // the next pass starts another.
        testing::internal::CaptureStderr();
        const std::vector<AnyAnnotation> models = Convert::extract(doc, &images);
        const std::string log = testing::internal::GetCapturedStderr();
        if (*c.kind) {
            // This has to be an ASSERT since models[0] is read next. A failure ends the whole
            // test, so the rows after it are not tried.
            ASSERT_EQ(models.size(), 1u) << c.entries.constData();
            EXPECT_EQ(kindOf(models[0]), c.kind) << c.entries.constData();
            EXPECT_EQ(models[0].pageIndex(), 0);
        } else {
            EXPECT_TRUE(models.empty()) << c.entries.constData();
        }
        // Compared in both directions: the Watermark row must log this line and every other row
        // must not.
        const bool unsupported = log.find("Skipping unsupported type: Watermark") != std::string::npos;
        EXPECT_EQ(unsupported, c.entries.contains("Watermark")) << log;
        // The summary counts models, not annotations, so a row whose annotation is skipped must
        // report 0.
        EXPECT_NE(log.find("Extracted " + std::to_string(models.size()) + " annotations from PDF (1 pages)"),
                  std::string::npos)
            << log;
    }
}

// A newly created document has no pages. The import must return an empty list and still write its
// summary line.
TEST_F(NativeImportDispatch, DocumentWithoutPages)
{
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Convert::extract(PdfDocument::create(), &images).empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Extracted 0 annotations from PDF (0 pages)"),
              std::string::npos);
}

// A text box's frame saved as a Square of the same rectangle folds back into
// the box; a filled Square is a shape of its own, and only the first box of
// two at one place gets the frame (the other, without border entries, has
// none).
TEST_F(NativeImportDispatch, FreeTextFramesFoldBack)
{
    const QByteArray text = "<< /Type /Annot /Subtype /FreeText /Rect [100 100 200 150] /Contents (a) >>";
    // The frame is shifted by 1.4 points in x and y but keeps the 100 x 50 size, so matching a
    // frame to its box has to allow a small offset. The dash array [2 3] at width 3 is expected as
    // dotted.
    const QByteArray frame = "<< /Type /Annot /Subtype /Square /Rect [101.4 101.4 201.4 151.4] /C [1 0 0] "
                             "/BS << /W 3 /S /D /D [2 3] >> >>";
    {
        PdfDocument doc = openPdf(annotatedPdf({text, frame, text}));
        const std::vector<AnyAnnotation> models = Convert::extract(doc, &images);
        // Three annotations give two models, since the frame in the middle becomes part of the
        // first box.
        ASSERT_EQ(models.size(), 2u);
        const auto* first = models[0].as<FreeTextAnnotation>();
        const auto* second = models[1].as<FreeTextAnnotation>();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->borderColor, QStringLiteral("#FF0000"));
        EXPECT_EQ(first->borderStyle, BorderStyle::dotted);
        EXPECT_EQ(first->borderWidth, 3);
        // The missing colour is what marks a box as frameless. Width 1 and solid are still filled
        // in and do not mean that a border exists.
        EXPECT_FALSE(second->borderColor);
        EXPECT_EQ(second->borderWidth, 1);
        EXPECT_EQ(second->borderStyle, BorderStyle::solid);
        // The frame was folded into the first box: it goes with it, not on its own.
        const auto found = Convert::extractWithSources(doc, &images);
        const auto rebuilt = Convert::rebuiltTest(found);
        const QList<PdfAnnotation> annots = doc.page(0).annotations();
        // The frame in annots[1] has no model of its own, yet the test must answer true for it:
        // the folded list counts as well as the sources. Otherwise the frame would be treated as
        // something the import had not read.
        EXPECT_TRUE(rebuilt(annots[0]) && rebuilt(annots[1]) && rebuilt(annots[2]));
        EXPECT_EQ(found[0].folded, QList<PdfAnnotation>{annots[1]});
    }
    {
        // This Square matches the box's rectangle exactly, so its fill is the reason it stays a
        // separate shape.
        const QByteArray filled = "<< /Type /Annot /Subtype /Square /Rect [100 100 200 150] /IC [0 1 0] >>";
        PdfDocument doc = openPdf(annotatedPdf({text, filled}));
        const std::vector<AnyAnnotation> models = Convert::extract(doc, &images);
        ASSERT_EQ(models.size(), 2u);
        EXPECT_TRUE(models[1].is<ShapeAnnotation>());
        EXPECT_FALSE(models[0].as<FreeTextAnnotation>()->borderColor);
    }
}

// A framed box takes its frame's opacity as the frame's drawing shows it;
// a frame that shows nothing leaves the box its own, judged on the box's
// drawing, whether the frame settles from its entries or is drawn.
TEST_F(NativeImportDispatch, FramedBoxesTakeTheFramesOpacity)
{
    const QByteArray text = "<< /Type /Annot /Subtype /FreeText /Rect [100 100 200 150] /Contents (Framed) "
                            "/DA (/Helv 14 Tf 0 g) >>";
    const struct {
        const char* name;
        QByteArray frameEntries;
    } cases[] = {
        {"opaque frame", "/C [1 0 0] /BS << /W 2 >>"},
        {"translucent frame", "/C [1 0 0] /BS << /W 2 >> /CA 0.5"},
        {"dashed frame", "/C [0 0 1] /BS << /W 2 /S /D >>"},
        {"frame painting nothing", "/C [] /BS << /W 2 >>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray frame = "<< /Type /Annot /Subtype /Square /Rect [100 100 200 150] " + c.frameEntries + " >>";
        PdfDocument doc = openPdf(annotatedPdf({text, frame}));
        const QList<PdfAnnotation> annots = doc.page(0).annotations();
        ASSERT_EQ(annots.size(), 2);
        // In the document the box comes first and the frame second, hence index 1 for the frame.
        const std::optional<ProbeRendering> frameDrawing = probeRendering(annots[1]);
        const std::optional<ProbeRendering> boxDrawing = probeRendering(annots[0]);
        ASSERT_TRUE(frameDrawing && boxDrawing);
        // The expected value is measured from the drawings, not written down: the frame's
        // strongest alpha if it paints anything, else the box's, else 1. An empty /C gives the
        // frame no colour to paint with, which is the row meant to reach the box's value.
        const double expected = probes::maxAlpha(frameDrawing->image)
                                    .value_or(probes::maxAlpha(boxDrawing->image).value_or(1.0));
        const std::vector<AnyAnnotation> models = Convert::extract(doc, &images);
        // Even the frame that paints nothing is folded into the box and leaves no shape behind.
        ASSERT_EQ(models.size(), 1u);
        const auto* box = models[0].as<FreeTextAnnotation>();
        ASSERT_TRUE(box);
        // An exact comparison without tolerance, so the import must arrive at the very same double
        // as the probe.
        EXPECT_EQ(box->opacity, expected);
    }
}

TEST_F(NativeImportDispatch, LockFlagsAndPopups)
{
    // The five annotations are objects 4 to 8 and the popups 9 and 10, so /Parent 6 and 7 point
    // back at the first two notes. /F 132 is 128 (locked) plus 4 (print), while /F 4 is print
    // alone and must not lock.
    PdfDocument doc = openPdf(annotatedPdf(
        {"<< /Type /Annot /Subtype /Square /Rect [0 0 50 50] /F 132 >>",
         "<< /Type /Annot /Subtype /Square /Rect [0 0 50 50] /F 4 >>",
         "<< /Type /Annot /Subtype /Text /Rect [100 700 124 724] /Popup 9 0 R >>",
         "<< /Type /Annot /Subtype /Text /Rect [300 700 324 724] /Open false /Popup 10 0 R >>",
         "<< /Type /Annot /Subtype /Text /Rect [400 700 424 724] >>"},
        {"<< /Type /Annot /Subtype /Popup /Rect [130 600 330 700] /Open true /Parent 6 0 R >>",
         "<< /Type /Annot /Subtype /Popup /Rect [330 600 530 700] /Open true /Parent 7 0 R >>"}));
    const std::vector<AnyAnnotation> models = Convert::extract(doc, &images);
    // Five models for five annotations: the popups only lend their data to their notes.
    ASSERT_EQ(models.size(), 5u);
    EXPECT_TRUE(models[0].isLocked());
    EXPECT_FALSE(models[1].isLocked());
    const auto* open = models[2].as<StickyNoteAnnotation>();
    const auto* closed = models[3].as<StickyNoteAnnotation>();
    const auto* bare = models[4].as<StickyNoteAnnotation>();
    ASSERT_TRUE(open && closed && bare);
    // PDF rectangles hold two corners and QRectF an origin and a size, so [130 600 330 700]
    // becomes 130, 600, 200, 100.
    EXPECT_EQ(open->popupRect, QRectF(130, 600, 200, 100));
    EXPECT_EQ(open->popupOpen, true);
    // The note's own /Open false outweighs the popup's /Open true, and the result is unset, not
    // false. The popup's rectangle is still taken.
    EXPECT_EQ(closed->popupOpen, std::nullopt);
    EXPECT_EQ(closed->popupRect, QRectF(330, 600, 200, 100));
    EXPECT_FALSE(bare->popupRect);
    EXPECT_FALSE(bare->popupOpen);
}

// What no reader can rebuild gives no model and no source, so it stays in the
// document for the next save.
TEST_F(NativeImportDispatch, UnreadableAnnotationsAreNotClaimed)
{
    PdfDocument doc = openPdf(annotatedPdf({
        "<< /Type /Annot /Subtype /Ink /Rect [0 0 50 50] /InkList [[10]] >>",
        "<< /Type /Annot /Subtype /Caret /Rect [0 0 50 50] >>", // no picture store given below
        "<< /Type /Annot /Subtype /Square /Rect [0 0 50 50] >>",
        "<< /Type /Annot /Subtype /PolyLine /Rect [0 0 50 50] /Vertices [1 2] >>",
    }));
    testing::internal::CaptureStderr();
    // With a null store the fallback to a picture is closed, so the Caret and the one-point
    // PolyLine have nothing left to become.
    const std::vector<Convert::ExtractedAnnotation> found = Convert::extractWithSources(doc, nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].model.is<ShapeAnnotation>());
    const QList<PdfAnnotation> annots = doc.page(0).annotations();
    EXPECT_EQ(found[0].source, annots[2]);
    const auto rebuilt = Convert::rebuiltTest(found);
    // The answers are in document order; only the Square, at index 2, was turned into a model.
    EXPECT_EQ((QList<bool>{rebuilt(annots[0]), rebuilt(annots[1]), rebuilt(annots[2]), rebuilt(annots[3])}),
              (QList<bool>{false, false, true, false}));
    EXPECT_NE(log.find("Ink annotation has no extractable strokes"), std::string::npos);
}

// An annotation without a subtype is skipped with its own line; numbers that
// do not fit a real (read as infinities) count as missing.
TEST_F(NativeImportDispatch, UntypedAnnotationsAndNonFiniteNumbers)
{
    // 1e39 is beyond the largest float, about 3.4e38. Dropping just the bad pair would leave 10 10
    // and 20 20, enough for an open line, so the missing polyline shows that one such number
    // spoils the whole vertex list.
    PdfDocument doc = openPdf(annotatedPdf({
        "<< /Type /Annot /Rect [0 0 50 50] >>",
        "<< /Type /Annot /Subtype /PolyLine /Rect [0 0 50 50] /Vertices [1e39 0 10 10 20 20] >>",
        "<< /Type /Annot /Subtype /Square /Rect [0 0 50 50] /BS << /W 1e39 >> >>",
    }));
    testing::internal::CaptureStderr();
    const auto found = Convert::extractWithSources(doc, nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Skipping annotation with nil type"), std::string::npos);
    ASSERT_EQ(found.size(), 1u); // the polyline has no usable vertices and no picture store
    const auto* square = found[0].model.as<ShapeAnnotation>();
    ASSERT_TRUE(square);
    EXPECT_EQ(square->lineWidth, 1); // a border whose width is missing
    EXPECT_TRUE(std::isfinite(square->bounds.width()));
}
