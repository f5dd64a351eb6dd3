/*
 * Builds small PDFs in memory and checks that pictures are located where the page shows them, and
 * that moving, replacing or deleting one changes the intended drawing and leaves other drawings
 * alone. An edit test usually locates first, hands the found name and rectangle to apply, then
 * judges the returned bytes: by locating again, by searching what was appended after the input, or
 * by probing rendered pixels. Rectangles and probe points are in page space with y up. Expected
 * names, object numbers and probe points follow from the fixtures' numbering and matrices, so the
 * two must be changed together.
 */
#include "pdfedit/PDFImageEditEngine.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include "EditTestSupport.h"

#include <QBuffer>
#include <QImageWriter>

namespace davu {
namespace {

using test::rawObjectsPdf;
using test::rawStream;
using Located = PDFImageEditEngine::LocatedImage;

// Objects: 1 catalog, 2 pages, 3 red image, 4 a Form drawing the image, 5 a
// Form drawing Form 4; then a page and its content per entry of `contents`.
QByteArray imagePdf(const QList<QByteArray>& contents, const QByteArray& formContent = "q 1 0 0 1 0 0 cm /Im1 Do Q",
                    const QByteArray& resources = "<< /XObject << /Im1 3 0 R /Fm1 4 0 R /Fm2 5 0 R >> >>")
{
    QByteArray kids;
    QList<QByteArray> pages;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        // The five fixed bodies below take numbers 1 to 5, so page i is object 6 + 2i and its
        // content the number after: the second page is 8 with content 9. Another fixed body would
        // shift these numbers and every reference built from them.
        const int pageNum = 6 + int(i) * 2;
        kids += QByteArray::number(pageNum) + " 0 R ";
        pages.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources + " /Contents "
                     + QByteArray::number(pageNum + 1) + " 0 R >>");
        pages.append(rawStream(contents[i]));
    }
    QList<QByteArray> bodies{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(contents.size()) + " >>",
        test::redImageObject(),
        rawStream(formContent, "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Matrix [40 0 0 40 10 10] "
                               "/Resources << /XObject << /Im1 3 0 R >> >>"),
        rawStream("/Fm1 Do", "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /XObject << /Fm1 4 0 R >> >>"),
    };
    return rawObjectsPdf(bodies + pages);
}

// A failed locate is recorded without stopping the test, because a function that returns a value
// cannot use ASSERT. The caller then gets an empty list, so it has to assert the size before
// indexing; the tests that use at(0) get an exception instead.
std::vector<Located> locateOk(const QByteArray& pdf, int page = 0)
{
    auto r = PDFImageEditEngine::locateImages(page, pdf);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : PDFImageEditEngine::description(r.error()).toStdString());
    return r.ok() ? r.value() : std::vector<Located>{};
}

