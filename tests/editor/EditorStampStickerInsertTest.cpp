// Stamps and stickers chosen in the picker land on the current page as one
// undoable annotation, selected with the select tool current.
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "editor/sheets/AssetCardButton.h"
#include "editor/sheets/AssetPickerViewController.h"
#include "model/AnnotationStore.h"
#include "model/CommentAuthor.h"
#include "model/StampAnnotation.h"
#include "model/StickerAnnotation.h"
#include "platform/core/Settings.h"

#include "editor/ShownEditor.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

class EditorStampStickerInsertTest : public ::testing::Test, public test::ShownEditor {
protected:
    test::TempEnvironment env;

    void SetUp() override
    {
        Settings::shared().setBoolean(QString::fromLatin1(CommentAuthor::askedKey), true);
        test::PdfFixtureBuilder pdf;
        pdf.addPages(1, {612, 792});
        pdf.addPages(1, {400, 300});
        open(env.root() + QStringLiteral("/d.pdf"), pdf.build());
    }

    // The picker the editor shows now (earlier ones have ended).
    AssetPickerViewController* openPicker() const
    {
        AssetPickerViewController* found = nullptr;
        for (QObject* child : editor->findChildren<QObject*>()) {
            auto* picker = dynamic_cast<AssetPickerViewController*>(child);
            if (picker && !picker->finishedResponse()) {
                EXPECT_EQ(found, nullptr) << "two pickers open";
                found = picker;
            }
        }
        return found;
    }

    // Opens the picker by its tool and clicks the card of asset.
    void pickThroughTool(EditorTool::Kind tool, const QString& asset)
    {
        editor->activation().selectTool(EditorTool(tool));
        AssetPickerViewController* picker = openPicker();
        ASSERT_NE(picker, nullptr);
        picker->setSearchText(asset);
        AssetCardButton* card = nullptr;
        for (QObject* child : picker->view()->findChildren<QObject*>()) {
            auto* c = dynamic_cast<AssetCardButton*>(child);
            if (c && c->asset() == asset)
                card = c;
        }
        ASSERT_NE(card, nullptr);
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
        pages()->navigator().goToPage(c.page);
        QCoreApplication::processEvents();
        AnnotationStore& store = editor->store();
        const size_t before = store.annotations().size();
        pickThroughTool(c.tool, c.asset);
        ASSERT_EQ(store.annotations().size(), before + 1) << c.asset.toStdString();
        const AnyAnnotation& added = store.annotations().back();
        if (c.sticker) {
            ASSERT_TRUE(added.is<StickerAnnotation>());
            EXPECT_EQ(added.as<StickerAnnotation>()->imageAssetName, c.asset);
        } else {
            ASSERT_TRUE(added.is<StampAnnotation>());
            EXPECT_EQ(added.as<StampAnnotation>()->imageAssetName, c.asset);
        }
        EXPECT_EQ(added.pageIndex(), c.page);
        EXPECT_EQ(added.bounds(), c.frame);
        EXPECT_EQ(store.selectedAnnotationID(), std::optional<QUuid>(added.id()));
        EXPECT_EQ(editor->activation().currentTool().kind, EditorTool::Kind::select);

        store.undoManager().undo();
        EXPECT_EQ(store.annotations().size(), before);
    }
}

TEST_F(EditorStampStickerInsertTest, closingThePickerAddsNothing)
{
    editor->activation().selectTool(EditorTool(EditorTool::Kind::sticker));
    AssetPickerViewController* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    picker->cancelOperation();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->store().annotations().empty());
    EXPECT_FALSE(editor->store().undoManager().canUndo());
}

} // namespace
