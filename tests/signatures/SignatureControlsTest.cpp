/*
 * Drives the signature sheet's widgets one at a time and checks what they report. Most tests build
 * a widget on the stack, hand it lambdas that write to local counters or lists, send it synthetic
 * mouse events and compare the results. Geometry such as hit testing, crop dragging and font
 * fitting is checked through static functions with plain numbers. The colour panel is reached
 * through static calls and is shared by successive openings, so its test closes it before its
 * locals go away. The toast test also needs a running event loop, since timers and deletion take
 * effect there.
 */
#include "model/ModelHelpers.h"
#include "signatures/SigCropView.h"
#include "signatures/SigCustomInkPicker.h"
#include "signatures/SigCustomInkSwatch.h"
#include "signatures/SigFontTile.h"
#include "signatures/SigInkDot.h"
#include "signatures/SigInkRow.h"
#include "signatures/SigOverlayButton.h"
#include "signatures/SigSavedTile.h"
#include "signatures/SigToastView.h"
#include "signatures/SigWidthRow.h"
#include "signatures/SigWidthTile.h"
#include "signatures/SignatureCanvasNSView.h"
#include "signatures/SignatureImageDrag.h"
#include "strings/Strings.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QColorDialog>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace davu;

TEST(SigInkRow, SelectionFollowsTheHexIgnoringCase)
{
    struct Case {
        const char* hex;
        int dot; // -1: none
        bool custom;
        // A null pointer skips the check; the first case needs it because no custom colour has
        // been picked yet.
        const char* customHex; // shown in the custom swatch afterwards
    };
    const Case cases[] = {
        {"#1d4ed8", 1, false, nullptr},
        {"#a0b1c2", -1, true, "#A0B1C2"},
        {"not a colour", -1, false, "#A0B1C2"}, // keeps the last custom colour
        {"#1F2733", 0, false, "#A0B1C2"},
    };
    // One row serves all the cases, so their order matters: the #A0B1C2 set by the second case is
    // what the third and fourth expect to find still in the swatch.
    SigInkRow row(true);
    for (const auto& c : cases) {
        row.select(QString::fromLatin1(c.hex));
        // With dot at -1 no index matches, so all three dots must be unselected.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(row.swatches()[size_t(i)]->isSelected(), i == c.dot) << c.hex;
        EXPECT_EQ(row.customSwatch()->isSelected(), c.custom) << c.hex;
        if (c.customHex) {
            EXPECT_EQ(row.customSwatch()->hex().value_or(QString()), QLatin1String(c.customHex)) << c.hex;
        }
    }
}

TEST(SigInkRow, DotClickSelectsAndReports)
{
    SigInkRow row(false);
    QStringList reported;
    int customTaps = 0;
    row.onChange = [&](const QString& hex) { reported << hex; };
    row.onCustomTap = [&] { ++customTaps; };
    QTest::mouseClick(row.swatches()[2], Qt::LeftButton);
    // Pressing through accessibility takes the place of a mouse click here and must reach the same
    // callback.
    row.customSwatch()->accessibilityPerformPress();
    // Checked after the custom swatch was pressed, so it also shows that the press reports no
    // colour and leaves the chosen dot selected.
    EXPECT_EQ(reported, QStringList{QStringLiteral("#DC2626")});
    EXPECT_TRUE(row.swatches()[2]->isSelected());
    EXPECT_EQ(customTaps, 1);
}

TEST(SigWidthRow, SelectMarksAndReportsTheWeight)
{
    SigWidthRow row;
    std::vector<int> reported;
    row.onChange = [&](int i) { reported.push_back(i); };
    // A call from code reports just as a click does, which is why the list below starts with 2
    // before the clicked 0.
    row.select(2);
    QTest::mouseClick(row.tiles()[0], Qt::LeftButton);
    EXPECT_EQ(reported, (std::vector<int>{2, 0}));
    EXPECT_TRUE(row.tiles()[0]->isSelected());
    EXPECT_FALSE(row.tiles()[2]->isSelected());
    EXPECT_DOUBLE_EQ(row.tiles()[2]->base(), 3.6);
}

