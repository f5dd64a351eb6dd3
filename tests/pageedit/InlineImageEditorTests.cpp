/*
 * Exercises moving, resizing, replacing and deleting an image on a PDF page, from the pure
 * geometry helpers up to the whole tool. The editor works in the host widget's pixels with y down,
 * while its results are in page points with y up, so most expected values here are conversions
 * between the two. In the tool tests a press on the page opens an editor, and ending it passes an
 * action to the delegate, which only records it. A finished editor must ignore further calls.
 */
#include "pageedit/DragHandleView.h"
#include "pageedit/InlineImageEditor.h"
#include "pageedit/TextEditToolController.h"
#include "model/AnnotationStore.h"
#include "platform/pdf/PdfPage.h"
#include "tools/controllers/ToolContext.h"

#include "../tools/support/FakePageGeometry.h"
#include "support/PdfFixtureBuilder.h"

#include "design/Theme.h"

#include <QApplication>
#include <QPushButton>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace davu;
using namespace davu::test;

TEST(InlineImageEditor, resizingKeepsTheOppositeEdgesAndAMinimumSize)
{
    const QRectF frame(100, 100, 50, 40);
    struct Case {
        EditFrameHandle handle;
        QPointF delta;
        QRectF expected;
    };
    // The frame has y down and spans x 100 to 150 and y 100 to 140. In the last row the far edges
    // stay at 150 and 140, so the 12-point minimum puts the corner at 138, 128 instead of turning
    // the rectangle inside out.
    const Case cases[] = {
        {EditFrameHandle::se, {10, 20}, {100, 100, 60, 60}},
        {EditFrameHandle::nw, {-10, -5}, {90, 95, 60, 45}},
        {EditFrameHandle::n, {30, 10}, {100, 110, 50, 30}},       // only the top edge moves
        {EditFrameHandle::e, {-100, 0}, {100, 100, 12, 40}},      // not narrower than the minimum
        {EditFrameHandle::nw, {200, 200}, {138, 128, 12, 12}},    // pushed past the far edges
    };
    for (const Case& c : cases)
        EXPECT_EQ(InlineImageEditor::resized(frame, c.handle, c.delta), c.expected) << int(c.handle);
}

TEST(InlineImageEditor, replacementsCarryAMaskOnlyWhenTransparentAndStayBounded)
{
    QImage opaque(10, 6, QImage::Format_RGB32);
    opaque.fill(Qt::green);
    auto out = InlineImageEditor::encodeReplacement(opaque);
    EXPECT_TRUE(out.alphaMask.isEmpty());
    EXPECT_EQ(out.pixelWidth, 10);
    EXPECT_TRUE(out.jpegData.startsWith("\xFF\xD8"));

    QImage half(10, 6, QImage::Format_ARGB32);
    half.fill(Qt::green);
    half.setPixelColor(0, 0, QColor(0, 255, 0, 0));
    out = InlineImageEditor::encodeReplacement(half);
    // One byte per pixel with no row padding: 10 x 6 gives 60. QImage aligns its rows to 4 bytes,
    // so copying 8-bit rows whole would give 72. The first byte is the transparent pixel at 0, 0
    // and the second its opaque neighbour.
    ASSERT_EQ(out.alphaMask.size(), 60);
    EXPECT_EQ(quint8(out.alphaMask[0]), 0);
    EXPECT_EQ(quint8(out.alphaMask[1]), 255);

    // Twice the allowed width, so the encoder has to scale it down to exactly the limit.
    QImage huge(InlineImageEditor::maximumPixels * 2, 10, QImage::Format_RGB32);
    huge.fill(Qt::blue);
    out = InlineImageEditor::encodeReplacement(huge);
    EXPECT_EQ(out.pixelWidth, InlineImageEditor::maximumPixels);
}

