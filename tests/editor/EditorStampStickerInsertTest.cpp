// Stamps and stickers chosen in the picker their tool opens land on the
// current page as one undoable annotation, selected with the select tool
// current; a closed picker adds nothing. Built on the inserts controller and
// the tool activation that runs the picker tools; the last test checks that
// the window's tools reach the inserts.
#include "editor/EditorInsertsController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorViewController.h"
#include "editor/sheets/AssetCardButton.h"
#include "editor/sheets/AssetPickerViewController.h"
#include "model/AnnotationStore.h"
#include "model/CommentAuthor.h"
#include "model/StampAnnotation.h"
#include "model/StickerAnnotation.h"
#include "platform/core/Settings.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolController.h"

#include "editor/InsertTestFiles.h"
#include "editor/SessionPieces.h"
#include "editor/ShownEditor.h"
#include "support/PdfFixtureBuilder.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

class EditorStampStickerInsertTest : public ::testing::Test, public test::SessionPieces {
protected:
    // The view the picker shows over.
    QWidget host;
    EditorInsertsController inserts{session, toolState, &host, pageView};
    // Runs the picker tools as a tile does; the tools that become current
    // need no controller of their own here.
    ToolContext context{session.store, nullptr, nullptr, toolState};
    EditorToolActivation activation{
        context, [](const EditorTool&, ToolContext& c) { return std::make_unique<ToolController>(c); },
        EditorToolActivation::Editor{nullptr, &inserts, &commands}};

    void SetUp() override
    {
        Settings::shared().setBoolean(QString::fromLatin1(CommentAuthor::askedKey), true);
        activation.leaveFamily = nullptr;
        activation.prepare = nullptr;
        // As the window does: an insert makes the select tool current.
        QObject::connect(&inserts, &EditorInsertsController::toolWanted, &activation,
                         [this](const EditorTool& tool) { activation.activate(tool); });
        test::PdfFixtureBuilder pdf;
        pdf.addPages(1, {612, 792});
        pdf.addPages(1, {400, 300});
        open(QStringLiteral("d.pdf"), pdf.build());
    }

    // The picker open now (earlier ones have ended).
    AssetPickerViewController* openPicker() const { return test::openSheetUnder<AssetPickerViewController>(host); }

    // Opens the picker by its tool and clicks the card of asset.
    void pickThroughTool(EditorTool::Kind tool, const QString& asset)
    {
        activation.selectTool(EditorTool(tool));
        AssetPickerViewController* picker = openPicker();
        ASSERT_NE(picker, nullptr);
        picker->setSearchText(asset);
        AssetCardButton* card = nullptr;
        for (QObject* child : picker->view()->findChildren<QObject*>()) {
            auto* c = dynamic_cast<AssetCardButton*>(child);
            if (c && c->asset() == asset)
                card = c;
        }
        ASSERT_NE(card, nullptr) << "no card " << asset.toStdString() << " in the picker its tool opened";
        card->click();
        QCoreApplication::processEvents();
    }
};

TEST_F(EditorStampStickerInsertTest, eachKindLandsCentredOnTheCurrentPageAsOneUndoStep)
{
    struct Case {
        EditorTool::Kind tool;
        QString asset;
        int page;
        QRectF frame;
        bool sticker;
    };
    const std::vector<Case> cases = {
        {EditorTool::Kind::stampPicker, QStringLiteral("approved_label"), 0, QRectF(261, 351, 90, 90), false},
        {EditorTool::Kind::sticker, QStringLiteral("react_wow"), 1, QRectF(150, 100, 100, 100), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset.toStdString());
        pageView.navigator().goToPage(c.page);
        QCoreApplication::processEvents();
        // Another tool is current when the picker's tool is chosen.
        activation.activate(EditorTool(EditorTool::Kind::pen));
        const size_t before = store().annotations().size();
        pickThroughTool(c.tool, c.asset);
        ASSERT_EQ(store().annotations().size(), before + 1);
        const AnyAnnotation& added = store().annotations().back();
        if (c.sticker) {
            ASSERT_TRUE(added.is<StickerAnnotation>());
            EXPECT_EQ(added.as<StickerAnnotation>()->imageAssetName, c.asset);
        } else {
            ASSERT_TRUE(added.is<StampAnnotation>());
            EXPECT_EQ(added.as<StampAnnotation>()->imageAssetName, c.asset);
        }
        EXPECT_EQ(added.pageIndex(), c.page);
        EXPECT_EQ(added.bounds(), c.frame);
        EXPECT_EQ(store().selectedAnnotationID(), std::optional<QUuid>(added.id()));
        EXPECT_EQ(activation.currentTool().kind, EditorTool::Kind::select);

        store().undoManager().undo();
        EXPECT_EQ(store().annotations().size(), before);
    }
}

TEST_F(EditorStampStickerInsertTest, closingThePickerAddsNothing)
{
    activation.selectTool(EditorTool(EditorTool::Kind::sticker));
    AssetPickerViewController* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    picker->cancelOperation();
    QCoreApplication::processEvents();
    EXPECT_TRUE(store().annotations().empty());
    EXPECT_FALSE(store().undoManager().canUndo());
}

TEST(EditorStampStickerInsertWindowTest, ThePickerToolsOfTheWindowReachItsInserts)
{
    test::TempEnvironment env;
    Settings::shared().setBoolean(QString::fromLatin1(CommentAuthor::askedKey), true);
    test::ShownEditor shown;
    test::PdfFixtureBuilder pdf;
    pdf.addPages(1);
    shown.open(env.root() + QStringLiteral("/d.pdf"), pdf.build());
    EditorViewController& editor = *shown.editor;
    editor.activation().activate(EditorTool(EditorTool::Kind::pen));
    editor.activation().selectTool(EditorTool(EditorTool::Kind::sticker));
    AssetPickerViewController* picker = test::openSheetUnder<AssetPickerViewController>(editor);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->onPick);
    picker->onPick(QStringLiteral("react_wow"));
    QCoreApplication::processEvents();
    ASSERT_EQ(editor.store().annotations().size(), 1u);
    EXPECT_TRUE(editor.store().annotations().front().is<StickerAnnotation>());
    EXPECT_EQ(editor.activation().currentTool().kind, EditorTool::Kind::select);
}

} // namespace
