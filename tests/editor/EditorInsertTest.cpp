// Content inserted from the editor's tools: every kind lands in its frame on
// the current page as one undo step, is written into the saved PDF and comes
// back when the file is opened again; failures leave the document alone.
#include "editor/EditorContextMenus.h"
#include "editor/EditorDocumentSession.h"
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorInsertsController.h"
#include "design/DSInputField.h"
#include "editor/panels/FilePreviewViewController.h"
#include "charts/ChartBuilderSheetController.h"
#include "charts/ChartGallerySheetController.h"
#include "model/AnnotationStorageService.h"
#include "model/AnnotationStore.h"
#include "model/AttachmentStorageService.h"
#include "model/AudioAnnotation.h"
#include "model/ChartAnnotation.h"
#include "model/CommentAuthor.h"
#include "model/FileAttachAnnotation.h"
#include "model/FreeTextAnnotation.h"
#include "model/ImageAnnotation.h"
#include "model/ImageStorageService.h"
#include "model/SignatureAnnotation.h"
#include "model/StampAnnotation.h"
#include "platform/core/Settings.h"
#include "signatures/SignatureCaptureResult.h"
#include "signatures/SignatureCaptureViewController.h"
#include "signatures/SignatureTypePane.h"
#include "signatures/core/SignatureFonts.h"
#include "strings/Strings.h"
#include "tools/controllers/ToolContext.h"

#include "editor/ShownEditor.h"
#include "support/ExternalTools.h"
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
    QString path;

    void SetUp() override
    {
        Settings::shared().setBoolean(QString::fromLatin1(CommentAuthor::askedKey), true);
        test::PdfFixtureBuilder pdf;
        pdf.addPages(1, {612, 792});
        pdf.addPages(1, {1000, 700});
        test::FixturePage turned;
        turned.rotate = 90;
        pdf.addPage(turned);
        path = env.root() + QStringLiteral("/inserts.pdf");
        open(path, pdf.build());
    }

    AnnotationStore& store() const { return editor->store(); }

    // Waits for pictures being decoded and files being copied.
    void waitForInserts() const
    {
        for (int i = 0; i < 1000 && editor->inserts().pendingInserts() > 0; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        ASSERT_EQ(editor->inserts().pendingInserts(), 0);
        QCoreApplication::processEvents();
    }

    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString file = env.root() + QLatin1Char('/') + name;
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }

    QString writePicture(const QString& name, QSize size) const
    {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(QColor(30, 120, 200));
        const QString file = env.root() + QLatin1Char('/') + name;
        EXPECT_TRUE(picture.save(file, "PNG"));
        return file;
    }

    // The one sheet of type S the editor shows now.
    template <typename S>
    S* openSheet() const
    {
        S* found = nullptr;
        for (QObject* child : editor->findChildren<QObject*>()) {
            auto* sheet = dynamic_cast<S*>(child);
            if (sheet && !sheet->finishedResponse()) {
                EXPECT_EQ(found, nullptr) << "two sheets open";
                found = sheet;
            }
        }
        return found;
    }

    // A new chart through the chart tool: the gallery's first template, then the builder.
    void insertChartThroughTool()
    {
        editor->activation().selectTool(EditorTool(ToolKind::chart));
        auto* gallery = openSheet<ChartGallerySheetController>();
        ASSERT_NE(gallery, nullptr);
        gallery->pick(1);
        QCoreApplication::processEvents();
        auto* builder = openSheet<ChartBuilderSheetController>();
        ASSERT_NE(builder, nullptr);
        EXPECT_TRUE(builder->mode().isCreate());
        builder->commit();
    }

    std::unique_ptr<EditorViewController> reopen(bool withSidecar) const
    {
        if (!withSidecar) {
            const auto& storage = *editor->session().storageService;
            QFile::remove(storage.sidecarPath(storage.documentKey(path)));
        }
        auto again = std::make_unique<EditorViewController>();
        auto opened = PdfDocument::openFile(path);
        EXPECT_TRUE(opened.ok());
        again->loader().setPendingDocument(std::move(opened).value());
        again->setPdfFileURL(path);
        again->loader().loadPendingDocument();
        again->loader().completeLoad();
        return again;
    }
};

std::vector<AnnotationType> insertTestKinds(const AnnotationStore& store)
{
    std::vector<AnnotationType> kinds;
    for (const AnyAnnotation& a : store.annotations())
        kinds.push_back(a.annotationType());
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

} // namespace