TEST(InlineImageEditor, theToolHandsMovesAndDeletesBackInPageSpaceAlsoOnATurnedPage)
{
    // A quarter turn swaps the axes between page and screen, so a conversion that ignores rotation
    // passes at 0 and fails at 90.
    for (int rotation : {0, 90}) {
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        FixturePage page;
        page.size = QSizeF(200, 300);
        page.image = red;
        page.imageRect = QRectF(20, 30, 60, 40);
        page.rotate = rotation;
        const QByteArray bytes = PdfFixtureBuilder().addPage(page).build();
        const PdfDocument document = PdfDocument::openData(bytes).value();
        auto geometry = std::make_shared<FakePageGeometry>(
            std::vector<PageGeometry>{PageGeometry{document.page(0).cropBox(), rotation}}, 2);
        ToolContext context(std::make_shared<AnnotationStore>(), geometry, nullptr);
        QWidget host;
        host.resize(800, 800);
        std::vector<PageImageEditAction> actions;
        TextEditToolControllerDelegate delegate;
        delegate.hostView = [&host]() -> QWidget* { return &host; };
        delegate.document = [document] { return document; };
        delegate.documentBytes = [bytes] { return bytes; };
        delegate.commitImageEdit = [&actions](const PageImageEditAction& action,
                                              const PDFImageEditEngine::LocatedImage&, int) { actions.push_back(action); };
        TextEditToolController tool(context, delegate);
        tool.activate(TextEditToolController::Mode::editImage);
        ASSERT_EQ(tool.overlay()->imageRects().size(), 1) << rotation;

        ToolMouse press;
        // In page points, inside the image, which spans x 20 to 80 and y 30 to 70.
        press.pdfPoint = QPointF(50, 50);
        tool.mouseDown(press);
        ASSERT_TRUE(tool.imageEditor()) << rotation;
        // Moved 10 points right and 10 points down on screen (20 pixels each at 2x).
        InlineImageEditor* editor = tool.imageEditor();
        // Sets the frame directly in host pixels, as the result of a drag would be; the commit has
        // to undo the scale of 2 and the rotation.
        editor->setFrame(editor->frame().translated(20, 20));
        editor->done();
        ASSERT_EQ(actions.size(), 1u) << rotation;
        const auto* moved = std::get_if<PageImageEditAction::Transform>(&actions[0].kind);
        ASSERT_TRUE(moved) << rotation;
        // Unturned: page right and down (y up). Turned a quarter clockwise, the
        // page's top faces the screen's right and its right edge the screen's bottom.
        const QPointF expected = rotation == 0 ? QPointF(30, 20) : QPointF(30, 40);
        // Unturned, 10 points right and down take 20, 30 to 30, 20. Turned, screen right is page
        // up and screen down is page right, which gives 30, 40. QRectF's top is the smaller y, so
        // on the page it is the lower edge.
        EXPECT_NEAR(moved->frame.left(), expected.x(), 0.5) << rotation;
        EXPECT_NEAR(moved->frame.top(), expected.y(), 0.5) << rotation;
        // The size stays that of the page, 60 x 40, although the turned page shows the image 40
        // wide and 60 high.
        EXPECT_NEAR(moved->frame.width(), 60, 0.5) << rotation;
        EXPECT_NEAR(moved->frame.height(), 40, 0.5) << rotation;

        // The delegate only recorded the move and the document is unchanged, so the same point
        // still hits the image.
        tool.mouseDown(press);
        ASSERT_TRUE(tool.imageEditor());
        tool.imageEditor()->deleteImage();
        ASSERT_EQ(actions.size(), 2u);
        EXPECT_TRUE(std::holds_alternative<PageImageEditAction::Delete>(actions[1].kind));

        // Cancelled or unchanged: nothing.
        tool.mouseDown(press);
        // The frame was not touched, so done closes the editor without a commit; the count below
        // stays at 2 for this and for cancel.
        tool.imageEditor()->done();
        tool.mouseDown(press);
        tool.imageEditor()->cancel();
        EXPECT_EQ(actions.size(), 2u);
    }
}

