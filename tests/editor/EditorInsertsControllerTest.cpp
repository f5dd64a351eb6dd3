// The inserts controller on its own pieces: every kind lands in its frame
// on the current page as one undo step, is written into the saved PDF and
// comes back when the file is opened again; a chart is updated in place;
// failures leave the document alone.
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorDocumentSession.h"
#include "editor/EditorInsertsController.h"
#include "editor/EditorSaveController.h"
#include "charts/ChartBuilderSheetController.h"
#include "charts/ChartGallerySheetController.h"
#include "model/AnnotationStore.h"
#include "model/ChartAnnotation.h"
#include "model/CommentAuthor.h"
#include "model/FileAttachAnnotation.h"
#include "model/FreeTextAnnotation.h"
#include "model/ImageAnnotation.h"
#include "model/ImageStorageService.h"
#include "model/SignatureAnnotation.h"
#include "platform/core/Settings.h"
#include "signatures/SignatureCaptureResult.h"
#include "signatures/core/SignatureFonts.h"
#include "strings/Strings.h"

#include "editor/InsertTestFiles.h"
#include "editor/SessionPieces.h"
#include "support/ExternalTools.h"
#include "support/PdfFixtureBuilder.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

using namespace davu;

namespace {

using ToolKind = EditorTool::Kind;

// The file read again by a session of its own, as another window opens it.
struct ReopenedFile {
    EditorDocumentSession session;
    PageView pageView;
    EditorDocumentLoader loader{session, pageView};
};

class EditorInsertsControllerTest : public ::testing::Test, public test::SessionPieces {
protected:
    // The view the sheets show over.
    QWidget host;
    EditorInsertsController inserts{session, toolState, &host, pageView};
    EditorSaveController save{session};
    QString path;
    std::vector<EditorTool> toolsWanted;
    QStringList toasts;

    void SetUp() override
    {
        Settings::shared().setBoolean(QString::fromLatin1(CommentAuthor::askedKey), true);
        QObject::connect(&inserts, &EditorInsertsController::toolWanted, &inserts,
                         [this](const EditorTool& tool) { toolsWanted.push_back(tool); });
        QObject::connect(&inserts, &EditorInsertsController::toastRequested, &inserts,
                         [this](const QString& message) { toasts << message; });
        QObject::connect(&save, &EditorSaveController::completeLoadRequested, &loader,
                         &EditorDocumentLoader::completeLoad);
        path = open(QStringLiteral("inserts.pdf"), test::insertTargetPdf());
    }

    void waitForInserts() const { test::waitForInserts(inserts); }

    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        return test::writeInsertFile(env.root(), name, bytes);
    }

    QString writePicture(const QString& name, QSize size) const
    {
        return test::writeInsertPicture(env.root(), name, size);
    }

    template <typename S>
    S* openSheet()
    {
        return test::openSheetUnder<S>(host);
    }

    // A new chart as the chart tool asks for it: the gallery's first
    // template, then the builder.
    void insertChartThroughGallery()
    {
        test::insertChartThroughGallery(host, [this] { inserts.openChartEditor(std::nullopt); });
    }

