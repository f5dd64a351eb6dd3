/*
 * Drives a signature capture sheet through its panes and buttons, then checks what it delivers,
 * stores and shows. The fixture's open() builds a sheet and records its finish and cancel
 * callbacks, so a test can count outcomes as well as inspect them. Besides these callbacks, the
 * sheet communicates through two stores that outlive it: the shared settings and the saved
 * signature library. Tests that need a certain starting state therefore fill those stores before
 * calling open(). The image tests also have to wait, since previews are started after a delay and
 * computed as jobs.
 */
#include "design/DSButton.h"
#include "design/DSInputField.h"
#include "design/DSSegmentedView.h"
#include "design/DSToggleRow.h"
#include "platform/core/Settings.h"
#include "signatures/SigCropView.h"
#include "signatures/SigCustomInkSwatch.h"
#include "signatures/SigFontTile.h"
#include "signatures/SigInkDot.h"
#include "signatures/SigInkRow.h"
#include "signatures/SigToastView.h"
#include "signatures/SigWidthRow.h"
#include "signatures/SignatureCanvasNSView.h"
#include "signatures/SignatureCaptureViewController.h"
#include "signatures/SignatureDrawPane.h"
#include "signatures/SignatureImagePane.h"
#include "signatures/SignatureTypePane.h"
#include "strings/Strings.h"
#include "support/KeptClipboard.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace davu;
using Sheet = SignatureCaptureViewController;

namespace {

class SignatureSheetTest : public ::testing::Test {
protected:
    // Declared before settings, so the temporary environment is constructed before the fixture
    // asks for the shared settings. Members are initialised in this order; swapping them would
    // reach the settings first.
    test::TempEnvironment env;
    Settings& settings = Settings::shared();

    // A sheet whose view is built, with its results collected.
    struct Opened {
        std::unique_ptr<Sheet> sheet;
        // One element per onFinish call, so a test can detect a second delivery as well as a
        // missing one.
        std::vector<SignatureCaptureResult> results;
        int cancels = 0;
    };
    std::unique_ptr<Opened> open(bool libraryOnly = false)
    {
        auto o = std::make_unique<Opened>();
        o->sheet = std::make_unique<Sheet>(libraryOnly);
        // The callbacks keep this plain pointer. It stays valid when the unique_ptr is returned,
        // because only the ownership moves and the Opened object keeps its place on the heap.
        Opened* raw = o.get();
        o->sheet->onFinish = [raw](const SignatureCaptureResult& r) { raw->results.push_back(r); };
        o->sheet->onCancel = [raw] { ++raw->cancels; };
        // Called for its effect alone: the tests reach into panes and buttons as soon as open()
        // returns.
        o->sheet->view();
        return o;
    }

    // Feeds the canvas directly, without mouse events. The two points span 40 × 10 from (20, 30),
    // and DrawnSignatureIsDeliveredAndSaved expects exactly those bounds, so change both together.
    static void drawStroke(Sheet& sheet)
    {
        SignatureCanvasNSView* canvas = sheet.drawPane()->canvas();
        canvas->beginStroke({20, 30}, 0);
        canvas->continueStroke({60, 40}, 0.05);
        canvas->endStroke();
    }

    // Builds an entry in memory with a new id on each call; it enters the library only when a test
    // passes it to saveAll().
    static SavedSignature drawnEntry()
    {
        SavedSignature s;
        s.id = QUuid::createUuid();
        s.kind = SignatureKind::draw;
        s.strokes = {{{1, 2}, {3, 4}}};
        return s;
    }

    // Unlike drawnEntry(), this writes to disk at once: a 20 × 10 PNG named after the entry's id
    // goes into the library directory. The entry itself is still not listed until saveAll(), so a
    // picture file can exist without a library record.
    static SavedSignature imageEntry()
    {
        SavedSignature s;
        s.id = QUuid::createUuid();
        s.kind = SignatureKind::image;
        s.imageFile = stored::uuidText(s.id) + QStringLiteral(".png");
        QImage png(20, 10, QImage::Format_ARGB32);
        png.fill(Qt::red);
        png.save(QDir(SavedSignature::libraryDirectory()).filePath(*s.imageFile));
        return s;
    }