TEST_F(EditorInsertTest, EachKindLandsInItsFrameAsOneStepAndSurvivesSaving)
{
    const QString wide = writePicture(QStringLiteral("wide.png"), {400, 100});
    const QString notes = writeFile(QStringLiteral("notes.txt"), "meeting notes");
    editor->inserts().chooseInsertImage = [&] { return std::optional<QString>(wide); };
    editor->inserts().chooseAttachmentFile = [&] { return std::optional<QString>(notes); };
    QImage signaturePicture(300, 100, QImage::Format_ARGB32);
    signaturePicture.fill(Qt::black);

    struct Case {
        const char* name;
        std::function<void()> insert;
        AnnotationType type;
        // What a reader of the PDF alone rebuilds: pictures of what it cannot
        // rebuild as such, ink for drawn signatures.
        AnnotationType fromPdf;
        std::optional<QRectF> frame; // none: centred, its size checked below
        bool selected = true;
        int page = 0;
    };
    const Case cases[] = {
        {"picture from the image tool", [&] { editor->activation().selectTool(EditorTool(ToolKind::image)); },
         AnnotationType::image, AnnotationType::image, QRectF(186, 366, 240, 60)},
        {"attachment from the attach tool", [&] { editor->activation().selectTool(EditorTool(ToolKind::fileAttach)); },
         AnnotationType::fileAttach, AnnotationType::fileAttach, QRectF(283, 369, 46, 54)},
        {"stamp", [&] { editor->inserts().insertStampOrSticker(QStringLiteral("approved_label"), false); },
         AnnotationType::stamp, AnnotationType::image, QRectF(261, 351, 90, 90)},
        // The media box in the page's own unrotated space decides, not the page as shown.
        {"sticker on a page turned a quarter", [&] { editor->inserts().insertStampOrSticker(QStringLiteral("react_wow"), true); },
         AnnotationType::sticker, AnnotationType::image, QRectF(256, 346, 100, 100), true, 2},
        {"drawn signature",
         [&] {
             editor->inserts().placeSignature({SignatureCaptureResult::Draw{
                 {{{10, 20}, {110, 70}}}, {{1, 2}}, QRectF(10, 20, 100, 50), QStringLiteral("#1F3A93")}});
         },
         AnnotationType::signature, AnnotationType::ink, QRectF(206, 346, 200, 100)},
        {"typed signature",
         [&] {
             editor->inserts().placeSignature({SignatureCaptureResult::Text{QStringLiteral("Ann Lee"),
                                                                  SignatureFonts::all().front().id,
                                                                  QStringLiteral("#000000")}});
         },
         AnnotationType::signature, AnnotationType::image, std::nullopt},
        {"picture signature", [&] { editor->inserts().placeSignature({SignatureCaptureResult::Image{signaturePicture}}); },
         AnnotationType::signature, AnnotationType::image, QRectF(206, 396 - 100.0 / 3, 200, 200.0 / 3)},
        {"date from the date tool", [&] { editor->activation().selectTool(EditorTool(ToolKind::fillDate)); },
         AnnotationType::freeText, AnnotationType::freeText, std::nullopt, false},
        {"chart through gallery and builder", [&] { insertChartThroughTool(); }, AnnotationType::chart,
         AnnotationType::chart, QRectF(306 - 183.6, 396 - 122.4, 367.2, 244.8)},
    };
    std::vector<AnnotationType> fromPdf;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fromPdf.push_back(c.fromPdf);
        pages()->navigator().goToPage(c.page);
        QCoreApplication::processEvents();
        const size_t before = store().annotations().size();
        c.insert();
        waitForInserts();
        ASSERT_EQ(store().annotations().size(), before + 1);
        const AnyAnnotation added = store().annotations().back();
        EXPECT_EQ(added.annotationType(), c.type);
        EXPECT_EQ(added.pageIndex(), c.page);
        if (c.frame) {
            EXPECT_NEAR(added.bounds().x(), c.frame->x(), 1e-6);
            EXPECT_NEAR(added.bounds().y(), c.frame->y(), 1e-6);
            EXPECT_NEAR(added.bounds().width(), c.frame->width(), 1e-6);
            EXPECT_NEAR(added.bounds().height(), c.frame->height(), 1e-6);
        } else {
            EXPECT_NEAR(added.bounds().center().x(), 306, 1e-6);
            EXPECT_NEAR(added.bounds().center().y(), 396, 1e-6);
        }
        EXPECT_EQ(editor->activation().currentTool().kind, ToolKind::select);
        EXPECT_EQ(store().selectedAnnotationID() == added.id(), c.selected);
        // One undo takes back this insert and nothing else.
        store().undoManager().closeGroup();
        store().undoManager().undo();
        EXPECT_EQ(store().annotations().size(), before);
        store().undoManager().redo();
        ASSERT_EQ(store().annotations().size(), before + 1);
    }

    const auto& all = store().annotations();
    const auto* picture = all[0].as<ImageAnnotation>();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->imageFileName, picture->id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));
    EXPECT_EQ(picture->originalSize, QSizeF(400, 100));
    EXPECT_TRUE(QFile::exists(QDir(ImageStorageService().storageDirectory()).filePath(picture->imageFileName)));
    const auto* attachment = all[1].as<FileAttachAnnotation>();
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->displayName, QStringLiteral("notes.txt"));
    EXPECT_EQ(attachment->fileSize, 13);
    EXPECT_EQ(attachment->color, QStringLiteral("#0A84FF"));
    const auto* drawn = all[4].as<SignatureAnnotation>();
    ASSERT_TRUE(drawn);
    EXPECT_FALSE(drawn->kind);
    EXPECT_EQ(drawn->color, QStringLiteral("#1F3A93"));
    EXPECT_EQ(drawn->strokes, (std::vector<std::vector<QPointF>>{{{206, 446}, {406, 346}}}));
    const auto* typed = all[5].as<SignatureAnnotation>();
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->kind, SignatureKind::text);
    EXPECT_EQ(typed->text, QStringLiteral("Ann Lee"));
    EXPECT_NEAR(std::max(typed->bounds.width(), typed->bounds.height()), 200, 1e-6);
    const auto* imageSignature = all[6].as<SignatureAnnotation>();
    ASSERT_TRUE(imageSignature);
    EXPECT_EQ(imageSignature->kind, SignatureKind::image);
    EXPECT_EQ(imageSignature->imageFileName,
              imageSignature->id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));
    EXPECT_EQ(editor->lastToastText(), Strings::signaturePlacedToast());
    const auto* date = all[7].as<FreeTextAnnotation>();
    ASSERT_TRUE(date);
    EXPECT_TRUE(date->text.contains(QString::number(QDate::currentDate().year())));
    EXPECT_GE(date->bounds.width(), 160);
    EXPECT_GE(date->bounds.height(), 30);

    ASSERT_TRUE(editor->saveController().saveInPlaceAfterLoad());
    EXPECT_EQ(insertTestKinds(reopen(true)->store()), insertTestKinds(store())) << "reopened with its sidecar";
    std::sort(fromPdf.begin(), fromPdf.end());
    EXPECT_EQ(insertTestKinds(reopen(false)->store()), fromPdf) << "reopened from the PDF alone";
    if (test::hasTool(QStringLiteral("pdfdetach"))) {
        const test::ToolRun listed = test::runTool(QStringLiteral("pdfdetach"), {QStringLiteral("-list"), path});
        EXPECT_EQ(listed.exitCode, 0);
        EXPECT_TRUE(listed.out.contains("notes.txt")) << listed.out.toStdString();
    }
}

