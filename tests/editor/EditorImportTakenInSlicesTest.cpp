// Thousands of other programs' annotations, read off the UI thread, are
// taken in a slice at a time. What arrives between two slices (an edit, a
// save, the window closing) finds the load as a load made in one go leaves
// it: the same models, the same annotations left on and taken off the
// pages, the same file written; a window closed meanwhile leaves nothing
// behind.
#include "editor/EditorDetachedImport.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorViewController.h"
#include "pages/PageManagerViewController.h"
#include "model/AnnotationStore.h"
#include "model/AnyAnnotation.h"
#include "model/ImageStorageService.h"
#include "model/PendingPictures.h"
#include "platform/core/Dispatch.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PageView.h"

#include "editor/SessionPieces.h"
#include "support/EventWait.h"
#include "support/ExternalTools.h"
#include "support/FirstPagesInRounds.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

using namespace davu;

namespace {

const QString notesFixtures = QStringLiteral(DAVU_SOURCE_DIR "/tests/editor/foreign/");

// `rounds` times page 1 of the notes on a turned page and of the notes
// without drawings of their own, each round from copies of its own.
QString notesInRounds(const QString& folder, int rounds)
{
    return test::firstPagesInRounds(folder, notesFixtures,
                                    {QStringLiteral("foreign-notes-turned-90"), QStringLiteral("foreign-without-appearances")},
                                    rounds);
}

// Each page's annotations by type.
using ListedTypes = std::map<int, std::map<QString, int>>;
ListedTypes listedByType(const PdfDocument& document)
{
    ListedTypes out;
    for (int i = 0; i < document.pageCount(); ++i)
        for (const PdfAnnotation& a : document.page(i).annotations())
            ++out[i][a.type()];
    return out;
}

// What a load leaves, as two loads of one file must agree on it (the
// models' ids are each load's own).
struct Settled {
    std::map<std::pair<int, qint64>, int> models; // by kind and page
    ListedTypes left;                                   // on the pages
    QSet<QString> taken, stayed;
    qsizetype blended = 0, hidden = 0, clipped = 0, drawnByReaders = 0, originals = 0;

    bool operator==(const Settled&) const = default;
};

Settled settledLoad(const EditorDocumentSession& session)
{
    Settled s;
    for (const AnyAnnotation& model : session.store->annotations())
        ++s.models[{int(model.value().index()), model.pageIndex()}];
    s.left = listedByType(session.pdfDocument);
    s.taken = session.annotationsTakenFromPages;
    s.stayed = session.annotationsLeftOnPages;
    s.blended = session.blendModes->size();
    s.hidden = session.showing->hidden.size();
    s.clipped = session.showing->clippedToPage.size();
    s.drawnByReaders = session.showing->drawnByReaders.size();
    s.originals = session.originals.size();
    return s;
}

QSet<QString> picturesInFolder(const ImageStorageService& images)
{
    const QStringList names = QDir(images.storageDirectory()).entryList({QStringLiteral("*.png")}, QDir::Files);
    return QSet<QString>(names.begin(), names.end());
}

AnyAnnotation aUsersSquare()
{
    ShapeAnnotation square;
    static_cast<AnnotationBase&>(square) = AnnotationBase::fresh(0, QRectF(50, 50, 80, 40));
    square.shapeType = ShapeType::rectangle;
    return AnyAnnotation(square);
}

// Runs `act` on the first turn of the event loop, between two slices of
// the take-in, where `due` holds; then it runs no more.
class BetweenSlices {
public:
    BetweenSlices(std::function<bool()> due, std::function<void()> act)
        : m_due(std::move(due))
        , m_act(std::move(act))
    {
        turn();
    }
    ~BetweenSlices() { *m_alive = false; }
    bool acted() const { return m_acted; }

private:
    void turn()
    {
        if (m_due()) {
            m_acted = true;
            m_act();
            return;
        }
        Dispatch::toMain([this, alive = m_alive] {
            if (*alive)
                turn();
        });
    }
    std::function<bool()> m_due;
    std::function<void()> m_act;
    bool m_acted = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace

namespace {

// The load in one step, in place, and what a save then writes.
void loadInOneStep(const QString& path, Settled& whole, ListedTypes& saved)
{
    test::SessionPieces pieces;
    pieces.session.pdfFileURL = path;
    pieces.session.load(PdfDocument::openFile(path).value());
    whole = settledLoad(pieces.session);
    const SaveResult<QByteArray> written = pieces.session.exportPDFData(true);
    ASSERT_TRUE(written.ok());
    saved = listedByType(PdfDocument::openData(written.value()).value());
}

} // namespace

TEST(EditorImportTakenInSlices, WhatArrivesBetweenSlicesFindsTheLoadAsOneStepLeavesIt)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = notesInRounds(folder.path(), 20);
    ASSERT_FALSE(path.isEmpty());