TEST(SigCustomInkPicker, OnlyTheLatestPickerHearsTheColourPanel)
{
    QStringList first, second;
    SigCustomInkPicker::open(QStringLiteral("#112233"), [&](const QString& hex) { first << hex; });
    // Opening seeds the panel with the given colour; a text that is no colour falls back to black,
    // as the second opening shows.
    EXPECT_EQ(SigCustomInkPicker::panel()->currentColor(), QColor(0x11, 0x22, 0x33));
    SigCustomInkPicker::open(QStringLiteral("nonsense"), [&](const QString& hex) { second << hex; });
    EXPECT_EQ(SigCustomInkPicker::panel()->currentColor(), QColor(Qt::black));
    // Stands in for the user choosing a colour. The second list ends up with this one entry only,
    // so seeding the panel with black was not reported as a choice.
    SigCustomInkPicker::panel()->setCurrentColor(QColor(0x40, 0x80, 0xC0));
    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(second, QStringList{QStringLiteral("#4080C0")});
    // The callbacks hold references to this test's locals, so the picker has to let go of them
    // before the test returns. The panel itself lives on and can still change colour, but nobody
    // hears it.
    SigCustomInkPicker::close();
    EXPECT_FALSE(SigCustomInkPicker::panel()->isVisible());
    SigCustomInkPicker::panel()->setCurrentColor(QColor(Qt::red));
    EXPECT_EQ(second.size(), 1);
    EXPECT_EQ(SigCustomInkPicker::active(), nullptr);
}

TEST(SigFontTile, PreviewShrinksDownToNinePoints)
{
    const auto& font = SignatureFonts::all()[0];
    // The size is searched between 22 and 9 points: "Jo" fits at the upper limit, the long name
    // lands somewhere between, and 200 capital Ws get 9 although they cannot fit 154 across even
    // then.
    const QSizeF area(154, 38);
    const int shortSize = SigFontTile::fittedPointSize(QStringLiteral("Jo"), font, area);
    const int longSize = SigFontTile::fittedPointSize(QStringLiteral("Bartholomew Featherstonehaugh"), font, area);
    const int hugeSize = SigFontTile::fittedPointSize(QString(200, QLatin1Char('W')), font, area);
    EXPECT_EQ(shortSize, 22);
    EXPECT_LT(longSize, 22);
    EXPECT_GE(longSize, 9);
    EXPECT_EQ(hugeSize, 9);
}

// The tile names the face its preview is drawn in: the handwriting font's
// for a name it holds, its stand-in's for one it lacks letters of.
TEST(SigFontTile, CaptionNamesTheFaceDrawn)
{
    // Written with precomposed letters, several of which lie outside the basic Latin set that
    // "Jane Smith" uses.
    const QString vietnamese = QStringLiteral("Nguy\u1EC5n V\u0103n \u0110\u1EE9c");
    QStringList standIns;
    for (const auto& font : SignatureFonts::all()) {
        SigFontTile tile(font);
        EXPECT_EQ(tile.caption(), font.name);
        tile.setPreview(QStringLiteral("Jane Smith"), Qt::black);
        EXPECT_EQ(tile.caption(), font.name);
        tile.setPreview(vietnamese, Qt::black);
        EXPECT_EQ(tile.caption(), SignatureFonts::textFontName(vietnamese, font.id));
        EXPECT_EQ(tile.accessibleName(), tile.caption());
        if (tile.caption() != font.name)
            standIns << tile.caption();
        tile.setPreview(QString(), Qt::black);
        EXPECT_EQ(tile.caption(), font.name);
    }
    EXPECT_FALSE(standIns.isEmpty()) << "the handwriting faces lack Vietnamese letters";
}

TEST(SignatureCanvas, ChangesAreReportedOnlyWhenSomethingChanged)
{
    SignatureCanvasNSView pad;
    int changes = 0;
    // The count runs through the whole test: 0 after the idle undo, 1 after clear, still 1 after
    // the idle release, 2 after a drawn stroke and 3 after its undo.
    pad.onChange = [&] { ++changes; };
    pad.undoLastStroke();
    EXPECT_EQ(changes, 0) << "undo on an empty pad";
    pad.clear();
    EXPECT_EQ(changes, 1) << "clear always reports";
    pad.endStroke();
    EXPECT_EQ(changes, 1) << "a release without a stroke";

    // The pad is never shown, so it needs a size that holds the points used below.
    pad.resize(400, 200);
    QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(&pad, QPoint(80, 60));
    QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(90, 70));
    // Press, move and release together make a single report, not one for each point.
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(pad.strokes().size(), 1u);
    // Points and widths are parallel lists, so each stroke needs exactly one width per point.
    EXPECT_EQ(pad.strokes()[0].size(), pad.strokeWidths()[0].size());
    EXPECT_EQ(pad.strokes()[0].front(), QPointF(50, 50));
    pad.undoLastStroke();
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(pad.hasStrokes());
}