TEST(PDFImageEditEngineLocate, RectanglesUnderTheTransformWalk)
{
    struct Case {
        const char* name;
        QByteArray content;
        QList<QRectF> rects;
        QStringList firstPath;
    };
    // An image fills the unit square, so its rectangle is the bounding box of that square under
    // the matrix in force. For rotated90, x runs from 120 - 100 = 20 to 120 and y from 30 to 80.
    // For nestedCm the inner scale of 10 is doubled and shifted by 10, giving 20 x 20 at (10, 10).
    // For inForm the Form's own /Matrix puts a 40 x 40 picture at (10, 10) and the page's cm adds
    // 5 to x. A placement of no size or only 0.5 wide is expected to give no entry at all.
    const QList<Case> cases{
        {"upright", "q 100 0 0 50 20 30 cm /Im1 Do Q", {QRectF(20, 30, 100, 50)}, {}},
        {"rotated90", "q 0 50 -100 0 120 30 cm /Im1 Do Q", {QRectF(20, 30, 100, 50)}, {}},
        {"nestedCm", "q 2 0 0 2 10 10 cm q 10 0 0 10 0 0 cm /Im1 Do Q Q", {QRectF(10, 10, 20, 20)}, {}},
        {"zeroCm", "q 0 0 0 0 0 0 cm /Im1 Do Q", {}, {}},
        {"thinPlacement", "q 0.5 0 0 80 10 10 cm /Im1 Do Q", {}, {}},
        {"fiveNumbersIgnored", "q 100 0 0 50 20 30 cm 2 0 0 2 0 cm /Im1 Do Q", {QRectF(20, 30, 100, 50)}, {}},
        {"unbalancedQ", "Q Q 10 0 0 10 5 5 cm /Im1 Do", {QRectF(5, 5, 10, 10)}, {}},
        {"drawnTwice", "q 10 0 0 10 0 0 cm /Im1 Do Q q 20 0 0 20 100 100 cm /Im1 Do Q",
         {QRectF(0, 0, 10, 10), QRectF(100, 100, 20, 20)}, {}},
        {"inForm", "q 1 0 0 1 5 0 cm /Fm1 Do Q", {QRectF(15, 10, 40, 40)}, {"Fm1"}},
        {"formInFormNotEntered", "/Fm2 Do", {}, {}},
    };
    for (const Case& c : cases) {
        const auto images = locateOk(imagePdf({c.content}));
        // Has to stop the test on a mismatch, since the loop below indexes images by the number of
        // expected rectangles.
        ASSERT_EQ(images.size(), size_t(c.rects.size())) << c.name;
        for (qsizetype i = 0; i < c.rects.size(); ++i) {
            EXPECT_NEAR(images[i].rect.x(), c.rects[i].x(), 1e-6) << c.name;
            EXPECT_NEAR(images[i].rect.y(), c.rects[i].y(), 1e-6) << c.name;
            EXPECT_NEAR(images[i].rect.width(), c.rects[i].width(), 1e-6) << c.name;
            EXPECT_NEAR(images[i].rect.height(), c.rects[i].height(), 1e-6) << c.name;
            EXPECT_EQ(images[i].objNum, 3) << c.name;
            EXPECT_EQ(images[i].pixelWidth, 4);
        }
        if (!images.empty()) {
            // The path lists the Forms passed through on the way to the picture. It is empty for a
            // picture the page draws itself, and formObjNum is set exactly when the path is not
            // empty.
            EXPECT_EQ(images[0].path, c.firstPath) << c.name;
            EXPECT_EQ(images[0].formObjNum.has_value(), !c.firstPath.isEmpty()) << c.name;
        }
    }
}

TEST(PDFImageEditEngineLocate, DoRangeCoversNameThroughOperator)
{
    const QByteArray content = "q 10 0 0 10 0 0 cm /Im1 Do Q";
    const auto images = locateOk(imagePdf({content}));
    ASSERT_EQ(images.size(), 1u);
    // The range is half open and counts bytes of the page content: here the name starts at 19 and
    // the operator ends before 26, seven bytes in all. Taking in the operand as well as the
    // operator matters, because cutting only Do would leave a stray name in the stream.
    EXPECT_EQ(content.mid(images[0].doRange.lowerBound, images[0].doRange.upperBound - images[0].doRange.lowerBound),
              QByteArray("/Im1 Do"));
}

TEST(PDFImageEditEngineLocate, ErrorsAndEmptyPages)
{
    const QByteArray pdf = imagePdf({"q 10 0 0 10 0 0 cm /Im1 Do Q"});
    // Page indexes start at 0, so 1 is the first index past the end of this one-page file.
    auto outOfRange = PDFImageEditEngine::locateImages(1, pdf);
    ASSERT_FALSE(outOfRange.ok());
    EXPECT_EQ(std::get<PDFImageEditEngine::EngineError>(outOfRange.error()), PDFImageEditEngine::EngineError::pageNotFound);
    EXPECT_FALSE(PDFImageEditEngine::locateImages(-1, pdf).ok());

    // No /XObject resources: nothing is located and the broken content is not read.
    EXPECT_TRUE(locateOk(imagePdf({"q ( unterminated"}, {}, "<< >>")).empty());
}

