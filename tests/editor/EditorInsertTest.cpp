// What the editor window ties to its inserts: the insert tools, the context
// menu's items, the signature tool and launch action reaching the inserts
// controller and its sheets.
#include "editor/EditorContextMenus.h"
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorInsertsController.h"
#include "design/DSInputField.h"
#include "editor/panels/FilePreviewViewController.h"
#include "charts/ChartBuilderSheetController.h"
#include "charts/ChartGallerySheetController.h"
#include "model/AnnotationStore.h"
#include "model/AttachmentStorageService.h"
#include "model/AudioAnnotation.h"
#include "model/ChartAnnotation.h"
#include "model/CommentAuthor.h"
#include "model/FileAttachAnnotation.h"
#include "model/SignatureAnnotation.h"
#include "platform/core/Settings.h"
#include "signatures/SignatureCaptureResult.h"
#include "signatures/SignatureCaptureViewController.h"
#include "signatures/SignatureTypePane.h"
#include "signatures/core/SignatureFonts.h"
#include "strings/Strings.h"
#include "tools/controllers/ToolContext.h"

#include "editor/InsertTestFiles.h"
#include "editor/ShownEditor.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace davu;

namespace {

using ToolKind = EditorTool::Kind;

class EditorInsertTest : public ::testing::Test, public test::ShownEditor {
protected:
    test::TempEnvironment env;

    void SetUp() override
    {
        Settings::shared().setBoolean(QString::fromLatin1(CommentAuthor::askedKey), true);
        open(env.root() + QStringLiteral("/inserts.pdf"), test::insertTargetPdf());
    }

    AnnotationStore& store() const { return editor->store(); }

    void waitForInserts() const { test::waitForInserts(editor->inserts()); }

    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        return test::writeInsertFile(env.root(), name, bytes);
    }

    QString writePicture(const QString& name, QSize size) const
    {
        return test::writeInsertPicture(env.root(), name, size);
    }

    template <typename S>
    S* openSheet() const
    {
        return test::openSheetUnder<S>(*editor);
    }

    // A new chart through the chart tool: the gallery's first template, then the builder.
    void insertChartThroughTool()
    {
        test::insertChartThroughGallery(*editor,
                                        [this] { editor->activation().selectTool(EditorTool(ToolKind::chart)); });
    }
};

} // namespace

// The tools that insert at once reach the inserts controller: each lands
// its kind on the page shown and hands the pointer back to the select tool.
TEST_F(EditorInsertTest, TheInsertToolsLandTheirKindOnThePageShownAndGoBackToSelect)
{
    const QString wide = writePicture(QStringLiteral("wide.png"), {400, 100});
    const QString notes = writeFile(QStringLiteral("notes.txt"), "meeting notes");
    editor->inserts().chooseInsertImage = [&] { return std::optional<QString>(wide); };
    editor->inserts().chooseAttachmentFile = [&] { return std::optional<QString>(notes); };
    struct Case {
        const char* name;
        std::function<void()> choose;
        AnnotationType type;
    };
    const auto tool = [this](ToolKind kind) {
        return [this, kind] { editor->activation().selectTool(EditorTool(kind)); };
    };
    const Case cases[] = {
        {"image tool", tool(ToolKind::image), AnnotationType::image},
        {"attach tool", tool(ToolKind::fileAttach), AnnotationType::fileAttach},
        {"date tool", tool(ToolKind::fillDate), AnnotationType::freeText},
        {"chart tool, gallery and builder", [this] { insertChartThroughTool(); }, AnnotationType::chart},
    };
    pages()->navigator().goToPage(1);
    QCoreApplication::processEvents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = store().annotations().size();
        c.choose();
        waitForInserts();
        ASSERT_EQ(store().annotations().size(), before + 1);
        EXPECT_EQ(store().annotations().back().annotationType(), c.type);
        EXPECT_EQ(store().annotations().back().pageIndex(), 1);
        EXPECT_EQ(editor->activation().currentTool().kind, ToolKind::select);
    }
}