    std::unique_ptr<ReopenedFile> reopen(bool withSidecar) const
    {
        if (!withSidecar) {
            const auto& storage = *session.storageService;
            QFile::remove(storage.sidecarPath(storage.documentKey(path)));
        }
        auto again = std::make_unique<ReopenedFile>();
        auto opened = PdfDocument::openFile(path);
        EXPECT_TRUE(opened.ok());
        again->loader.setPendingDocument(std::move(opened).value());
        again->session.pdfFileURL = path;
        again->loader.loadPendingDocument();
        again->loader.completeLoad();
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

TEST_F(EditorInsertsControllerTest, EachKindLandsInItsFrameAsOneStepAndSurvivesSaving)
{
    const QString wide = writePicture(QStringLiteral("wide.png"), {400, 100});
    const QString notes = writeFile(QStringLiteral("notes.txt"), "meeting notes");
    inserts.chooseInsertImage = [&] { return std::optional<QString>(wide); };
    inserts.chooseAttachmentFile = [&] { return std::optional<QString>(notes); };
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
        {"picture as the image tool asks",
         [&] {
             inserts.insertImage({0, 0}, 0, true);
         },
         AnnotationType::image, AnnotationType::image, QRectF(186, 366, 240, 60)},
        {"attachment as the attach tool asks", [&] { inserts.insertAttachment(); }, AnnotationType::fileAttach,
         AnnotationType::fileAttach, QRectF(283, 369, 46, 54)},
        {"stamp", [&] { inserts.insertStampOrSticker(QStringLiteral("approved_label"), false); }, AnnotationType::stamp,
         AnnotationType::image, QRectF(261, 351, 90, 90)},
        // The media box in the page's own unrotated space decides, not the page as shown.
        {"sticker on a page turned a quarter", [&] { inserts.insertStampOrSticker(QStringLiteral("react_wow"), true); },
         AnnotationType::sticker, AnnotationType::image, QRectF(256, 346, 100, 100), true, 2},
        {"drawn signature",
         [&] {
             inserts.placeSignature({SignatureCaptureResult::Draw{{{{10, 20}, {110, 70}}},
                                                                  {{1, 2}},
                                                                  QRectF(10, 20, 100, 50),
                                                                  QStringLiteral("#1F3A93")}});
         },
         AnnotationType::signature, AnnotationType::ink, QRectF(206, 346, 200, 100)},
        {"typed signature",
         [&] {
             inserts.placeSignature({SignatureCaptureResult::Text{
                 QStringLiteral("Ann Lee"), SignatureFonts::all().front().id, QStringLiteral("#000000")}});
         },
         AnnotationType::signature, AnnotationType::image, std::nullopt},
        {"picture signature", [&] { inserts.placeSignature({SignatureCaptureResult::Image{signaturePicture}}); },
         AnnotationType::signature, AnnotationType::image, QRectF(206, 396 - 100.0 / 3, 200, 200.0 / 3)},
        {"date as the date tool asks", [&] { inserts.insertDate(); }, AnnotationType::freeText,
         AnnotationType::freeText, std::nullopt, false},
        {"chart through gallery and builder", [&] { insertChartThroughGallery(); }, AnnotationType::chart,
         AnnotationType::chart, QRectF(306 - 183.6, 396 - 122.4, 367.2, 244.8)},
    };
    std::vector<AnnotationType> fromPdf;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fromPdf.push_back(c.fromPdf);
        pageView.navigator().goToPage(c.page);
        QCoreApplication::processEvents();
        const size_t before = store().annotations().size();
        toolsWanted.clear();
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
        ASSERT_EQ(toolsWanted.size(), 1u);
        EXPECT_EQ(toolsWanted.front().kind, ToolKind::select);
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
    // Each signature placed says so.
    EXPECT_EQ(toasts, QStringList(3, Strings::signaturePlacedToast()));
    const auto* date = all[7].as<FreeTextAnnotation>();
    ASSERT_TRUE(date);
    EXPECT_TRUE(date->text.contains(QString::number(QDate::currentDate().year())));
    EXPECT_GE(date->bounds.width(), 160);
    EXPECT_GE(date->bounds.height(), 30);

    ASSERT_TRUE(save.saveInPlaceAfterLoad());
    EXPECT_EQ(insertTestKinds(*reopen(true)->session.store), insertTestKinds(store())) << "reopened with its sidecar";
    std::sort(fromPdf.begin(), fromPdf.end());
    EXPECT_EQ(insertTestKinds(*reopen(false)->session.store), fromPdf) << "reopened from the PDF alone";
    if (test::hasTool(QStringLiteral("pdfdetach"))) {
        const test::ToolRun listed = test::runTool(QStringLiteral("pdfdetach"), {QStringLiteral("-list"), path});
        EXPECT_EQ(listed.exitCode, 0);
        EXPECT_TRUE(listed.out.contains("notes.txt")) << listed.out.toStdString();
    }
}

TEST_F(EditorInsertsControllerTest, AChartInsertedThenUpdatedStaysOneAnnotation)
{
    pageView.navigator().goToPage(1); // 1000 points wide: the chart is at its largest
    QCoreApplication::processEvents();
    toolsWanted.clear();
    insertChartThroughGallery();
    ASSERT_EQ(store().annotations().size(), 1u);
    const ChartAnnotation first = *store().annotations().front().as<ChartAnnotation>();
    EXPECT_EQ(first.pageIndex, 1);
    EXPECT_NEAR(first.bounds.width(), 520, 1e-6);
    EXPECT_NEAR(first.bounds.height(), 520.0 * 2 / 3, 1e-6);
    EXPECT_EQ(first.bounds.center(), QPointF(500, 350));
    EXPECT_EQ(first.originalSize, first.bounds.size());
    ASSERT_EQ(toolsWanted.size(), 1u);
    EXPECT_EQ(toolsWanted.front().kind, ToolKind::select);
    EXPECT_EQ(store().selectedAnnotationID(), first.id);
    const QString images = ImageStorageService().storageDirectory();
    EXPECT_TRUE(QFile::exists(QDir(images).filePath(first.imageFileName)));
    EXPECT_NE(first.imageFileName, first.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));