TEST(PDFImageEditEngineLocate, HybridReferenceFilesMustBeNormalisedFirst)
{
    QByteArray pdf = imagePdf({"q 10 0 0 10 0 0 cm /Im1 Do Q"});
    // Marks the file as a hybrid one by adding the key to the trailer. QByteArray::replace does
    // nothing when the text is not found, so this depends on rawObjectsPdf writing the /Root entry
    // exactly like this.
    pdf.replace("/Root 1 0 R", "/Root 1 0 R /XRefStm 9");
    auto located = PDFImageEditEngine::locateImages(0, pdf);
    ASSERT_FALSE(located.ok());
    // The error is a variant that holds either a raw parsing error or an EngineError. Asserting
    // the alternative first gives a plain failure where std::get would throw.
    ASSERT_TRUE(std::holds_alternative<PDFRawError>(located.error()));
    EXPECT_EQ(std::get<PDFRawError>(located.error()).kind(), PDFRawError::Kind::needsNormalization);
    // An edit has to refuse such a file as well, even when the caller skips locating and passes a
    // name and rectangle of its own.
    EXPECT_FALSE(PDFImageEditEngine::apply({PageImageEditAction::Delete{}}, QStringLiteral("Im1"), QRectF(0, 0, 10, 10), 0, pdf).ok());
}

// Only the name and rectangle of the target reach apply, so a Located built by hand with just
// those two works too. On failure the result is empty, which a later startsWith(pdf) check then
// catches.
QByteArray applyOk(const PageImageEditAction& action, const Located& target, const QByteArray& pdf, int page = 0)
{
    auto r = PDFImageEditEngine::apply(action, target.name, target.rect, page, pdf);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : PDFImageEditEngine::description(r.error()).toStdString());
    return r.ok() ? r.value() : QByteArray();
}

TEST(PDFImageEditEngineApply, MoveRedrawsUnderItsOwnNameAndKeepsOldBytes)
{
    DAVU_REQUIRE_TOOLS("pdftoppm", "qpdf");
    const QByteArray pdf = imagePdf({"q 0 40 -40 0 60 20 cm /Im1 Do Q"}); // rotated 90°
    const auto before = locateOk(pdf);
    ASSERT_EQ(before.size(), 1u);
    // The old drawing covers 20 to 60 both ways, so (40, 40) is its centre and must turn white.
    // The new frame is centred on (150, 135), which must turn red. The two places do not overlap,
    // so neither probe can be satisfied by the other drawing.
    const QRectF frame(120, 120, 60, 30);
    const QByteArray moved = applyOk({PageImageEditAction::Transform{frame}}, before[0], pdf);
    // An edit appends to the file and leaves the input as an untouched prefix. Other tests rely on
    // this when they use mid(pdf.size()) to look at the added part alone.
    ASSERT_TRUE(moved.startsWith(pdf));
    EXPECT_TRUE(test::qpdfCheckPasses(moved));

    const auto after = locateOk(moved);
    ASSERT_EQ(after.size(), 1u);
    // The new name ends in 3, the object number of the picture in this fixture.
    EXPECT_EQ(after[0].name, QStringLiteral("VxIMG3"));
    EXPECT_EQ(after[0].rect, frame);
    const QImage render = test::renderPage(moved, 0);
    ASSERT_FALSE(render.isNull());
    EXPECT_TRUE(test::isRed(test::probe(render, 150, 135)));
    EXPECT_TRUE(test::isWhite(test::probe(render, 40, 40)));

    // Moving again removes that drawing and draws under the same name.
    const QByteArray again = applyOk({PageImageEditAction::Transform{QRectF(10, 150, 20, 20)}}, after[0], moved);
    const auto third = locateOk(again);
    // A single result shows that the first move's drawing is gone; had it stayed, two pictures
    // would be located here.
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].name, QStringLiteral("VxIMG3"));
    EXPECT_EQ(third[0].rect, QRectF(10, 150, 20, 20));
}

// A 4 x 4 picture in four 2 x 2 blocks, top row first: red, green over
// blue, yellow. Its corners tell how a page shows it.
QByteArray quarteredImageObject()
{
    // The lengths are given because the pixels contain zero bytes. Without them the constructor
    // would stop at the first one, leaving green empty and red one byte long.
    const QByteArray red("\xFF\x00\x00", 3), green("\x00\xFF\x00", 3), blue("\x00\x00\xFF", 3),
        yellow("\xFF\xFF\x00", 3);
    QByteArray pixels;
    // Gives 4 rows of 4 pixels at 3 bytes, 48 bytes in all, which is what the /Width, /Height and
    // /ColorSpace below call for. PDF image data starts with the top row, so red and green end up
    // above blue and yellow.
    for (int row = 0; row < 4; ++row)
        pixels += (row < 2 ? red + red + green + green : blue + blue + yellow + yellow);
    return rawStream(pixels, "/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8");
}