    static QImage signaturePhoto(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        // A dark band standing in for the writing, from 20 % to 70 % of the width and 45 % to 53 %
        // of the height. In a 1000 × 400 photo that is 500 × 32 pixels, starting at (200, 180).
        p.fillRect(QRectF(w * 0.2, h * 0.45, w * 0.5, h * 0.08), QColor(20, 20, 20));
        return image;
    }
};

} // namespace

// Nothing is stored beforehand, so the values checked here are the sheet's fallbacks. Other tests
// compare against the same ones, such as ink #1F2733 and font snell.
TEST_F(SignatureSheetTest, FirstSheetStartsFromTheDefaults)
{
    auto o = open();
    Sheet& s = *o->sheet;
    EXPECT_EQ(s.tab(), Sheet::drawTab);
    EXPECT_EQ(s.inkHex(), QStringLiteral("#1F2733"));
    EXPECT_EQ(s.weightIndex(), 1);
    EXPECT_DOUBLE_EQ(s.drawPane()->canvas()->lineWidth(), 2.5);
    EXPECT_EQ(s.fontId(), QStringLiteral("snell"));
    ASSERT_TRUE(s.saveToggle());
    EXPECT_TRUE(s.saveToggle()->toggle()->isOn());
    EXPECT_TRUE(s.savedSection()->isHidden()) << "empty library";
    EXPECT_TRUE(s.drawPane()->inks()->swatches()[0]->isSelected());
    EXPECT_FALSE(s.useButton()->isEnabled());
    EXPECT_EQ(s.useButton()->label()->text(), Strings::signatureUse());
}