TEST(InlineImageEditor, aFrameIsKeptOnThePageWithoutShrinking)
{
    const QRectF media(0, 0, 200, 300);
    struct Case {
        const char* name;
        QRectF frame;
        QRectF expected;
    };
    // The size is kept and only the origin moves: past the right and top it becomes 200 - 50 = 150
    // and 300 - 40 = 260. A frame larger than the page cannot fit on both sides, so the left or
    // bottom edge wins and the rest hangs over.
    const Case cases[] = {
        {"inside stays", {20, 30, 50, 40}, {20, 30, 50, 40}},
        {"past the left and bottom", {-30, -10, 50, 40}, {0, 0, 50, 40}},
        {"past the right and top", {180, 290, 50, 40}, {150, 260, 50, 40}},
        {"wider than the page sticks to its left", {40, 10, 260, 40}, {0, 10, 260, 40}},
        {"taller than the page sticks to its bottom", {10, 100, 20, 400}, {10, 0, 20, 400}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InlineImageEditor::clampedToPage(c.frame, media), c.expected) << c.name;
}

TEST(InlineImageEditor, theBarStaysAboveOrBelowTheFrameInsideTheWindow)
{
    // A 300 x 34 bar in an 800 x 600 window (y down).
    const QSizeF bar(300, 34);
    const QSizeF host(800, 600);
    struct Case {
        const char* name;
        QRectF frame;
        QPointF expected;
    };
    // Above the frame the bar's top is frame top - 20 - 34, so 200 gives 146 and 58 gives 4, the
    // smallest margin allowed. At 57 it would be 3, so the bar goes below, at 57 + 100 + 20 = 177.
    // If that leaves the window it is pulled up to 600 - 34 - 4 = 562. Sideways it is centred and
    // then held between 4 and 800 - 300 - 4 = 496.
    const Case cases[] = {
        {"room above: 20 points over the frame, centred", {200, 200, 100, 100}, {100, 146}},
        {"exactly 4 points from the top still above", {200, 58, 100, 100}, {100, 4}},
        {"less room above: 20 points under the frame", {200, 57, 100, 100}, {100, 177}},
        {"near the left edge keeps 4 points", {0, 200, 40, 40}, {4, 146}},
        {"near the right edge keeps 4 points", {760, 200, 40, 40}, {496, 146}},
        {"a frame filling the window: the bar at the bottom edge", {0, 0, 800, 600}, {250, 562}},
        {"a frame reaching past the bottom: the bar inside", {100, 30, 400, 700}, {150, 562}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InlineImageEditor::barFrame(c.frame, bar, host), QRectF(c.expected, bar)) << c.name;
}

namespace {

// Relative luminance, 0 for black and 1 for white. The channels are made linear before weighting,
// because sRGB values do not grow in step with light.
double imageBarLuminance(QColor c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// How well a button's text colour reads on the button as it is drawn: the
// face is what most of the pixels inside its edge show (the median).
double imageBarButtonContrast(QWidget* button)
{
    // Measures the rendered pixels, because a style may paint the face in another colour than the
    // palette names. The loops skip 3 pixels on each side to leave out the border.
    const QImage shot = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<double> inside;
    for (int y = 3; y < shot.height() - 3; ++y)
        for (int x = 3; x < shot.width() - 3; ++x)
            inside.push_back(imageBarLuminance(QColor(shot.pixel(x, y))));
    // A button of 6 pixels or less in either direction leaves no samples. Returning 1, the lowest
    // possible contrast, makes the caller's check fail and keeps the median from reading an empty
    // vector.
    if (inside.empty())
        return 1;
    // nth_element puts the median in the middle without sorting the rest. The label's pixels are a
    // minority and so do not shift it away from the face.
    std::nth_element(inside.begin(), inside.begin() + inside.size() / 2, inside.end());
    const double a = imageBarLuminance(button->palette().color(QPalette::ButtonText));
    const double b = inside[inside.size() / 2];
    // Lighter over darker, whichever of the two the text is, so the result runs from 1 to 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

// The bar's Delete is red in both appearances and reads on the button the
// appearance draws (dark red on a dark grey button did not).
TEST(InlineImageEditor, theBarsDeleteReadsInEitherAppearance)
{
    // The appearance belongs to the whole application. Restoring it in a destructor also covers
    // the early return of a failed ASSERT, so later tests do not inherit the dark look.
    struct KeptAppearance {
        std::optional<Appearance> kept = applicationAppearance();
        ~KeptAppearance() { setApplicationAppearance(kept); }
    } keptAppearance;
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        setApplicationAppearance(appearance);
        QWidget host;
        host.resize(600, 400);
        // Owned by host as its Qt parent, and deleted with it at the end of each round.
        auto* editor = new InlineImageEditor(
            {100, 100, 200, 100}, {0, 0, 612, 792}, [] { return QTransform(); }, &host);
        host.show();
        QApplication::processEvents();
        QPushButton* button = editor->deleteButton();
        ASSERT_NE(button, nullptr);
        const QColor text = button->palette().color(QPalette::ButtonText);
        // Red lies where the hue circle closes, so both ends count. hsvHue is -1 for a grey, which
        // would pass the first condition; the saturation check rules that out.
        EXPECT_TRUE((text.hsvHue() <= 10 || text.hsvHue() >= 350) && text.hsvSaturationF() > 0.4)
            << text.name().toStdString(); // red
        EXPECT_GE(imageBarButtonContrast(button), 4.5) << text.name().toStdString();
    }
}

TEST(InlineImageEditor, aReplacementWaitsForDoneAndTakesTheFrameAsItIsThen)
{
    QWidget host;
    host.resize(600, 600);
    // Page space to the host at scale 2, y down, a 300-point-high page.
    const QTransform toHost = QTransform::fromScale(2, -2) * QTransform::fromTranslate(0, 600);
    InlineImageEditor editor(QRectF(20, 30, 60, 40), QRectF(0, 0, 300, 300), [toHost] { return toHost; }, &host);
    std::vector<InlineImageEditor::Outcome> outcomes;
    editor.onCommit = [&outcomes](const InlineImageEditor::Outcome& o) { outcomes.push_back(o); };
    QImage blue(16, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Only stores the new picture: the editor stays open and nothing is committed, so the frame
    // can still change.
    editor.replaceWith(blue);
    EXPECT_FALSE(editor.isFinished());
    EXPECT_TRUE(outcomes.empty());
    // 20 pixels right and up on screen: 10 points right and up on the page.
    editor.setFrame(editor.frame().translated(20, -20));
    editor.done();
    // The second done must be ignored, or the replacement would be committed twice.
    editor.done();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, InlineImageEditor::Outcome::Kind::replace);
    EXPECT_EQ(outcomes[0].frame, QRectF(30, 40, 60, 40));
    EXPECT_EQ(outcomes[0].pixelWidth, 16);
}

TEST(InlineImageEditor, thePreviewShowsTheImageAsTheTurnedPageShowsItAtABoundedSize)
{
    struct Case {
        const char* name;
        QSizeF page;
        int rotate;
        QRectF imageRect;
    };
    // The expected width to height ratios are 60 / 40 = 1.5 upright, 40 / 60 = 0.67 turned and 2
    // on the huge page. The last would need 14000 pixels at one per point, so it checks the size
    // limit.
    const Case cases[] = {
        {"upright", {200, 300}, 0, {20, 30, 60, 40}},
        {"turned a quarter", {200, 300}, 90, {20, 30, 60, 40}},
        {"a huge page", {14000, 14000}, 0, {0, 0, 14000, 7000}},
    };
    for (const Case& c : cases) {
        // Left half red, right half blue: a turned page shows them top and bottom.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        for (int y = 0; y < 8; ++y)
            for (int x = 4; x < 8; ++x)
                picture.setPixelColor(x, y, Qt::blue);
        FixturePage page;
        page.size = c.page;
        page.image = picture;
        page.imageRect = c.imageRect;
        page.rotate = c.rotate;
        const PdfDocument document = PdfDocument::openData(PdfFixtureBuilder().addPage(page).build()).value();
        const auto preview = TextEditToolController::imagePreview(document.page(0), c.imageRect);
        ASSERT_FALSE(preview.image.isNull()) << c.name;
        EXPECT_LE(std::max(preview.image.width(), preview.image.height()), InlineImageEditor::maximumPreviewPixels)
            << c.name;
        const QSize s = preview.image.size();
        const bool turned = c.rotate % 180 != 0;
        // The preview's shape is the image's as displayed.
        const double shownAspect = turned ? c.imageRect.height() / c.imageRect.width()
                                          : c.imageRect.width() / c.imageRect.height();
        EXPECT_NEAR(double(s.width()) / s.height(), shownAspect, 0.05) << c.name;
        // Near the top-left and bottom-right corners, which are red and blue in both orientations:
        // the quarter turn brings the page's left side to the top. The thresholds of 200 leave
        // room for blending when the picture is scaled.
        const QColor first = preview.image.pixelColor(2, 2);
        const QColor last = preview.image.pixelColor(s.width() - 3, s.height() - 3);
        EXPECT_GT(first.red(), 200) << c.name;
        EXPECT_GT(last.blue(), 200) << c.name;
        EXPECT_EQ(preview.pageColor, QColor(Qt::white)) << c.name;
    }
}

TEST(InlineImageEditor, aProtectedDocumentsImagesAreFoundAndEditedOnlyWithItsPassword)
{
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    FixturePage page;
    page.size = QSizeF(200, 300);
    page.image = red;
    page.imageRect = QRectF(20, 30, 60, 40);
    PdfWriteOptions protect;
    protect.encryption = PdfEncryption::Aes256;
    protect.userPassword = QStringLiteral("secret");
    protect.ownerPassword = QStringLiteral("owner");
    // The fixture is built unprotected, opened, and written again with encryption; isLocked below
    // confirms that the passwords took effect.
    const QByteArray bytes =
        PdfDocument::openData(PdfFixtureBuilder().addPage(page).build()).value().writeToData(protect).value();
    PdfDocument document = PdfDocument::openData(bytes).value();
    ASSERT_TRUE(document.isLocked());
    // Unlocks the document object only. The bytes given to the tool stay encrypted, which is why
    // the row without a password finds no image although its document is unlocked.
    ASSERT_TRUE(document.unlock(QStringLiteral("secret")));

    struct Case {
        const char* name;
        std::optional<QString> password;
        bool works;
    };
    const Case cases[] = {{"with its password", QStringLiteral("secret"), true}, {"without", std::nullopt, false}};
    for (const Case& c : cases) {
        auto geometry = std::make_shared<FakePageGeometry>(
            std::vector<PageGeometry>{PageGeometry{document.page(0).cropBox(), 0}});
        ToolContext context(std::make_shared<AnnotationStore>(), geometry, nullptr);
        QWidget host;
        host.resize(400, 400);
        TextEditToolControllerDelegate delegate;
        delegate.hostView = [&host]() -> QWidget* { return &host; };
        delegate.document = [document] { return document; };
        delegate.documentBytes = [bytes] { return bytes; };
        delegate.password = [c] { return c.password; };
        TextEditToolController tool(context, delegate);
        tool.activate(TextEditToolController::Mode::editImage);
        EXPECT_EQ(tool.imagesForPage(0).size(), c.works ? 1u : 0u) << c.name;

        PDFImageEditEngine::LocatedImage image;
        // Without the password the list is empty and front would be undefined, so that row goes on
        // with a default image.
        if (c.works)
            image = tool.imagesForPage(0).front();
        // imageEditJob returns a function that is run on the bytes here, so the password has to
        // travel inside the job.
        const auto edited = imageEditJob(PageImageEditAction{PageImageEditAction::Delete{}}, image, 0, c.password)(bytes);
        EXPECT_EQ(edited.ok(), c.works) << c.name;
    }
}

TEST(InlineImageEditor, theHandlesMoveAndResizeInPageSpaceAtTheViewsScale)
{
    // Page space to the host at scale 2, y down, a 300-point-high page.
    const QTransform toHost = QTransform::fromScale(2, -2) * QTransform::fromTranslate(0, 600);
    struct Case {
        const char* name;
        bool resize;
        QSizeF movement; // window points, y up
        QRectF expected; // page space
    };
    // Movements are halved by the scale and have y up, as on the page: 20, -10 widens by 10 and
    // lowers the bottom edge by 5, so y goes from 30 to 25 and the height from 40 to 45. When
    // resizing, the top edge at y 70 is fixed, so a height of 12 puts the bottom at 58.
    const Case cases[] = {
        {"a 10 point drag moves 5 page points", false, {10, -10}, {25, 25, 60, 40}},
        {"a move past the page's edge stops at it", false, {-500, 0}, {0, 30, 60, 40}},
        {"a resize keeps the top-left corner", true, {20, -10}, {20, 25, 70, 45}},
        {"dragged up past the top it stops 12 high", true, {0, 400}, {20, 58, 60, 12}},
        {"dragged left past the side it stops 12 wide", true, {-400, 0}, {20, 30, 12, 40}},
    };
    for (const Case& c : cases) {
        QWidget host;
        host.resize(600, 600);
        InlineImageEditor editor(QRectF(20, 30, 60, 40), QRectF(0, 0, 300, 300), [toHost] { return toHost; }, &host);
        ASSERT_TRUE(editor.moveHandle() && editor.resizeHandle()) << c.name;
        EXPECT_EQ(editor.moveHandle()->symbol(), DragHandleView::Symbol::move) << c.name;
        EXPECT_EQ(editor.resizeHandle()->symbol(), DragHandleView::Symbol::resize) << c.name;
        if (c.resize)
            editor.resizeBy(c.movement);
        else
            editor.moveBy(c.movement);
        EXPECT_EQ(editor.pageFrame(), c.expected) << c.name;
        // The handles follow: move on the top edge's middle, resize on the bottom-right corner.
        const QRectF f = editor.frame();
        // A handle's geometry is relative to the editor, while frame is in host coordinates, so
        // the editor's position is added. Widget geometry is in whole pixels, hence the tolerance
        // of 1.
        const QPointF moveAt = editor.moveHandle()->geometry().center() + QPointF(editor.pos());
        const QPointF resizeAt = editor.resizeHandle()->geometry().center() + QPointF(editor.pos());
        EXPECT_NEAR(moveAt.x(), f.center().x(), 1) << c.name;
        EXPECT_NEAR(moveAt.y(), f.top(), 1) << c.name;
        EXPECT_NEAR(resizeAt.x(), f.right(), 1) << c.name;
        EXPECT_NEAR(resizeAt.y(), f.bottom(), 1) << c.name;
    }

    // A real drag of the move handle, and none after the editor ended.
    QWidget host;
    host.resize(600, 600);
    InlineImageEditor editor(QRectF(20, 30, 60, 40), QRectF(0, 0, 300, 300), [toHost] { return toHost; }, &host);
    host.show();
    DragHandleView* handle = editor.moveHandle();
    // Events go straight to the handle in its own coordinates, with the global position worked out
    // from where the handle is at that moment.
    const auto send = [handle](QEvent::Type type, QPointF local, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, handle->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    const QPointF start = QRectF(handle->rect()).center();
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPointF(20, 10), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPointF(20, 10), Qt::NoButton);
    // 20 pixels right and 10 down are 10 and 5 page points at scale 2, so 20, 30 becomes 30, 25.
    EXPECT_EQ(editor.pageFrame(), QRectF(30, 25, 60, 40));
    editor.cancel();
    // After cancel a late movement must change nothing, so the frame stays where the drag left it.
    editor.moveBy(QSizeF(40, 0));
    EXPECT_EQ(editor.pageFrame(), QRectF(30, 25, 60, 40));
}