// One 200 x 200 page whose /Contents is `streams`, drawing the quartered
// picture as /Im1 or through the Form /Fm1 (/Matrix [80 0 0 40 20 30]).
QByteArray quarteredPdf(const QList<QByteArray>& streams)
{
    // The empty third body holds the page's place as object 3. It is filled in at the end, once
    // the numbers of the content streams are known.
    QList<QByteArray> bodies{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "",
        quarteredImageObject(),
        rawStream("/Im1 Do", "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Matrix [80 0 0 40 20 30] "
                              "/Resources << /XObject << /Im1 4 0 R >> >>"),
    };
    QByteArray refs;
    for (const QByteArray& stream : streams) {
        // Takes the number before the stream is appended: with five bodies in the list the first
        // stream becomes object 6, the next 7.
        refs += QByteArray::number(bodies.size() + 1) + " 0 R ";
        bodies.append(rawStream(stream));
    }
    bodies[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im1 4 0 R /Fm1 5 0 R >> >> "
                "/Contents [" + refs + "] >>";
    return rawObjectsPdf(bodies);
}

// The colours a render shows at the centres of the rectangle's quarters:
// lower left, lower right, upper left, upper right (page space, y up).
QList<QColor> quarters(const QImage& render, const QRectF& r)
{
    QList<QColor> out;
    // In page space top() is the smaller y and so the lower edge, which is why 0.25 gives the
    // lower row. For the frame (120, 10, 60, 50) the probes fall at x 135 and 165, y 22.5 and
    // 47.5, well away from the edges between colours.
    for (const double fy : {0.25, 0.75}) {
        for (const double fx : {0.25, 0.75})
            out.append(test::probe(render, r.left() + fx * r.width(), r.top() + fy * r.height()));
    }
    return out;
}

// The margin of 60 per channel leaves room for smoothing and rounding by a renderer. The four
// fixture colours differ by 255 in at least one channel, so they cannot be taken for each other.
bool sameColour(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 && std::abs(a.blue() - b.blue()) < 60;
}

// Renders the first page through PdfDocument instead of an outside tool. Failure to open or render
// gives a null image, which the caller has to check before probing.
QImage programRender(const QByteArray& pdf)
{
    auto document = PdfDocument::openData(pdf);
    if (!document.ok() || document.value().pageCount() < 1)
        return {};
    auto image = document.value().page(0).render(QRectF(), 1);
    return image.ok() ? image.value() : QImage();
}

TEST(PDFImageEditEngineApply, MovedPictureIsShownAsItWasBeforeWhateverMatrixDrewIt)
{
    DAVU_REQUIRE_TOOLS("pdftoppm");
    // The first stream leaves a flip in force for the second, as pages
    // written in a downward-growing space do.
    const QByteArray flip = "q 0 0 1 rg 0 0 4 4 re f Q 1 0 0 -1 10 190 cm 0.5 g\n";
    struct Case {
        const char* name;
        QList<QByteArray> streams;
        bool drawnUpright = false; // a turn is not carried over: the picture stands as its pixels lie
    };
    // With the flip in force a point (x, y) lands at (x + 10, 190 - y), so the three flipped cases
    // all cover x 30 to 110 and y 120 to 160. Drawn plainly or through the Form the picture is
    // upside down there, while the compensated matrix flips it back. The other cases cover x 20 to
    // 100 and y 30 to 70. The new frame is clear of both places.
    const QList<Case> cases{
        {"upright", {"q 80 0 0 40 20 30 cm /Im1 Do Q"}},
        {"flipInForceDrawnPlainly", {flip, "q 80 0 0 40 20 30 cm /Im1 Do Q"}},
        {"flipInForceDrawnCompensated", {flip, "q 80 0 0 -40 20 70 cm /Im1 Do Q"}},
        {"flipInForceThroughForm", {flip, "/Fm1 Do"}},
        {"mirroredAcross", {"q -80 0 0 40 100 30 cm /Im1 Do Q"}},
        {"turnedQuarter", {"q 0 40 -80 0 100 30 cm /Im1 Do Q"}, true},
    };
    const QRectF frame(120, 10, 60, 50); // moved and resized, clear of every old place
    QList<QColor> upright;
    for (const Case& c : cases) {
        const QByteArray pdf = quarteredPdf(c.streams);
        const auto before = locateOk(pdf);
        ASSERT_EQ(before.size(), 1u) << c.name;
        const QImage shown = test::renderPage(pdf, 0);
        ASSERT_FALSE(shown.isNull()) << c.name;
        const QList<QColor> seen = quarters(shown, before[0].rect);
        // If two quarters looked alike, a mirrored or turned result could pass the comparison
        // below, so the fixture is checked first.
        for (qsizetype i = 0; i < seen.size(); ++i) {
            for (qsizetype j = i + 1; j < seen.size(); ++j)
                ASSERT_FALSE(sameColour(seen[i], seen[j])) << c.name << ": fixture quarters must differ";
        }
        // Filled once, from the first case, so the upright case has to stay at the head of the
        // list.
        if (upright.isEmpty())
            upright = seen;
        const QList<QColor>& expected = c.drawnUpright ? upright : seen;

        const QByteArray moved = applyOk({PageImageEditAction::Transform{frame}}, before[0], pdf);
        ASSERT_TRUE(moved.startsWith(pdf)) << c.name;
        const auto after = locateOk(moved);
        ASSERT_EQ(after.size(), 1u) << c.name;
        EXPECT_EQ(after[0].rect, frame) << c.name;

        // In failure messages render 0 is pdftoppm and render 1 is the program's own renderer. A
        // leftover flip or a wrong matrix has to be ruled out in both.
        const QList<QImage> renders{test::renderPage(moved, 0), programRender(moved)};
        for (qsizetype r = 0; r < renders.size(); ++r) {
            ASSERT_FALSE(renders[r].isNull()) << c.name << " render " << r;
            const QList<QColor> now = quarters(renders[r], frame);
            for (qsizetype i = 0; i < expected.size(); ++i)
                EXPECT_TRUE(sameColour(now[i], expected[i])) << c.name << " render " << r << " quarter " << i;
            EXPECT_TRUE(test::isWhite(test::probe(renders[r], before[0].rect.center().x(), before[0].rect.center().y())))
                << c.name << " render " << r;
        }
    }
}

TEST(PDFImageEditEngineApply, EditsTheNearestOfTwoDrawings)
{
    const QByteArray pdf = imagePdf({"q 10 0 0 10 0 0 cm /Im1 Do Q q 20 0 0 20 100 100 cm /Im1 Do Q"});
    // The rectangle is slightly off on purpose: it misses the second drawing by 2 and 1 and the
    // first by about 100. Both drawings use the name Im1, so only the position can tell them
    // apart.
    const QByteArray out = applyOk({PageImageEditAction::Delete{}}, {.name = "Im1", .rect = QRectF(98, 101, 20, 20)}, pdf);
    const auto left = locateOk(out);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rect, QRectF(0, 0, 10, 10));

    // This rectangle touches neither drawing, as they span 0 to 10 and 100 to 120. A matching name
    // is not enough, and the edit fails instead of picking the less distant one.
    auto far = PDFImageEditEngine::apply({PageImageEditAction::Delete{}}, QStringLiteral("Im1"), QRectF(60, 60, 4, 4), 0, pdf);
    ASSERT_FALSE(far.ok());
    EXPECT_EQ(std::get<PDFImageEditEngine::EngineError>(far.error()), PDFImageEditEngine::EngineError::imageNotFound);
}

