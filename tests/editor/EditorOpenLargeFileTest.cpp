// Opening a large file in an editor: page 1 and the first thumbnails are on
// screen before the file's digest is read, and the annotations, found by a digest of the whole file,
// follow without changing which stored sidecar that digest names.
#include "editor/EditorViewController.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorDocumentLoader.h"
#include "model/AnnotationStorageService.h"
#include "model/ShapeAnnotation.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"
#include "pages/NavigatorPagesTab.h"
#include "pages/EditorNavigatorViewController.h"
#include "platform/ui/PageView.h"

#include "support/LargePdf.h"
#include "support/TempEnvironment.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

using namespace davu;

namespace {

QString sha256OfFile(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

ShapeAnnotation square()
{
    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(0, QRectF(72, 72, 100, 100));
    shape.startPoint = QPointF(72, 72);
    shape.endPoint = QPointF(172, 172);
    shape.lineWidth = 2;
    shape.color = QStringLiteral("#FF0000");
    return shape;
}

} // namespace

TEST(EditorOpenLargeFile, PageOneAndThumbnailsShowBeforeTheDigestAndTheSidecarFollows)
{
    test::TempEnvironment env;
    const QString path = env.root() + QStringLiteral("/large.pdf");
    ASSERT_TRUE(test::writeLargePdf(path, 200LL * 1024 * 1024));

    // Stored sidecars are named by the SHA-256 of the file's bytes; one is
    // waiting under that name, computed here independently.
    AnnotationStorageService storage;
    ASSERT_FALSE(storage.saveSidecar({square()}, std::nullopt, sha256OfFile(path), QStringLiteral("large.pdf")));

    EditorViewController editor;
    // The digest is held back until the test lets it go: whatever shows
    // before then did not wait for it.
    auto gate = std::make_shared<QSemaphore>();
    std::atomic_bool digestStarted{false};
    editor.loader().factsReader = [gate, &digestStarted](const AnnotationStorageService& s, const QString& file) {
        digestStarted = true;
        gate->tryAcquire(1, 60000);
        return EditorDocumentSession::readFileFacts(s, file);
    };
    editor.resize(1000, 700);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    bool pageOneShown = false;
    QObject::connect(editor.pageView(), &PageView::documentShown, &editor, [&] { pageOneShown = true; });

    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    editor.loader().setPendingDocument(opened.value());
    editor.setPdfFileURL(path);
    editor.loader().loadPendingDocument();
    const bool thumbnailShown =
        QTest::qWaitFor([&] { return pageOneShown && editor.pages().navigator()->pages()->hasThumbnail(0); }, 20000);
    // The digest was asked for at the load, not after page 1.
    EXPECT_TRUE(digestStarted);
    EXPECT_FALSE(editor.loader().isLoaded());
    EXPECT_TRUE(editor.store().annotations().empty());
    gate->release();
    ASSERT_TRUE(thumbnailShown);

    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.loader().isLoaded(); }, 30000));
    EXPECT_EQ(editor.loader().lastLoad().source, AnnotationSource::sidecar);
    ASSERT_EQ(editor.store().annotations().size(), 1u);
    EXPECT_TRUE(editor.store().annotations()[0].is<ShapeAnnotation>());
}

// A save asked for before the annotations arrived waits for them, so it
// writes them rather than a document without them.
TEST(EditorOpenLargeFile, ASaveBeforeTheAnnotationsArriveIncludesThem)
{
    test::TempEnvironment env;
    const QString path = env.root() + QStringLiteral("/doc.pdf");
    ASSERT_TRUE(test::writeLargePdf(path, 1024));
    AnnotationStorageService storage;
    ASSERT_FALSE(storage.saveAnnotations({square()}, std::nullopt, path));
    EXPECT_EQ(EditorDocumentSession::readFileFacts(storage, path).key, storage.documentKey(path));

    auto editor = std::make_unique<EditorViewController>();
    editor->loader().setPendingDocument(PdfDocument::openFile(path).value());
    editor->setPdfFileURL(path);
    editor->loader().loadPendingDocument();
    ASSERT_FALSE(editor->loader().isLoaded());
    ShapeAnnotation added = square();
    added.pageIndex = 1;
    editor->store().addAnnotation(added); // drawn while the annotations were on their way
    ASSERT_TRUE(editor->saveController().saveInPlaceAfterLoad());
    EXPECT_TRUE(editor->loader().isLoaded());
    EXPECT_EQ(editor->store().annotations().size(), 2u);

    auto reopened = PdfDocument::openFile(path);
    ASSERT_TRUE(reopened.ok());
    EXPECT_EQ(reopened.value().page(0).annotations().size(), 1);
    EXPECT_EQ(reopened.value().page(1).annotations().size(), 1);
}