TEST_F(EditorInsertTest, ContextMenuItemsOpenAndInsert)
{
    const QString square = writePicture(QStringLiteral("square.png"), {240, 240});
    editor->inserts().chooseInsertImage = [&] { return std::optional<QString>(square); };
    // Add Image Here, 10 points from the right edge: the picture is pulled onto the page.
    auto pageMenu = editor->contextMenus().contextMenu({602, 400}, 0);
    ASSERT_TRUE(pageMenu);
    QAction* addImage = nullptr;
    for (QAction* item : pageMenu->actions())
        if (item->text() == Strings::ctxAddImageHere())
            addImage = item;
    ASSERT_NE(addImage, nullptr);
    addImage->trigger();
    waitForInserts();
    ASSERT_EQ(store().annotations().size(), 1u);
    EXPECT_EQ(store().annotations().front().bounds(), QRectF(372, 280, 240, 240));
    store().removeAnnotation(store().annotations().front().id(), true);

    ChartAnnotation chart;
    static_cast<AnnotationBase&>(chart) = AnnotationBase::fresh(0, QRectF(50, 50, 120, 80));
    chart.spec = ChartSpec::defaultSpec();
    AudioAnnotation voice;
    static_cast<AnnotationBase&>(voice) = AnnotationBase::fresh(0, QRectF(250, 50, 40, 40));
    voice.audioFileName = QStringLiteral("take.m4a");
    const QString attachments = AttachmentStorageService().storageDirectory();
    ASSERT_TRUE(QDir().mkpath(attachments));
    QFile stored(attachments + QStringLiteral("/kept.txt"));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.close();
    FileAttachAnnotation attachment;
    static_cast<AnnotationBase&>(attachment) = AnnotationBase::fresh(0, QRectF(400, 50, 46, 54));
    attachment.fileName = QStringLiteral("kept.txt");
    attachment.displayName = QStringLiteral("../../Minutes.txt"); // as a hostile PDF may name it
    store().addAnnotations({AnyAnnotation(chart), AnyAnnotation(voice), AnyAnnotation(attachment)});
    std::optional<QUuid> played;
    editor->toolContext().openAudioMarker = [&](const AudioAnnotation& note) { played = note.id; };

    const auto firstItem = [&](QPointF at) {
        auto menu = editor->contextMenus().contextMenu(at, 0);
        EXPECT_TRUE(menu && !menu->actions().isEmpty());
        QAction* item = menu->actions().value(0);
        const QString title = item ? item->text() : QString();
        if (item)
            item->trigger();
        return title;
    };
    EXPECT_EQ(firstItem({100, 90}), Strings::ctxEditChart());
    auto* builder = openSheet<ChartBuilderSheetController>();
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->mode(), ChartBuilderMode::edit(chart.id));
    builder->cancelOperation();

    EXPECT_EQ(firstItem({270, 70}), Strings::ctxPlayRecording());
    EXPECT_EQ(played, voice.id);

    EXPECT_EQ(firstItem({420, 70}), Strings::ctxOpenAttachment());
    auto* preview = openSheet<FilePreviewViewController>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->displayName(), QStringLiteral("Minutes.txt"));
    preview->cancelOperation();
}

TEST_F(EditorInsertTest, TheSignatureToolAndLaunchActionShowTheSheet)
{
    editor->activation().selectTool(EditorTool(ToolKind::signature));
    auto* sheet = openSheet<SignatureCaptureViewController>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->libraryOnly());
    sheet->cancelOperation();
    QCoreApplication::processEvents();
    EXPECT_TRUE(store().annotations().empty());

    editor->loader().applyLaunchAction(EditorLaunchAction::signature());
    QCoreApplication::processEvents();
    sheet = openSheet<SignatureCaptureViewController>();
    ASSERT_NE(sheet, nullptr);
    // Using a typed name in the sheet places it.
    sheet->selectTab(SignatureCaptureViewController::typeTab);
    QTest::keyClicks(sheet->typePane()->nameField()->editor(), "Ann Lee");
    sheet->commit();
    ASSERT_EQ(store().annotations().size(), 1u);
    const auto* placed = store().annotations().front().as<SignatureAnnotation>();
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->text, QStringLiteral("Ann Lee"));
    EXPECT_EQ(placed->kind, SignatureKind::text);
}

// Opt-in picture of every inserted kind on one page, for a person to look at:
// DAVU_GALLERY_DIR names the folder.
TEST_F(EditorInsertTest, Gallery)
{
    const QString folder = qEnvironmentVariable("DAVU_GALLERY_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set DAVU_GALLERY_DIR to write the pictures";
    QImage photo(400, 260, QImage::Format_ARGB32);
    photo.fill(QColor(250, 200, 80));
    QPainter paint(&photo);
    paint.setBrush(QColor(40, 110, 200));
    paint.drawEllipse(QRectF(120, 40, 160, 160));
    paint.end();
    const QString photoPath = env.root() + QStringLiteral("/photo.png");
    ASSERT_TRUE(photo.save(photoPath));
    const QString notes = writeFile(QStringLiteral("minutes.txt"), "minutes");
    editor->inserts().chooseInsertImage = [&] { return std::optional<QString>(photoPath); };
    editor->inserts().chooseAttachmentFile = [&] { return std::optional<QString>(notes); };
    const std::vector<std::pair<std::function<void()>, QPointF>> inserts = {
        {[&] { editor->inserts().insertImage({0, 0}, 0, true); }, {-150, 250}},
        {[&] { editor->inserts().insertAttachment(); }, {200, 300}},
        {[&] { editor->inserts().insertStampOrSticker(QStringLiteral("approved_label"), false); }, {150, 150}},
        {[&] { editor->inserts().insertStampOrSticker(QStringLiteral("react_wow"), true); }, {200, 30}},
        {[&] {
             editor->inserts().placeSignature({SignatureCaptureResult::Text{QStringLiteral("Ann Lee"),
                                                                  SignatureFonts::all().front().id,
                                                                  QStringLiteral("#1F3A93")}});
         },
         {-130, -300}},
        {[&] { editor->activation().selectTool(EditorTool(ToolKind::fillDate)); }, {150, -320}},
        {[&] { insertChartThroughTool(); }, {0, -30}},
    };
    for (const auto& [insert, offset] : inserts) {
        insert();
        waitForInserts();
        const QUuid id = store().annotations().back().id();
        store().moveAnnotations({id}, {offset});
    }
    store().select(std::nullopt);
    editor->resize(1200, 1000);
    QCoreApplication::processEvents();
    editor->grab().save(folder + QStringLiteral("/inserted-kinds.png"));
    EXPECT_EQ(store().annotations().size(), inserts.size());
}