TEST(PDFImageEditEngineApply, ReplaceDrawsNewPixelsAndDropsAShortMask)
{
    DAVU_REQUIRE_TOOLS("pdftoppm", "qpdf");
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "jpeg").write(blue));
    const QByteArray pdf = imagePdf({"q 40 0 0 40 20 20 cm /Im1 Do Q"});
    const Located target = locateOk(pdf).at(0);
    const QRectF frame(100, 100, 50, 50);

    // A mask needs one byte per pixel, 8 x 8 = 64. With 63 the mask is left out but the picture is
    // still replaced, now without transparency.
    const QByteArray shortMask = applyOk(
        {PageImageEditAction::Replace{jpeg, QByteArray(63, '\xFF'), 8, 8, frame}}, target, pdf);
    EXPECT_FALSE(shortMask.mid(pdf.size()).contains("/SMask"));
    EXPECT_TRUE(test::qpdfCheckPasses(shortMask));
    const QImage render = test::renderPage(shortMask, 0);
    ASSERT_FALSE(render.isNull());
    EXPECT_TRUE(test::isBlue(test::probe(render, 125, 125)));
    EXPECT_TRUE(test::isWhite(test::probe(render, 40, 40)));

    // Starts again from the original pdf, so the two replacements do not build on each other.
    const QByteArray fullMask = applyOk({PageImageEditAction::Replace{jpeg, QByteArray(64, '\xFF'), 8, 8, frame}}, target, pdf);
    EXPECT_TRUE(fullMask.mid(pdf.size()).contains("/SMask"));
    EXPECT_TRUE(test::qpdfCheckPasses(fullMask));
}