TEST(SigCropView, PressGrabsACornerTheInsideOrNothing)
{
    // The crop spans 100 to 200 across and 100 to 180 down. The cases put corner 0 at the top
    // left, 1 at the top right and 3 at the bottom right.
    const QRectF C(100, 100, 100, 80);
    struct Case {
        QPointF p;
        std::optional<SigCropView::Drag> drag;
    };
    using K = SigCropView::Drag::Kind;
    const Case cases[] = {
        {{117, 100}, SigCropView::Drag{K::corner, 0}}, // 17 from the corner
        {{119, 100}, SigCropView::Drag{K::move, 0}},   // 19 away, inside
        {{200, 180}, SigCropView::Drag{K::corner, 3}},
        {{190, 95}, SigCropView::Drag{K::corner, 1}},
        {{150, 260}, std::nullopt}, // outside, far from the corners
    };
    // Corners are tried before the inside: (117,100) lies on the top edge yet grabs corner 0,
    // while (119,100) is out of reach and moves the crop. A corner can also be caught from
    // outside: (190,95) is about 11 from (200,100).
    for (const auto& c : cases)
        EXPECT_EQ(SigCropView::hitTest(C, c.p), c.drag) << c.p.x() << "," << c.p.y();
}

TEST(SigCropView, DraggingKeepsTheCropInsideAndAtLeast8Percent)
{
    using K = SigCropView::Drag::Kind;
    struct Case {
        QRectF start;
        SigCropView::Drag drag;
        // Offsets and rectangles are fractions of the image, so 1 is its full width or height.
        double dx, dy;
        QRectF result;
    };
    // A move keeps the size and stops at the edge: left 0.2 + 0.9 is held at 1 - 0.5 = 0.5. A
    // corner stops 0.08 short of the opposite side: corner 0 dragged by 2 ends at 0.7 - 0.08 =
    // 0.62. Corner 1 moves only the right and top edges, here to 0.2 + 0.08 = 0.28 and 0.2 + 0.1 =
    // 0.3.
    const Case cases[] = {
        {QRectF(0.2, 0.2, 0.5, 0.5), {K::move, 0}, 0.9, 0, QRectF(0.5, 0.2, 0.5, 0.5)},
        {QRectF(0.2, 0.2, 0.5, 0.5), {K::move, 0}, -1, -1, QRectF(0, 0, 0.5, 0.5)},
        {QRectF(0.2, 0.2, 0.5, 0.5), {K::corner, 0}, 2, 2, QRectF(QPointF(0.62, 0.62), QPointF(0.7, 0.7))},
        {QRectF(0.2, 0.2, 0.5, 0.5), {K::corner, 0}, -1, -1, QRectF(QPointF(0, 0), QPointF(0.7, 0.7))},
        {QRectF(0.2, 0.2, 0.5, 0.5), {K::corner, 3}, 1, 1, QRectF(QPointF(0.2, 0.2), QPointF(1, 1))},
        {QRectF(0.2, 0.2, 0.5, 0.5), {K::corner, 1}, -1, 0.1, QRectF(QPointF(0.2, 0.3), QPointF(0.28, 0.7))},
    };
    for (const auto& c : cases) {
        const QRectF r = SigCropView::dragged(c.start, c.drag, c.dx, c.dy);
        // Compared with a tolerance because sums such as 0.7 - 0.08 are not exact in binary.
        EXPECT_NEAR(r.left(), c.result.left(), 1e-9);
        EXPECT_NEAR(r.top(), c.result.top(), 1e-9);
        EXPECT_NEAR(r.width(), c.result.width(), 1e-9);
        EXPECT_NEAR(r.height(), c.result.height(), 1e-9);
    }
}