    // Finishing the builder without a change writes nothing and records nothing.
    store().undoManager().closeGroup();
    store().undoManager().removeAllActions();
    const int filesBefore = int(QDir(images).entryList(QDir::Files).size());
    auto* unchanged = dynamic_cast<ChartBuilderSheetController*>(inserts.openChartEditor(first));
    ASSERT_NE(unchanged, nullptr);
    EXPECT_EQ(unchanged->mode(), ChartBuilderMode::edit(first.id));
    unchanged->commit();
    EXPECT_FALSE(store().undoManager().canUndo());
    EXPECT_EQ(int(QDir(images).entryList(QDir::Files).size()), filesBefore);

    // A locked chart still opens in the builder and takes the change, keeping its frame.
    ASSERT_TRUE(store().setLocked({first.id}, true));
    auto* builder = dynamic_cast<ChartBuilderSheetController*>(inserts.openChartEditor(first));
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

    ASSERT_TRUE(save.saveInPlaceAfterLoad());
    const auto again = reopen(false);
    ASSERT_EQ(again->session.store->annotations().size(), 1u);
    const auto* read = again->session.store->annotations().front().as<ChartAnnotation>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->spec, updated.spec);
}

TEST_F(EditorInsertsControllerTest, AChartWithoutSizeIsDrawnAtTheDefaultSize)
{
    ChartAnnotation chart;
    static_cast<AnnotationBase&>(chart) = AnnotationBase::fresh(0, QRectF(50, 60, 0, 0));
    chart.spec = ChartSpec::defaultSpec();
    store().addAnnotations({AnyAnnotation(chart)});
    ChartSpec changed = chart.spec;
    changed.title = QStringLiteral("Quarterly");
    inserts.updateChart(chart.id, changed);
    const auto* updated = store().annotations().front().as<ChartAnnotation>();
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->bounds, QRectF(50, 60, 0, 0));
    const std::optional<QImage> picture = session.imageService->loadImage(updated->imageFileName);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(1440, 960));
}

TEST_F(EditorInsertsControllerTest, FailedInsertsLeaveTheDocumentAlone)
{
    const QString notPicture = writeFile(QStringLiteral("fake.png"), "not a picture at all");
    struct Case {
        const char* name;
        std::function<void()> insert;
    };
    const Case cases[] = {
        {"picture panel cancelled",
         [&] {
             inserts.chooseInsertImage = [] { return std::nullopt; };
             inserts.insertImage({0, 0}, 0, true);
         }},
        {"file that is not a picture",
         [&] {
             inserts.chooseInsertImage = [&] { return std::optional<QString>(notPicture); };
             inserts.insertImage({0, 0}, 0, true);
         }},
        {"attachment panel cancelled",
         [&] {
             inserts.chooseAttachmentFile = [] { return std::nullopt; };
             inserts.insertAttachment();
         }},
        {"attachment that cannot be read",
         [&] {
             inserts.chooseAttachmentFile = [&] {
                 return std::optional<QString>(env.root() + QStringLiteral("/gone"));
             };
             inserts.insertAttachment();
         }},
        {"signature without strokes", [&] { inserts.placeDrawnSignature({}, {}, QString(), QRectF()); }},
        {"blank typed signature", [&] { inserts.placeTypedSignature(QStringLiteral("   "), QString(), QString()); }},
        {"empty signature picture", [&] { inserts.placeImageSignature(QImage()); }},
        {"update of a chart that is not there", [&] { inserts.updateChart(QUuid::createUuid(), ChartSpec()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.insert();
        waitForInserts();
        EXPECT_TRUE(store().annotations().empty());
        EXPECT_FALSE(store().undoManager().canUndo());
    }
}