    // The load in one step, in place, and the file a save then writes.
    Settled whole;
    ListedTypes wholeSaved;
    loadInOneStep(path, whole, wholeSaved);
    ASSERT_GE(whole.originals, 400);
    ASSERT_FALSE(whole.taken.isEmpty());

    enum class When { reading, takingOff };
    enum class What { edit, save, close };
    const struct {
        const char* name;
        When when;
        What what;
    } cases[] = {
        {"an edit while the reads are taken", When::reading, What::edit},
        {"an edit while annotations leave the pages", When::takingOff, What::edit},
        {"a save while the reads are taken", When::reading, What::save},
        {"a save while annotations leave the pages", When::takingOff, What::save},
        {"closing while the reads are taken", When::reading, What::close},
        {"closing while annotations leave the pages", When::takingOff, What::close},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SessionPieces pieces;
        EditorDocumentSession& session = pieces.session;
        // Small slices: many turns of the event loop between them.
        session.takeInStepUnits = 4;
        auto loader = std::make_unique<EditorDocumentLoader>(session, pieces.pageView);
        pieces.pageView.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pieces.pageView));
        loader->setPendingDocument(PdfDocument::openFile(path).value());
        session.pdfFileURL = path;
        loader->loadPendingDocument();

        std::optional<SaveResult<QByteArray>> saved;
        const auto due = [&] {
            if (!session.takingIn() || loader->takeInSlices < 1)
                return false;
            return session.takeInChangedDocument() == (c.when == When::takingOff);
        };
        BetweenSlices between(due, [&] {
            switch (c.what) {
            case What::edit:
                pieces.store().addAnnotations({aUsersSquare()});
                break;
            case What::save:
                // As a save does: the load is finished first.
                loader->completeLoad();
                saved = session.exportPDFData(true);
                break;
            case What::close:
                loader.reset();
                break;
            }
        });
        test::waitFor([&] { return between.acted() || !loader || loader->isLoaded(); });
        ASSERT_TRUE(between.acted());

        if (c.what == What::close) {
            // Nothing was taken in, and the pictures promised are gone.
            EXPECT_TRUE(pieces.store().annotations().empty());
            Dispatch::backgroundPool().waitForDone();
            test::waitFor([&] { return picturesInFolder(*session.imageService).isEmpty(); });
            continue;
        }
        test::waitFor([&] { return loader->isLoaded(); });
        Settled expected = whole;
        if (c.what == What::edit)
            ++expected.models[{int(aUsersSquare().value().index()), 0}];
        const Settled settled = settledLoad(session);
        EXPECT_EQ(settled.models, expected.models);
        EXPECT_EQ(settled.left, expected.left);
        EXPECT_EQ(settled.taken, expected.taken);
        EXPECT_TRUE(settled == expected);
        if (c.what == What::save) {
            ASSERT_TRUE(saved && saved->ok());
            EXPECT_EQ(listedByType(PdfDocument::openData(saved->value()).value()), wholeSaved);
        }
        loader.reset();
    }
}

