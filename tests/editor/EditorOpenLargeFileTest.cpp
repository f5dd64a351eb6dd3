// Opening a large file: page 1 and the first thumbnails are on screen
// before the file's digest is read, and the annotations, found by a digest of
// the whole file, follow without changing which stored sidecar that digest
// names. The loader, the navigator and the save controller on one editor's
// pieces, tied as the window ties them.
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorViewController.h"
#include "editor/EditorWindowController.h"
#include "model/AnnotationStorageService.h"
#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"
#include "pages/EditorNavigatorViewController.h"
#include "pages/NavigatorPagesTab.h"
#include "platform/core/Dispatch.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PageView.h"

#include "editor/SavePieces.h"
#include "editor/SessionPieces.h"
#include "support/LargePdf.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>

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
    test::SessionPieces pieces;
    const QString path = pieces.env.root() + QStringLiteral("/large.pdf");
    ASSERT_TRUE(test::writeLargePdf(path, 200LL * 1024 * 1024));

    // Stored sidecars are named by the SHA-256 of the file's bytes; one is
    // waiting under that name, computed here independently.
    AnnotationStorageService storage;
    ASSERT_FALSE(storage.saveSidecar({square()}, std::nullopt, sha256OfFile(path), QStringLiteral("large.pdf")));

    // The navigator in stand-in panels, reading the document again whenever
    // the loader says it was replaced, as the window ties them.
    QWidget host;
    EditorSidePanels panels(new QWidget);
    EditorPagesController pages(pieces.session, &pieces.pageView, &panels, &host);
    pages.buildNavigator();
    QObject::connect(&pieces.loader, &EditorDocumentLoader::documentReplaced, pages.navigator(),
                     &EditorNavigatorViewController::reloadDocument);

    // The digest is held back until the test lets it go: whatever shows
    // before then did not wait for it.
    auto gate = std::make_shared<QSemaphore>();
    // Let go on every way out of the test too: a job still held would keep
    // the pool that the process waits for as it ends.
    const auto letGo = qScopeGuard([gate] { gate->release(); });
    // As where the process has one processor, and Qt gives each pool one
    // thread: what shows must not queue behind the held digest there.
    const int backgroundThreads = Dispatch::backgroundPool().maxThreadCount();
    const int renderThreads = Dispatch::renderPool().maxThreadCount();
    Dispatch::backgroundPool().setMaxThreadCount(1);
    Dispatch::renderPool().setMaxThreadCount(1);
    const auto restoreThreads = qScopeGuard([=] {
        Dispatch::backgroundPool().setMaxThreadCount(backgroundThreads);
        Dispatch::renderPool().setMaxThreadCount(renderThreads);
    });
    std::atomic_bool digestStarted{false};
    pieces.loader.factsReader = [gate, &digestStarted](const AnnotationStorageService& s, const QString& file) {
        digestStarted = true;
        gate->acquire();
        return EditorDocumentSession::readFileFacts(s, file);
    };
    pieces.pageView.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pieces.pageView));
    bool pageOneShown = false;
    QObject::connect(&pieces.pageView, &PageView::documentShown, [&] { pageOneShown = true; });

    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    pieces.loader.setPendingDocument(opened.value());
    pieces.session.pdfFileURL = path;
    pieces.loader.loadPendingDocument();
    // The digest is asked for at the load, not after page 1: no event is
    // handled until it has started, so page 1 cannot have shown yet.
    while (!digestStarted)
        QThread::msleep(1);
    test::waitFor([&] { return pageOneShown && pages.navigator()->pages()->hasThumbnail(0); });
    EXPECT_FALSE(pieces.loader.isLoaded());
    EXPECT_TRUE(pieces.store().annotations().empty());
    gate->release();

    test::waitFor([&] { return pieces.loader.isLoaded(); });
    EXPECT_EQ(pieces.loader.lastLoad().source, AnnotationSource::sidecar);
    ASSERT_EQ(pieces.store().annotations().size(), 1u);
    EXPECT_TRUE(pieces.store().annotations()[0].is<ShapeAnnotation>());
}

// The window is laid out at its size before its document loads, though not
// shown yet: page 1 is drawn at the scale it shows at, not first for a
// width the window never has and then again.
TEST(EditorOpenLargeFile, TheWindowDrawsPageOneAtTheScaleItShowsAt)
{
    test::TempEnvironment env;
    const QString path = env.root() + QStringLiteral("/doc.pdf");
    ASSERT_TRUE(test::writeLargePdf(path, 1024));
    QPointer<EditorWindowController> window =
        new EditorWindowController(path, {PdfDocument::openFile(path).value(), std::nullopt}, std::nullopt);
    PageView* view = window->editor()->pageView();
    const double asLoaded = view->scaleFactor();
    bool pageOneShown = false;
    QObject::connect(view, &PageView::documentShown, [&] { pageOneShown = true; });
    window->show();
    test::waitFor([&] { return pageOneShown; });
    EXPECT_DOUBLE_EQ(view->scaleFactor(), asLoaded);
    EXPECT_EQ(view->visiblePages().front(), 0);

    test::waitFor([&] { return window->editor()->loader().isLoaded(); });
    window->close();
    test::waitFor([&] { return window.isNull(); });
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

    test::SavePieces pieces;
    pieces.loader.setPendingDocument(PdfDocument::openFile(path).value());
    pieces.session.pdfFileURL = path;
    pieces.loader.loadPendingDocument();
    ASSERT_FALSE(pieces.loader.isLoaded());
    ShapeAnnotation added = square();
    added.pageIndex = 1;
    pieces.store().addAnnotation(added); // drawn while the annotations were on their way
    ASSERT_TRUE(pieces.save.saveInPlaceAfterLoad());
    EXPECT_TRUE(pieces.loader.isLoaded());
    EXPECT_EQ(pieces.store().annotations().size(), 2u);

    auto reopened = PdfDocument::openFile(path);
    ASSERT_TRUE(reopened.ok());
    EXPECT_EQ(reopened.value().page(0).annotations().size(), 1);
    EXPECT_EQ(reopened.value().page(1).annotations().size(), 1);
}