TEST(PDFImageEditEngineApply, ThinFrameOnlyRemoves)
{
    const QByteArray pdf = imagePdf({"q 40 0 0 40 20 20 cm /Im1 Do Q"});
    const QByteArray out = applyOk({PageImageEditAction::Transform{QRectF(10, 10, 0.4, 30)}}, locateOk(pdf).at(0), pdf);
    EXPECT_TRUE(locateOk(out).empty());
    // Locating alone would not settle this, since a placement this thin is not reported even when
    // it is drawn. Searching the appended bytes for the name prefix shows that no new drawing was
    // written.
    EXPECT_FALSE(out.mid(pdf.size()).contains("VxIMG"));
}

TEST(PDFImageEditEngineApply, SharedFormIsCopiedForTheEditedPageOnly)
{
    DAVU_REQUIRE_TOOLS("pdftoppm");
    const QByteArray pdf = imagePdf({"/Fm1 Do", "/Fm1 Do"});
    const Located target = locateOk(pdf).at(0);
    // The picture is reached through Form 4, which both pages draw. Deleting it inside that object
    // would empty the second page too.
    ASSERT_EQ(target.formObjNum, std::optional<int64_t>(4));
    const QByteArray out = applyOk({PageImageEditAction::Delete{}}, target, pdf);
    EXPECT_TRUE(locateOk(out, 0).empty());
    ASSERT_EQ(locateOk(out, 1).size(), 1u);
    const QImage second = test::renderPage(out, 1);
    ASSERT_FALSE(second.isNull());
    // The Form's matrix places the picture from 10 to 50 both ways, so (30, 30) is its centre on
    // either page.
    EXPECT_TRUE(test::isRed(test::probe(second, 30, 30)));
    const QImage first = test::renderPage(out, 0);
    EXPECT_TRUE(test::isWhite(test::probe(first, 30, 30)));
}


TEST(PDFImageEditEngineApply, FormReachedThroughAnotherFormIsCopiedToo)
{
    // Page 1 draws Form 4 itself; page 2 has only Form 5 in its resources,
    // which draws Form 4. Counting pages alone would edit Form 4 in place.
    const QByteArray pdf = rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [6 0 R 8 0 R] /Count 2 >>",
        test::redImageObject(),
        rawStream("q 1 0 0 1 0 0 cm /Im1 Do Q", "/Type /XObject /Subtype /Form /BBox [0 0 200 200] "
                                               "/Matrix [40 0 0 40 10 10] /Resources << /XObject << /Im1 3 0 R >> >>"),
        rawStream("/Fm1 Do", "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /XObject << /Fm1 4 0 R >> >>"),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Fm1 4 0 R >> >> /Contents 7 0 R >>",
        rawStream("/Fm1 Do"),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Fm2 5 0 R >> >> /Contents 9 0 R >>",
        rawStream("/Fm2 Do"),
    });
    const QByteArray out = applyOk({PageImageEditAction::Delete{}}, locateOk(pdf).at(0), pdf);
    // An appended object 4 would replace the Form for each place that uses it, including Form 5 on
    // the second page. The leading newline keeps numbers such as 14 from matching.
    EXPECT_FALSE(out.mid(pdf.size()).contains("\n4 0 obj"));
    EXPECT_TRUE(locateOk(out, 0).empty());
    DAVU_REQUIRE_TOOLS("pdftoppm");
    // Has to be judged by pixels: a Form inside a Form is not entered when locating, so locateOk
    // would find nothing on the second page even with the picture intact.
    EXPECT_TRUE(test::isRed(test::probe(test::renderPage(out, 1), 30, 30)));
    EXPECT_TRUE(test::isWhite(test::probe(test::renderPage(out, 0), 30, 30)));
}

} // namespace
} // namespace davu