// The page manager reads the document and its annotations as a whole: one
// opened while annotations leave the pages finds them all taken in.
TEST(EditorImportTakenInSlices, ThePageManagerOpensOnTheWholeLoad)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    test::TempEnvironment env;
    const QString path = notesInRounds(env.root(), 20);
    ASSERT_FALSE(path.isEmpty());
    Settled whole;
    ListedTypes saved;
    loadInOneStep(path, whole, saved);

    auto editor = std::make_unique<EditorViewController>();
    EditorDocumentSession& session = editor->session();
    session.takeInStepUnits = 4;
    editor->loader().setPendingDocument(PdfDocument::openFile(path).value());
    editor->setPdfFileURL(path);
    editor->loader().loadPendingDocument();
    editor->resize(1200, 820);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    BetweenSlices between([&] { return session.takeInChangedDocument(); },
                          [&] { editor->pages().openPageManager(); });
    test::waitFor([&] { return between.acted() || editor->loader().isLoaded(); });
    ASSERT_TRUE(between.acted());
    EXPECT_TRUE(editor->loader().isLoaded());
    EXPECT_FALSE(session.takingIn());
    EXPECT_TRUE(settledLoad(session) == whole);
    PageManagerViewController* sheet = editor->pages().pageManager();
    ASSERT_NE(sheet, nullptr);
    sheet->quiet = true;
    sheet->reject();
    editor.reset();
}

// The read of a copy takes the fingerprints of what each model was read
// from, which the take-in then trusts instead of taking them from the
// document: they are the document's own, whether the copy was read in
// parts, its pages turned, or its strings protected.
TEST(EditorImportTakenInSlices, TheReadTakesTheDocumentsOwnFingerprints)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString protectedPath = folder.filePath(QStringLiteral("rich-co-protected.pdf"));
    const QStringList encrypt{QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"),
                              QStringLiteral("256"), QStringLiteral("--"),
                              notesFixtures + QStringLiteral("rich-co.pdf"), protectedPath};
    ASSERT_EQ(test::runTool(QStringLiteral("qpdf"), encrypt).exitCode, 0);
    const struct {
        const char* name;
        QString path;
        QString password;
    } cases[] = {
        {"notes on turned pages, read in parts", notesInRounds(folder.path(), 40), {}},
        {"a protected file", protectedPath, QStringLiteral("user")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.isEmpty());
        PdfResult<PdfDocument> opened = PdfDocument::openFile(c.path);
        ASSERT_TRUE(opened.ok());
        PdfDocument& document = opened.value();
        if (!c.password.isEmpty())
            ASSERT_TRUE(document.unlock(c.password));
        ImageStorageService images;
        const std::optional<std::vector<EditorDetachedImport::Read>> reads =
            EditorDetachedImport::readCopy(document, &images);
        ASSERT_TRUE(reads.has_value());
        ASSERT_GE(reads->size(), size_t(4));
        std::map<int, QHash<int, PdfAnnotation>> listed;
        for (const EditorDetachedImport::Read& read : *reads) {
            if (!listed.count(read.page))
                for (const PdfAnnotation& a : document.page(read.page).annotations())
                    listed[read.page].insert(PdfObject::annotationDictionary(a).objectNumber(), a);
            const QHash<int, PdfAnnotation>& on = listed[read.page];
            ASSERT_EQ(read.fingerprints.size(), read.folded.size() + 1);
            ASSERT_TRUE(on.contains(read.source));
            EXPECT_EQ(read.fingerprints.at(0), EditorDocumentSession::rewriteFingerprint(on.value(read.source)));
            for (qsizetype k = 0; k < read.folded.size(); ++k) {
                ASSERT_TRUE(on.contains(read.folded.at(k)));
                EXPECT_EQ(read.fingerprints.at(k + 1),
                          EditorDocumentSession::rewriteFingerprint(on.value(read.folded.at(k))));
            }
        }
        EditorDetachedImport::discard(*reads, images);
    }
}