TEST(SigCropView, OnlyTheEndOfADragIsReported)
{
    SigCropView view;
    view.resize(300, 226);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    view.setImage(image);
    std::vector<QRectF> reported;
    view.onCropChange = [&](const QRectF& r) { reported.push_back(r); };
    // The image is fitted into the view with its 4:3 shape kept, so mouse positions must be worked
    // out from this rectangle and not from the widget's size.
    const QRectF I = view.imageRect();
    EXPECT_NEAR(I.width() / I.height(), 400.0 / 300.0, 1e-6);

    // Grab the top-left corner and drag it a quarter of the image in.
    const QPoint start = I.topLeft().toPoint();
    QTest::mousePress(&view, Qt::LeftButton, {}, start);
    QTest::mouseMove(&view, start + QPoint(int(I.width() / 4), int(I.height() / 4)));
    EXPECT_TRUE(reported.empty());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, start + QPoint(int(I.width() / 4), int(I.height() / 4)));
    ASSERT_EQ(reported.size(), 1u);
    // The start point is rounded and the offset cut to whole pixels, so the left edge is only near
    // a quarter. The right edge was never touched and stays at exactly the full width.
    EXPECT_NEAR(reported[0].left(), 0.25, 0.02);
    EXPECT_NEAR(reported[0].right(), 1.0, 1e-9);

    // A click outside the crop and away from the corners reports nothing.
    view.setCropRect(QRectF(0.4, 0.4, 0.2, 0.2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, I.topLeft().toPoint() + QPoint(30, 30));
    // Still one report, so setting the crop from code is silent as well.
    EXPECT_EQ(reported.size(), 1u);
}

TEST(SignatureImageDrag, WhatADragOffers)
{
    QTemporaryDir dir;
    // Only builds a URL; no file is written, so acceptance has to be decided from the name alone.
    auto file = [&](const char* name) { return QUrl::fromLocalFile(dir.filePath(QString::fromLatin1(name))); };
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);

    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool withImage;
        bool accept;
        const char* deliveredFile; // nullptr: image data or nothing
        bool deliveredImage;
    };
    // The two functions may differ: a text file beside image data is refused by
    // canAcceptImageDrag, yet acceptImageDrop still delivers the image. With several files, a.txt
    // is passed over and b.heic, the first that qualifies, is the one delivered.
    const Case cases[] = {
        {"capital extension", {file("SCAN.PNG")}, false, true, "SCAN.PNG", false},
        {"text file beside an image", {file("notes.txt")}, true, false, nullptr, true},
        {"first accepted of several", {file("a.txt"), file("b.heic"), file("c.pdf")}, false, true, "b.heic", false},
        {"image data only", {}, true, true, nullptr, true},
        {"nothing", {}, false, false, nullptr, false},
    };
    for (const auto& c : cases) {
        QMimeData data;
        if (!c.urls.isEmpty())
            data.setUrls(c.urls);
        if (c.withImage)
            data.setImageData(picture);
        EXPECT_EQ(canAcceptImageDrag(&data), c.accept) << c.name;
        QUrl gotURL;
        QImage gotImage;
        const bool taken = acceptImageDrop(
            &data, [&](const QUrl& u) { gotURL = u; }, [&](const QImage& i) { gotImage = i; });
        if (c.deliveredFile) {
            EXPECT_TRUE(taken) << c.name;
            EXPECT_EQ(gotURL, file(c.deliveredFile)) << c.name;
        } else {
            EXPECT_TRUE(gotURL.isEmpty()) << c.name;
        }
        // Together with the URL checks this shows that a drop delivers a file or an image, never
        // both.
        EXPECT_EQ(!gotImage.isNull(), c.deliveredImage) << c.name;
    }
}