TEST_F(EditorInsertTest, AChartInsertedThenUpdatedStaysOneAnnotation)
{
    pages()->navigator().goToPage(1); // 1000 points wide: the chart is at its largest
    QCoreApplication::processEvents();
    insertChartThroughTool();
    ASSERT_EQ(store().annotations().size(), 1u);
    const ChartAnnotation first = *store().annotations().front().as<ChartAnnotation>();
    EXPECT_EQ(first.pageIndex, 1);
    EXPECT_NEAR(first.bounds.width(), 520, 1e-6);
    EXPECT_NEAR(first.bounds.height(), 520.0 * 2 / 3, 1e-6);
    EXPECT_EQ(first.bounds.center(), QPointF(500, 350));
    EXPECT_EQ(first.originalSize, first.bounds.size());
    EXPECT_EQ(editor->activation().currentTool().kind, ToolKind::select);
    EXPECT_EQ(store().selectedAnnotationID(), first.id);
    const QString images = ImageStorageService().storageDirectory();
    EXPECT_TRUE(QFile::exists(QDir(images).filePath(first.imageFileName)));
    EXPECT_NE(first.imageFileName, first.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));

    // Finishing the builder without a change writes nothing and records nothing.
    store().undoManager().closeGroup();
    store().undoManager().removeAllActions();
    const int filesBefore = int(QDir(images).entryList(QDir::Files).size());
    auto* unchanged = dynamic_cast<ChartBuilderSheetController*>(editor->inserts().openChartEditor(first));
    ASSERT_NE(unchanged, nullptr);
    EXPECT_EQ(unchanged->mode(), ChartBuilderMode::edit(first.id));
    unchanged->commit();
    EXPECT_FALSE(store().undoManager().canUndo());
    EXPECT_EQ(int(QDir(images).entryList(QDir::Files).size()), filesBefore);

    // A locked chart still opens in the builder and takes the change, keeping its frame.
    ASSERT_TRUE(store().setLocked({first.id}, true));
    auto* builder = dynamic_cast<ChartBuilderSheetController*>(editor->inserts().openChartEditor(first));
    ASSERT_NE(builder, nullptr);
    builder->setShowGrid(!first.spec.style.showGrid);
    builder->commit();
    store().undoManager().closeGroup();
    ASSERT_EQ(store().annotations().size(), 1u);
    const ChartAnnotation updated = *store().annotations().front().as<ChartAnnotation>();
    EXPECT_EQ(updated.id, first.id);
    EXPECT_NE(updated.spec, first.spec);
    EXPECT_NE(updated.imageFileName, first.imageFileName);
    EXPECT_EQ(updated.bounds, first.bounds);
    EXPECT_EQ(store().selectedAnnotationID(), first.id);
    store().undoManager().undo();
    EXPECT_EQ(store().annotations().front().as<ChartAnnotation>()->spec, first.spec);
    EXPECT_EQ(store().annotations().front().as<ChartAnnotation>()->imageFileName, first.imageFileName);
    store().undoManager().redo();

    ASSERT_TRUE(editor->saveController().saveInPlaceAfterLoad());
    const auto again = reopen(false);
    ASSERT_EQ(again->store().annotations().size(), 1u);
    const auto* read = again->store().annotations().front().as<ChartAnnotation>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->spec, updated.spec);
}