TEST_F(SignatureSheetTest, StoredChoicesAreReadAndClamped)
{
    struct Case {
        const char* name;
        std::function<void(Settings&)> store;
        std::function<void(const Sheet&)> check;
    };
    // Two kinds of bad value are told apart. Numbers beyond the range go to the nearest end, so
    // weight 7 becomes 2 and tab 9 becomes 2. Values of the wrong type or form give the default:
    // the text "2" is not read as a tab number, and #12345 has one digit too few for a colour.
    const Case cases[] = {
        {"weight 7 is bold", [](Settings& st) { st.setInteger("SignatureWeightIndex", 7); },
         [](const Sheet& s) {
             EXPECT_EQ(s.weightIndex(), 2);
             EXPECT_DOUBLE_EQ(s.drawPane()->canvas()->lineWidth(), 3.6);
         }},
        {"last tab as text opens draw", [](Settings& st) { st.setString("SignatureLastTab", "2"); },
         [](const Sheet& s) { EXPECT_EQ(s.tab(), 0); }},
        {"last tab 9 is the image tab", [](Settings& st) { st.setInteger("SignatureLastTab", 9); },
         [](const Sheet& s) {
             EXPECT_EQ(s.tab(), 2);
             EXPECT_TRUE(s.drawPane()->isHidden());
             EXPECT_FALSE(s.imagePane()->isHidden());
         }},
        {"invalid ink falls back", [](Settings& st) { st.setString("SignatureInkHex", "#12345"); },
         [](const Sheet& s) { EXPECT_EQ(s.inkHex(), QStringLiteral("#1F2733")); }},
        {"unknown font is the default", [](Settings& st) { st.setString("SignatureFontId", "helvetica"); },
         [](const Sheet& s) {
             EXPECT_EQ(s.fontId(), QStringLiteral("snell"));
             EXPECT_TRUE(s.typePane()->fontTiles()[0]->isSelected());
         }},
        {"save switch off", [](Settings& st) { st.setBoolean("SignatureSaveToLibrary", false); },
         [](const Sheet& s) { EXPECT_FALSE(s.saveToggle()->toggle()->isOn()); }},
        {"custom ink shown in every row", [](Settings& st) {
             st.setString("SignatureInkHex", "#1D4ED8");
             st.setString("SignatureCustomInk", "#AA5500");
         },
         [](const Sheet& s) {
             // The custom colour is remembered separately from the current ink: the rows show
             // #AA5500 in the custom swatch while the preset #1D4ED8 stays selected. value_or()
             // turns a missing colour into an ordinary mismatch.
             for (SigInkRow* row : {s.drawPane()->inks(), s.typePane()->inks(), s.imagePane()->inks()}) {
                 EXPECT_EQ(row->customSwatch()->hex().value_or(""), QStringLiteral("#AA5500"));
                 EXPECT_TRUE(row->swatches()[1]->isSelected());
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one settings store. Without clearing the keys, a value from an earlier
        // case, such as the tab number 9, would still apply when the next sheet opens.
        for (const char* key : {"SignatureWeightIndex", "SignatureLastTab", "SignatureInkHex", "SignatureFontId",
                                "SignatureSaveToLibrary", "SignatureCustomInk"})
            settings.remove(key);
        c.store(settings);
        auto o = open();
        c.check(*o->sheet);
    }
}

TEST_F(SignatureSheetTest, UseButtonFollowsTheTabsContent)
{
    auto o = open();
    Sheet& s = *o->sheet;
    EXPECT_FALSE(s.useButton()->isEnabled());
    EXPECT_FALSE(s.drawPane()->undoButton()->isEnabled());
    drawStroke(s);
    EXPECT_TRUE(s.useButton()->isEnabled());
    EXPECT_TRUE(s.drawPane()->undoButton()->isEnabled() && s.drawPane()->redrawButton()->isEnabled());
    // Redraw empties the whole canvas, so the sheet has nothing to use again and the button itself
    // goes off.
    s.drawPane()->redrawButton()->click();
    EXPECT_FALSE(s.useButton()->isEnabled());
    EXPECT_FALSE(s.drawPane()->redrawButton()->isEnabled());

    s.selectTab(Sheet::typeTab);
    // A name of spaces counts as no name: the button stays off and the tiles keep showing the
    // sample text.
    QTest::keyClicks(s.typePane()->nameField()->editor(), "   ");
    EXPECT_FALSE(s.useButton()->isEnabled());
    EXPECT_EQ(s.typePane()->fontTiles()[0]->previewText(), Strings::signatureNameSample());
    // keyClicks() adds to what the field holds, so the spaces are removed before the real name is
    // typed.
    s.typePane()->nameField()->editor()->clear();
    QTest::keyClicks(s.typePane()->nameField()->editor(), "  Ann Lee ");
    EXPECT_TRUE(s.useButton()->isEnabled());
    // The preview shows the trimmed name, without the two leading spaces and the trailing one.
    EXPECT_EQ(s.typePane()->fontTiles()[3]->previewText(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(s.typePane()->fontTiles()[3]->previewColor(), QColor(0x1F, 0x27, 0x33));
    EXPECT_EQ(settings.integer("SignatureLastTab"), 1);
}

TEST_F(SignatureSheetTest, DrawnSignatureIsDeliveredAndSaved)
{
    auto o = open();
    Sheet& s = *o->sheet;
    // The true argument also stores the colour as the custom ink, as
    // InkChoicesPersistAndReachEveryView checks.
    s.applyInk(QStringLiteral("#DC2626"), true);
    drawStroke(s);
    s.useButton()->click();
    ASSERT_EQ(o->results.size(), 1u);
    const auto* draw = o->results[0].draw();
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->strokes, s.drawPane()->canvas()->strokes());
    EXPECT_EQ(draw->pointWidths, s.drawPane()->canvas()->strokeWidths());
    // The bounds enclose the stroke's points only, with no allowance for line width: x runs from
    // 20 to 60 and y from 30 to 40.
    EXPECT_EQ(draw->bounds, QRectF(20, 30, 40, 10));
    EXPECT_EQ(draw->inkHex, QStringLiteral("#DC2626"));
    // The save switch is on by default, so the one click both delivers the signature and adds it
    // to the library.
    const auto saved = SavedSignature::loadAll();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].kind, SignatureKind::draw);
    EXPECT_EQ(saved[0].inkHex, QStringLiteral("#DC2626"));
    EXPECT_EQ(saved[0].pointWidths, s.drawPane()->canvas()->strokeWidths());
    EXPECT_FALSE(saved[0].text.has_value());
    EXPECT_EQ(s.finishedResponse(), Sheet::responseOK);

    s.commit(); // a second commit after the end delivers nothing
    EXPECT_EQ(o->results.size(), 1u);
}

TEST_F(SignatureSheetTest, FullLibraryStillDeliversButDoesNotSave)
{
    std::vector<SavedSignature> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back(drawnEntry());
    // Twenty entries fill the library. They must be stored before open(), so that the new sheet
    // finds the library full and disables its switch.
    SavedSignature::saveAll(twenty);
    auto o = open();
    Sheet& s = *o->sheet;
    EXPECT_FALSE(s.saveToggle()->toggle()->isEnabled());
    EXPECT_EQ(s.saveToggle()->subtitleLabel()->text(),
              Strings::format(Strings::signatureLibraryFullFormat(), 20));
    EXPECT_TRUE(s.saveToggle()->subtitleLabel()->text().contains("20"));
    drawStroke(s);
    s.commit();
    // The full library blocks only the saving: the caller still gets the signature, and no older
    // entry is pushed out to make room.
    EXPECT_EQ(o->results.size(), 1u);
    EXPECT_EQ(SavedSignature::loadAll().size(), 20u);
}

TEST_F(SignatureSheetTest, LibraryOnlySavesWithoutDelivering)
{
    // The stored "off" must have no effect here: with no switch to turn it back on, the sheet
    // could otherwise never save.
    settings.setBoolean("SignatureSaveToLibrary", false); // no switch in this mode
    SavedSignature::saveAll({drawnEntry()});
    auto o = open(true);
    Sheet& s = *o->sheet;
    EXPECT_EQ(s.saveToggle(), nullptr);
    // Hidden although the library holds an entry, so here the section does not depend on the
    // library being empty.
    EXPECT_TRUE(s.savedSection()->isHidden());
    EXPECT_EQ(s.useButton()->label()->text(), Strings::signatureSaveOnly());
    s.selectTab(Sheet::typeTab);
    s.selectFont(QStringLiteral("marker"));
    QTest::keyClicks(s.typePane()->nameField()->editor(), " Ann Lee ");
    s.commit();
    EXPECT_TRUE(o->results.empty());
    const auto saved = SavedSignature::loadAll();
    // The new entry is appended after the existing one, which is why the checks below read index
    // 1.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].text, QStringLiteral("Ann Lee"));
    EXPECT_EQ(saved[1].fontId, QStringLiteral("marker"));
    EXPECT_TRUE(saved[1].strokes.empty());
    EXPECT_EQ(settings.string("SignatureFontId"), QStringLiteral("marker"));
}

TEST_F(SignatureSheetTest, CancelCallsOnCancelOnly)
{
    auto o = open();
    drawStroke(*o->sheet);
    o->sheet->cancelOperation();
    EXPECT_EQ(o->cancels, 1);
    EXPECT_TRUE(o->results.empty());
    EXPECT_EQ(o->sheet->finishedResponse(), Sheet::responseCancel);
    // Ending an already ended sheet must not report the cancel again, so the count stays at 1.
    o->sheet->finish(Sheet::responseCancel);
    EXPECT_EQ(o->cancels, 1);
}

TEST_F(SignatureSheetTest, SavedTilesAreUsedAccordingToTheirKind)
{
    SavedSignature noStrokes = drawnEntry();
    noStrokes.strokes.clear();
    SavedSignature blankText;
    blankText.id = QUuid::createUuid();
    blankText.kind = SignatureKind::text;
    // This sets the optional to an empty string rather than leaving it unset, so the case covers
    // text that is present but blank.
    blankText.text = QString();
    SavedSignature missingImage = imageEntry();
    // The PNG written by imageEntry() still exists under the entry's id; only the reference is
    // changed to a name with no file behind it.
    missingImage.imageFile = QStringLiteral("gone.png");
    SavedSignature typed;
    typed.id = QUuid::createUuid();
    typed.kind = SignatureKind::text;
    typed.text = QStringLiteral("Ann");
    const SavedSignature picture = imageEntry();

    struct Case {
        const char* name;
        SavedSignature entry;
        bool delivered;
    };
    const Case cases[] = {
        {"drawn without strokes", noStrokes, false},
        {"typed without text", blankText, false},
        {"image file missing", missingImage, false},
        {"typed", typed, true},
        {"image", picture, true},
        {"drawn", drawnEntry(), true},
    };
    for (const auto& c : cases) {
        // Each case needs its own sheet, because a delivery ends the sheet. An unusable entry
        // delivers nothing and leaves it open, which shows as a finished response without a value.
        auto o = open();
        o->sheet->useSavedSignature(c.entry);
        EXPECT_EQ(o->results.size(), c.delivered ? 1u : 0u) << c.name;
        EXPECT_EQ(o->sheet->finishedResponse().has_value(), c.delivered) << c.name;
    }
    auto o = open();
    // This entry has neither font nor ink, so both must be filled in from the sheet's current
    // choices.
    o->sheet->useSavedSignature(typed);
    ASSERT_TRUE(o->results[0].text());
    EXPECT_EQ(o->results[0].text()->fontId, QStringLiteral("snell")) << "a saved entry without a font";
    EXPECT_EQ(o->results[0].text()->inkHex, QStringLiteral("#1F2733")) << "the sheet's ink";
    auto p = open();
    p->sheet->useSavedSignature(picture);
    ASSERT_TRUE(p->results[0].image());
    EXPECT_EQ(p->results[0].image()->image.size(), QSize(20, 10));
    // The entries were never passed to saveAll(), and using one does not add it, even with the
    // save switch on by default.
    EXPECT_EQ(SavedSignature::loadAll().size(), 0u) << "nothing is saved";
}

TEST_F(SignatureSheetTest, RemovalCanBeUndoneAndBecomesFinalWhenTheSheetEnds)
{
    const SavedSignature a = imageEntry(), b = drawnEntry(), c = imageEntry();
    SavedSignature::saveAll({a, b, c});
    // Taken while both entries are still in place, so the files can be checked after their entries
    // are gone.
    const QString fileA = *SavedSignature::imageFilePath(a);
    const QString fileC = *SavedSignature::imageFilePath(c);
    auto o = open();
    Sheet& s = *o->sheet;
    EXPECT_FALSE(s.savedSection()->isHidden());
    EXPECT_EQ(s.savedRow()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 3);

    // Removal works in two stages. The entry leaves the library at once, but its picture file has
    // to stay while the toast offers undo, or undo would bring back an entry without a picture.
    s.removeSavedSignature(a.id);
    EXPECT_EQ(SavedSignature::loadAll().size(), 2u);
    auto toasts = s.view()->findChildren<SigToastView*>();
    ASSERT_EQ(toasts.size(), 1);
    toasts[0]->actionButton()->click(); // undo
    // Undo puts the entry back at its old position, first of three, and not at the end.
    EXPECT_EQ(SavedSignature::loadAll()[0], a);
    EXPECT_TRUE(QFile::exists(fileA));

    s.removeSavedSignature(c.id);
    s.finish(Sheet::responseCancel); // the toast ends with the sheet
    EXPECT_FALSE(QFile::exists(fileC));
    // Ending the sheet deletes only the picture whose removal was still open; the undone removal
    // of a must not be carried out after all.
    EXPECT_TRUE(QFile::exists(fileA));
}

TEST_F(SignatureSheetTest, InkChoicesPersistAndReachEveryView)
{
    auto o = open();
    Sheet& s = *o->sheet;
    // The click goes to the type pane's row, so the checks on the other two panes prove that a
    // choice made in one place reaches them.
    QTest::mouseClick(s.typePane()->inks()->swatches()[1], Qt::LeftButton);
    EXPECT_EQ(settings.string("SignatureInkHex"), QStringLiteral("#1D4ED8"));
    // Picking a preset leaves the custom colour alone; only the applyInk() call below stores one.
    EXPECT_FALSE(settings.contains("SignatureCustomInk"));
    EXPECT_TRUE(s.drawPane()->inks()->swatches()[1]->isSelected());
    EXPECT_TRUE(s.imagePane()->inks()->swatches()[1]->isSelected());
    EXPECT_EQ(s.drawPane()->canvas()->strokeColor(), QColor(0x1D, 0x4E, 0xD8));

    s.applyInk(QStringLiteral("#abcdef"), true);
    EXPECT_EQ(settings.string("SignatureCustomInk"), QStringLiteral("#abcdef"));
    EXPECT_TRUE(s.drawPane()->inks()->customSwatch()->isSelected());
    // The setting keeps the text as it was passed in, while the swatch reports its colour in
    // capitals.
    EXPECT_EQ(s.typePane()->inks()->customSwatch()->hex().value_or(""), QStringLiteral("#ABCDEF"));

    s.setWeight(0);
    EXPECT_EQ(settings.integer("SignatureWeightIndex"), 0);
    // Weight 0 is the thinnest of the three line widths these tests see: 1.7, then 2.5 for 1 and
    // 3.6 for 2.
    EXPECT_DOUBLE_EQ(s.drawPane()->canvas()->lineWidth(), 1.7);
}

TEST_F(SignatureSheetTest, KeyboardShortcuts)
{
    auto o = open();
    Sheet& s = *o->sheet;
    // A widget has to be visible to receive keyboard focus, which the name field needs further
    // down.
    s.view()->show();
    drawStroke(s);
    drawStroke(s);
    // With Shift added the key is refused and must undo nothing. Two strokes were drawn, so the
    // single one left after the plain Ctrl+Z confirms that only one undo took place.
    EXPECT_FALSE(s.handleShortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_TRUE(s.handleShortcut(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_EQ(s.drawPane()->canvas()->strokes().size(), 1u);
    EXPECT_FALSE(s.handleShortcut(Qt::Key_X, Qt::ControlModifier));

    EXPECT_TRUE(s.handleShortcut(Qt::Key_2, Qt::ControlModifier));
    EXPECT_EQ(s.tab(), Sheet::typeTab);
    s.typePane()->nameField()->editor()->setFocus();
    QApplication::processEvents();
    // setFocus() takes effect only when the window is active, which not every test platform
    // provides. The checks that need real focus are skipped in that case.
    if (QApplication::focusWidget() == s.typePane()->nameField()->editor()) {
        EXPECT_FALSE(s.handleShortcut(Qt::Key_Z, Qt::ControlModifier)) << "Ctrl+Z edits the name";
        EXPECT_FALSE(s.handleShortcut(Qt::Key_V, Qt::ControlModifier)) << "Ctrl+V pastes text";
    }
    EXPECT_TRUE(s.handleShortcut(Qt::Key_1, Qt::ControlModifier)) << "tabs switch even while typing";
    EXPECT_EQ(s.tab(), Sheet::drawTab);
    // The stroke survives the trip to the type tab and back, and a Ctrl+Z refused in the name
    // field has not reached the canvas.
    EXPECT_EQ(s.drawPane()->canvas()->strokes().size(), 1u);
}

TEST_F(SignatureSheetTest, PastedPictureOpensTheImageTab)
{
    // Declared first, so it is destroyed last and spans all the clipboard changes in this test.
    const test::KeptClipboard keptClipboard;
    auto o = open();
    Sheet& s = *o->sheet;
    SignatureImagePane& pane = *s.imagePane();
    QGuiApplication::clipboard()->setText(QStringLiteral("just text"));
    EXPECT_FALSE(pane.pasteImage()) << "nothing to paste: the key goes on";
    QGuiApplication::clipboard()->setImage(signaturePhoto(800, 500));
    // The sheet opened on the draw tab; a successful paste has to switch to the image tab by
    // itself and store that choice.
    EXPECT_TRUE(pane.pasteImage());
    EXPECT_EQ(s.tab(), Sheet::imageTab);
    EXPECT_EQ(settings.integer("SignatureLastTab"), 2);
    EXPECT_EQ(pane.source().size(), QSize(800, 500));
    EXPECT_TRUE(pane.emptyPane()->isHidden());
    EXPECT_FALSE(pane.editPane()->isHidden());
}

TEST_F(SignatureSheetTest, ImageTabIssuesAndCommit)
{
    auto o = open();
    Sheet& s = *o->sheet;
    SignatureImagePane& pane = *s.imagePane();
    pane.setSource(signaturePhoto(1000, 400));
    EXPECT_FALSE(pane.issue());

    // Turning makes the long side 1000 high; a crop of 25 % leaves it under 300.
    pane.rotateImage();
    EXPECT_EQ(pane.cropView()->cropRect(), QRectF(0, 0, 1, 1));
    // The crop is given in fractions of the turned picture, now 400 × 1000: 0.2 × 400 = 80 wide
    // and 0.25 × 1000 = 250 high.
    pane.setCrop(QRectF(0, 0, 0.2, 0.25));
    EXPECT_EQ(pane.issue(), SignatureImageProcessor::Issue::tooSmall);
    EXPECT_FALSE(pane.errorRow()->isHidden());
    EXPECT_EQ(pane.errorLabel()->text(), Strings::signatureImageTooSmall());
    EXPECT_FALSE(s.useButton()->isEnabled());
    pane.setCrop(QRectF(0, 0, 1, 1));
    EXPECT_FALSE(pane.issue());
    EXPECT_TRUE(pane.errorRow()->isHidden());

    // Convert to the blue ink, then commit: a trimmed image, saved as PNG.
    s.applyInk(QStringLiteral("#1D4ED8"), false);
    // Once the colours are not kept, the picture takes the sheet's ink, so the pane's options
    // carry the blue and its ink row becomes visible.
    pane.setKeepColor(false);
    EXPECT_EQ(pane.options().inkHex, QStringLiteral("#1D4ED8"));
    EXPECT_EQ(pane.colorMode()->selectedIndex(), 1);
    EXPECT_FALSE(pane.inks()->isHidden());
    s.commit();
    ASSERT_EQ(o->results.size(), 1u);
    const QImage image = o->results[0].image()->image;
    ASSERT_FALSE(image.isNull());
    // The 500 × 32 band stands 32 wide and 500 high after the turn. Untrimmed, the picture would
    // be 400 wide, so a width under 300 shows that the empty sides were cut.
    EXPECT_LT(image.width(), 300) << "trimmed to the ink (turned: the band is upright)";
    const auto saved = SavedSignature::loadAll();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].keepColor, false);
    // The entry records no ink even though the picture was converted to blue; only the keepColor
    // choice is stored.
    EXPECT_FALSE(saved[0].inkHex.has_value());
    EXPECT_EQ(saved[0].imageSize, QSizeF(image.size()));
    const auto path = SavedSignature::imageFilePath(saved[0]);
    ASSERT_TRUE(path);
    EXPECT_EQ(QImage(*path).size(), image.size());
}

TEST_F(SignatureSheetTest, InseparablePictureIsExplainedUntilRemovalIsOff)
{
    auto o = open();
    Sheet& s = *o->sheet;
    SignatureImagePane& pane = *s.imagePane();
    QImage grey(800, 500, QImage::Format_RGB32);
    // One even grey has no darker writing to tell from the paper, so background removal must fail.
    grey.fill(QColor(110, 110, 110));
    pane.setSource(grey);
    // Three waits, in this order: first for the delayed start of the preview, then for the job
    // itself, then for its result to show up as the pane's issue. Waiting for jobs first could
    // return before one had started.
    test::waitFor([&] { return !pane.hasPendingPreview(); });
    pane.waitForPreviewJobs();
    test::waitFor([&] { return pane.issue() == std::optional(SignatureImageProcessor::Issue::backgroundNotSeparated); });
    EXPECT_EQ(pane.errorLabel()->text(), Strings::signatureImageNoBackground());
    EXPECT_FALSE(s.useButton()->isEnabled());

    pane.removeToggle()->tapped(); // switch removal off
    EXPECT_FALSE(pane.options().removeBackground);
    EXPECT_TRUE(pane.strengthRow()->isHidden());
    // The issue clears without another wait, so the commit below can follow directly.
    EXPECT_FALSE(pane.issue());
    s.commit();
    ASSERT_EQ(o->results.size(), 1u);
    EXPECT_EQ(o->results[0].image()->image.size(), QSize(800, 500)) << "delivered as it is";
}

TEST_F(SignatureSheetTest, StrengthMovesAreCoalescedAndStalePreviewsDropped)
{
    auto o = open();
    Sheet& s = *o->sheet;
    SignatureImagePane& pane = *s.imagePane();
    pane.setSource(signaturePhoto(600, 400));
    // The preview caused by setSource() must have started before the generation is noted, or it
    // would be counted with the slider's.
    test::waitFor([&] { return !pane.hasPendingPreview(); });
    const int before = pane.generation();
    pane.strengthChanged(0.2);
    pane.strengthChanged(0.3);
    pane.strengthChanged(0.9);
    EXPECT_TRUE(pane.hasPendingPreview());
    EXPECT_EQ(pane.generation(), before) << "no job until the slider rests";
    // The label follows each move immediately and shows the last value, although the preview is
    // still held back.
    EXPECT_EQ(pane.strengthValue()->text(), QStringLiteral("90%"));
    test::waitFor([&] { return !pane.hasPendingPreview(); });
    // Three moves add one generation, not three, so only the resting value leads to a job.
    EXPECT_EQ(pane.generation(), before + 1);
    pane.waitForPreviewJobs();
    test::waitFor([&] { return !pane.cropView()->image().isNull(); });
}

TEST_F(SignatureSheetTest, UnreadableFileKeepsThePreviousPicture)
{
    auto o = open();
    Sheet& s = *o->sheet;
    SignatureImagePane& pane = *s.imagePane();
    pane.setSource(signaturePhoto(600, 400));
    const QString bad = QDir(env.root()).filePath("broken.png");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Four bytes of text under a .png name: the file exists and can be opened, but decoding it
    // fails.
    f.write("nope");
    f.close();
    pane.loadImageFile(bad);
    // The failed load must not replace the picture already there.
    EXPECT_EQ(pane.source().size(), QSize(600, 400));
    const auto toasts = s.view()->findChildren<SigToastView*>();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0]->label()->text(), Strings::signatureImageLoadFailed());
    // This toast only informs. It has no action button, unlike the one for a removed signature,
    // whose button is undo.
    EXPECT_EQ(toasts[0]->actionButton(), nullptr);
}