TEST(SigToastView, EndsExactlyOnce)
{
    QWidget host;
    host.resize(400, 300);
    int expired = 0, acted = 0;
    // Held through QPointer because the toast deletes itself; the pointer turns null when that
    // happens.
    QPointer<SigToastView> first =
        SigToastView::show(&host, "one", QStringLiteral("Undo"), [&] { ++acted; }, [&] { ++expired; }, 76, 5);
    ASSERT_TRUE(first);
    // QRect::bottom() is one less than top plus height, so the added 1 gives the true lower edge,
    // 76 above the host's bottom at 224.
    EXPECT_EQ(first->geometry().bottom() + 1, 300 - 76);
    // A second toast replaces the first, whose expiry runs at once.
    QPointer<SigToastView> second =
        SigToastView::show(&host, "two", QStringLiteral("Undo"), [&] { ++acted; }, [&] { ++expired; }, 76, 5);
    EXPECT_EQ(expired, 1);
    // The action ends it without expiry.
    second->actionButton()->click();
    EXPECT_EQ(acted, 1);
    EXPECT_EQ(expired, 1);
    // The toast is still reachable right after its action ran, so its deletion is put off rather
    // than done inside the click.
    second->dismiss(true); // a later dismissal runs nothing
    EXPECT_EQ(expired, 1);

    // Without an action, the timer ends it.
    int noticed = 0;
    QPointer<SigToastView> notice = SigToastView::show(&host, "notice", std::nullopt, nullptr, [&] { ++noticed; }, 76, 0.05);
    EXPECT_EQ(notice->actionButton(), nullptr);
    // Two waits, because the expiry callback runs first and the widget goes away only later, once
    // the event loop gets to it.
    test::waitFor([&] { return noticed == 1; });
    test::waitFor([&] { return notice.isNull(); });
}

TEST(SigSavedTile, ClickInsideUsesAndMenuOffersBoth)
{
    test::TempEnvironment env;
    SavedSignature typed;
    typed.id = QUuid::createUuid();
    typed.kind = SignatureKind::text;
    int used = 0, removed = 0;
    SigSavedTile tile(typed, QStringLiteral("#1D4ED8"), [&] { ++used; }, [&] { ++removed; });
    EXPECT_EQ(tile.toolTip(), Strings::signatureKindTyped());
    EXPECT_EQ(tile.inkColor(), QColor(0x1D, 0x4E, 0xD8)) << "the sheet's ink for an entry without one";
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(50, 30));
    EXPECT_EQ(used, 1);
    // Pressed inside, released outside: nothing.
    QTest::mousePress(&tile, Qt::LeftButton, {}, QPoint(50, 30));
    // The release point decides: x = 200 is beyond the tile, so the press that began inside counts
    // for nothing.
    QTest::mouseRelease(&tile, Qt::LeftButton, {}, QPoint(200, 30));
    EXPECT_EQ(used, 1);

    QMenu* menu = tile.makeMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), Strings::signatureUse());
    // Triggering the action directly avoids opening the menu, which would wait for input. The
    // first action uses the signature and the second removes it.
    menu->actions()[1]->trigger();
    EXPECT_EQ(removed, 1);

    SavedSignature image;
    image.kind = SignatureKind::image;
    image.imageFile = QStringLiteral("missing.png");
    // The named file does not exist; the tile must still load, describe itself and paint without a
    // picture.
    SigSavedTile missing(image, QStringLiteral("#1F2733"), nullptr, nullptr);
    EXPECT_TRUE(missing.loadedImage().isNull());
    EXPECT_EQ(missing.toolTip(), Strings::signatureKindImage());
    EXPECT_FALSE(missing.grab().isNull()) << "an empty thumbnail with its badge";
}

TEST(SigOverlayButton, IconOnlyButtonIsAtLeast28Square)
{
    int clicks = 0;
    SigOverlayButton iconOnly(std::nullopt, QStringLiteral("sig-rotate"), [&] { ++clicks; });
    EXPECT_GE(iconOnly.sizeHint().width(), 28);
    EXPECT_EQ(iconOnly.sizeHint().height(), 28);
    EXPECT_TRUE(iconOnly.accessibleName().isEmpty());
    SigOverlayButton titled(QStringLiteral("Change image"), QStringLiteral("sig-image"), [] {});
    EXPECT_EQ(titled.accessibleName(), QStringLiteral("Change image"));
    EXPECT_GT(titled.sizeHint().width(), iconOnly.sizeHint().width());
    // The button is never shown, so no layout sizes it. Its hint is at least 28 by 28, which puts
    // the click at (14,14) inside.
    iconOnly.resize(iconOnly.sizeHint());
    QTest::mouseClick(&iconOnly, Qt::LeftButton, {}, QPoint(14, 14));
    EXPECT_EQ(clicks, 1);
}