TEST_F(EditorInsertTest, AChartWithoutSizeIsDrawnAtTheDefaultSize)
{
    ChartAnnotation chart;
    static_cast<AnnotationBase&>(chart) = AnnotationBase::fresh(0, QRectF(50, 60, 0, 0));
    chart.spec = ChartSpec::defaultSpec();
    store().addAnnotations({AnyAnnotation(chart)});
    ChartSpec changed = chart.spec;
    changed.title = QStringLiteral("Quarterly");
    editor->inserts().updateChart(chart.id, changed);
    const auto* updated = store().annotations().front().as<ChartAnnotation>();
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->bounds, QRectF(50, 60, 0, 0));
    const std::optional<QImage> picture = editor->session().imageService->loadImage(updated->imageFileName);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(1440, 960));
}

TEST_F(EditorInsertTest, FailedInsertsLeaveTheDocumentAlone)
{
    const QString notPicture = writeFile(QStringLiteral("fake.png"), "not a picture at all");
    struct Case {
        const char* name;
        std::function<void()> insert;
    };
    const Case cases[] = {
        {"picture panel cancelled",
         [&] {
             editor->inserts().chooseInsertImage = [] { return std::nullopt; };
             editor->inserts().insertImage({0, 0}, 0, true);
         }},
        {"file that is not a picture",
         [&] {
             editor->inserts().chooseInsertImage = [&] { return std::optional<QString>(notPicture); };
             editor->inserts().insertImage({0, 0}, 0, true);
         }},
        {"attachment panel cancelled",
         [&] {
             editor->inserts().chooseAttachmentFile = [] { return std::nullopt; };
             editor->inserts().insertAttachment();
         }},
        {"attachment that cannot be read",
         [&] {
             editor->inserts().chooseAttachmentFile = [&] { return std::optional<QString>(env.root() + QStringLiteral("/gone")); };
             editor->inserts().insertAttachment();
         }},
        {"signature without strokes", [&] { editor->inserts().placeDrawnSignature({}, {}, QString(), QRectF()); }},
        {"blank typed signature", [&] { editor->inserts().placeTypedSignature(QStringLiteral("   "), QString(), QString()); }},
        {"empty signature picture", [&] { editor->inserts().placeImageSignature(QImage()); }},
        {"update of a chart that is not there", [&] { editor->inserts().updateChart(QUuid::createUuid(), ChartSpec()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.insert();
        waitForInserts();
        EXPECT_TRUE(store().annotations().empty());
        EXPECT_FALSE(store().undoManager().canUndo());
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
