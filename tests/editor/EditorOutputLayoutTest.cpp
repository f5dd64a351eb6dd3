// Everything the editor writes of a document is laid out as the document's
// file: in object streams when the file kept them (protected files too,
// under their own protection), with a classic table when it did not. That
// holds for the save, the save after an in-page edit, Save a Copy, both
// flattened exports, the save that burns redactions in, the page manager's
// Done and save, and its export. Each file passes qpdf's check, a packed one is within
// 1.1x of qpdf's own packing of it, and a save writes the document once.
// The metadata of a protected file that keeps it in clear stays readable XML
// in each.
#include "doctools/SecurityEngines.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorPageEditController.h"
#include "editor/EditorShareExportController.h"
#include "model/InkAnnotation.h"
#include "model/RedactAnnotation.h"
#include "pageedit/InPageEditRunner.h"
#include "pages/PageExport.h"
#include "pages/PageManagerModel.h"
#include "pages/PageManagerViewController.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfWriteTally.h"

#include "support/ClearMetadataFixtures.h"
#include "support/ExternalTools.h"
#include "support/RichPdf.h"
#include "support/TempEnvironment.h"

#include "SavePieces.h"
#include "support/EventWait.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// Puts a source PDF into one of six layouts, has the editor's own pieces make one of eight outputs
// from it, and lets qpdf judge the result. Two parameterised suites share one fixture: open() must
// run first, as it builds the file, sets the password and answers the prompts, and make() then
// drives one output and hands back its path. Prompt callbacks leave their paths in fixture members
// that make() reads. The first suite compares layout, protection and size with the source; the
// second compares the XMP packet before and after.
enum class SourceLayout { classic, packed, protectedR4, protectedR6, clearMetadataR4, clearMetadataR6 };

// Text for the failure trace. The switch has no default, so a compiler can warn when a new layout
// lacks a name; the empty string is reached only by a value outside the enumerators.
const char* layoutName(SourceLayout layout)
{
    switch (layout) {
    case SourceLayout::classic:
        return "classic";
    case SourceLayout::packed:
        return "in object streams";
    case SourceLayout::protectedR4:
        return "in object streams, AES-128";
    case SourceLayout::protectedR6:
        return "in object streams, AES-256";
    case SourceLayout::clearMetadataR4:
        // Entry 0 is paired with R4 and entry 1 with R6, the same pairing open() uses to choose
        // the fixture file. Reordering that table would mislabel the runs and swap their files.
        return test::clearMetadataFixtures[0].name;
    case SourceLayout::clearMetadataR6:
        return test::clearMetadataFixtures[1].name;
    }
    return "";
}

// Each value needs a case in make() and a row in editorOutputs. The suites walk the table, so a
// value without a row is never run.
enum class EditorOutput {
    save,
    saveAfterTextEdit,
    saveCopy,
    exportFlattened,
    flattenedCopy,
    redaction,
    pageManagerDone,
    pageManagerExport
};

// The second test parameter is an index into this table: 5, for example, picks the redaction save.
// Both suites take their range from its size, so a new row is run against every layout without
// further changes.
const std::pair<EditorOutput, const char*> editorOutputs[] = {
    {EditorOutput::save, "save"},
    {EditorOutput::saveAfterTextEdit, "save after an in-page edit"},
    {EditorOutput::saveCopy, "Save a Copy"},
    {EditorOutput::exportFlattened, "Export Flattened"},
    {EditorOutput::flattenedCopy, "a flattened copy from the library"},
    {EditorOutput::redaction, "save with redactions burnt in"},
    {EditorOutput::pageManagerDone, "page manager Done and save"},
    {EditorOutput::pageManagerExport, "page manager export"},
};

// The document's pieces with the controllers that make its outputs, tied as
// the window ties them.
struct LayoutPieces : test::SavePieces {
    // Both controllers point into session and pageView of the base class, which is constructed
    // before these members and destroyed after them.
    EditorPageEditController pageEdits{session, &pageView};
    EditorShareExportController shareExport{session, &pageView};

    LayoutPieces()
    {
        // Connected in the constructor, so the signal from the very first open() already reaches
        // the page edits.
        QObject::connect(&loader, &EditorDocumentLoader::documentAdopted, &pageEdits,
                         &EditorPageEditController::rememberLoadedFile);
        // Sender and receiver live in one thread, so this is a direct call: completeLoad has run
        // by the time the controller's emit returns. The same holds for the share controller
        // below.
        QObject::connect(&pageEdits, &EditorPageEditController::pendingLoadFinishRequested, &loader,
                         &EditorDocumentLoader::completeLoad);
        QObject::connect(&shareExport, &EditorShareExportController::pendingWorkFinishRequested, &loader,
                         &EditorDocumentLoader::completeLoad);
        // The flag is set before documentEdited runs, so the share controller already finds the
        // session marked as edited. The text-edit case in make() checks this flag.
        QObject::connect(&pageEdits, &EditorPageEditController::edited, &shareExport, [this] {
            session.hasEdits = true;
            shareExport.documentEdited();
        });
        pageView.show(); // the panels open only over a window on screen
    }
};

AnyAnnotation penStroke()
{
    InkAnnotation ink;
    // Assigns only the base part (page 0 and the bounds) and leaves the ink's own fields alone.
    // The bounds run from (40, 40) to (160, 100), so the three stroke points below lie within
    // them.
    static_cast<AnnotationBase&>(ink) = AnnotationBase::fresh(0, QRectF(40, 40, 120, 60));
    ink.color = QStringLiteral("#C02020");
    ink.strokes.push_back({QPointF(40, 50), QPointF(100, 90), QPointF(160, 60)});
    return ink;
}

class EditorOutputLayoutTest : public ::testing::TestWithParam<std::tuple<SourceLayout, int>> {
protected:
    // Declared before the editor, so it is destroyed after it and the editor never outlives its
    // folders.
    test::TempEnvironment env;
    std::unique_ptr<LayoutPieces> editor;
    QString documentPath;
    QString password;
    QString chosen; // where the last panel put a file
    QRectF words{30, 140, 160, 50}; // words on the first page, in PDF space
    // Paths passed to the reveal prompt. A first entry is how make() learns that the flattened
    // export has finished.
    QStringList revealed;

    void SetUp() override { DAVU_REQUIRE_TOOLS("qpdf"); }

    void open(SourceLayout layout)
    {
        const QString plain = env.root() + QStringLiteral("/plain.pdf");
        QFile plainFile(plain);
        ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
        plainFile.write(test::richPdf());
        // Closed before anything else reads it, so that no bytes are still sitting in the buffer
        // when qpdf or the copy opens the file.
        plainFile.close();
        QDir().mkpath(env.documents() + QStringLiteral("/work"));
        documentPath = env.documents() + QStringLiteral("/work/Rich.pdf");
        // The encryption options must end with their own "--" before the file names. For
        // protectedR4 the call becomes: qpdf --object-streams=generate --encrypt user owner 128
        // --use-aes=y -- plain.pdf Rich.pdf. At 128 bits AES has to be asked for; at 256 bits it
        // is the only cipher.
        QStringList args{QStringLiteral("--object-streams=generate")};
        if (layout == SourceLayout::protectedR4)
            args << QStringLiteral("--encrypt") << QStringLiteral("user") << QStringLiteral("owner")
                 << QStringLiteral("128") << QStringLiteral("--use-aes=y") << QStringLiteral("--");
        if (layout == SourceLayout::protectedR6)
            args << QStringLiteral("--encrypt") << QStringLiteral("user") << QStringLiteral("owner")
                 << QStringLiteral("256") << QStringLiteral("--");
        const bool clearMetadata = layout == SourceLayout::clearMetadataR4 || layout == SourceLayout::clearMetadataR6;
        if (clearMetadata) {
            const test::ClearMetadataFixture& fixture =
                test::clearMetadataFixtures[layout == SourceLayout::clearMetadataR4 ? 0 : 1];
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(DAVU_SOURCE_DIR "/tests/support/protected/") + fixture.file, documentPath));
            // The copy takes over the permissions of the source tree's file, which may be
            // read-only, while several outputs save in place over it.
            QFile(documentPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            words = QRectF(60, 730, 280, 35); // "Rich page one ALPHAWORD"
        } else if (layout == SourceLayout::classic) {
            ASSERT_TRUE(QFile::copy(plain, documentPath));
        } else {
            ASSERT_EQ(test::runProgram(QStringLiteral("qpdf"), args << plain << documentPath), 0);
        }
        // Also tells the tests what to expect: an empty password means the output must carry no
        // /Encrypt.
        password =
            layout == SourceLayout::classic || layout == SourceLayout::packed ? QString() : QStringLiteral("user");
        editor = std::make_unique<LayoutPieces>();
        const QString typed = password;
        // Has to be in place before open(), which needs it for a protected file. The password is
        // captured by value and returned only if unlock accepts it.
        editor->session.requestPassword = [typed](const std::function<bool(const QString&)>& unlock) {
            return unlock(typed) ? std::optional(typed) : std::nullopt;
        };
        editor->open(documentPath);
        ASSERT_TRUE(editor->loader.isLoaded());
        EditorExportPrompts& prompts = editor->shareExport.exportPrompts;
        // Renames the proposal within its folder, Rich.pdf becoming "Out Rich.pdf", so a copy
        // cannot land on the document itself.
        prompts.chooseSavePath = [this](const QString&, const QString& proposed) -> std::optional<QString> {
            chosen = QFileInfo(proposed).absolutePath() + QStringLiteral("/Out ") + QFileInfo(proposed).fileName();
            return chosen;
        };
        prompts.showAlert = [](const EditorAlert&) { return -1; };
        prompts.revealInFolder = [this](const QString& path) { revealed << path; };
        editor->prompts.redactionChoice = [] { return EditorSavePrompts::RedactionChoice::apply; };
    }

    // Makes the output; its path, and how many documents the writer wrote.
    QString make(EditorOutput output, qint64* written)
    {
        // The tally is a running count, so make() reports a difference: 3 before and 4 after gives
        // 1.
        const PdfWriteTally before = pdfWriteTally();
        QString path;
        switch (output) {
        case EditorOutput::save:
            editor->store().addAnnotation(penStroke());
            EXPECT_TRUE(editor->save.saveInPlace().ok());
            path = documentPath;
            break;
        case EditorOutput::saveAfterTextEdit:
            editor->pageEdits.eraseText(0, words);
            // The erase runs in the background. Wait for the job, then for the pending count to
            // reach zero, then deliver queued events; saving earlier could write the document
            // without the edit.
            editor->pageEdits.runner().waitForDone();
            test::waitFor([&] { return editor->pageEdits.runner().pendingCount() == 0; });
            QCoreApplication::processEvents();
            EXPECT_TRUE(editor->session.hasEdits);
            EXPECT_TRUE(editor->save.saveInPlace().ok());
            path = documentPath;
            break;
        case EditorOutput::saveCopy:
            editor->store().addAnnotation(penStroke());
            editor->shareExport.saveCopy();
            path = chosen;
            break;
        case EditorOutput::exportFlattened:
            editor->store().addAnnotation(penStroke());
            editor->shareExport.exportFlattened();
            // The export ends after the call returns. If nothing is ever revealed, value(0) yields
            // an empty path, which the test rejects.
            test::waitFor([&] { return !revealed.isEmpty(); });
            path = revealed.value(0);
            break;
        case EditorOutput::flattenedCopy: {
            // Calls the library function without the share controller, so no prompt is involved
            // and the test writes the result itself.
            const ToolResult<FlattenedExport::Output> made =
                exportFlattenedCopy(editor->session.pdfDocument, QStringLiteral("Rich"));
            path = env.root() + QStringLiteral("/flattened-copy.pdf");
            EXPECT_TRUE(made.ok() && FlattenedExport::write(made.value(), path).ok());
            break;
        }
        case EditorOutput::redaction: {
            RedactAnnotation mark;
            static_cast<AnnotationBase&>(mark) = AnnotationBase::fresh(0, words);
            editor->store().addAnnotation(mark);
            EXPECT_TRUE(editor->save.saveInPlace().ok());
            path = documentPath;
            break;
        }
        case EditorOutput::pageManagerDone: {
            // Locals go in reverse order, so the host outlives the panels and the pages controller
            // that point to it.
            QWidget host;
            EditorSidePanels panels(new QWidget);
            EditorPagesController pages(editor->session, &editor->pageView, &panels, &host);
            pages.openPageManager();
            PageManagerViewController* sheet = pages.pageManager();
            // ASSERT macros cannot be used in a function that returns a value, hence the check by
            // hand. Breaking out leaves the path empty, which stops the test.
            EXPECT_NE(sheet, nullptr);
            if (!sheet)
                break;
            sheet->quiet = true;
            // Sends the first page past the last, so that Done has a real rearrangement to apply.
            sheet->model().moveItems({0}, int(sheet->model().items().size()));
            sheet->applyAndClose();
            EXPECT_TRUE(editor->save.saveInPlaceAfterLoad().ok());
            path = documentPath;
            break;
        }
        case EditorOutput::pageManagerExport: {
            PageManagerModel model(editor->session.pdfDocument, {});
            path = env.root() + QStringLiteral("/pages.pdf");
            EXPECT_TRUE(PageExport::writeExportPDF(model.source(), model.items(), nullptr,
                                                   PdfOutputProtection::like(editor->session.pdfDocument), password,
                                                   path));
            break;
        }
        }
        *written = pdfWriteTally().documents - before.documents;
        return path;
    }
};

} // namespace

TEST_P(EditorOutputLayoutTest, OutputIsLaidOutAsTheDocumentsFile)
{
    const auto [layout, index] = GetParam();
    const auto [output, name] = editorOutputs[index];
    SCOPED_TRACE(std::string(name) + " of a file " + layoutName(layout));
    open(layout);
    qint64 written = 0;
    const QString path = make(output, &written);
    ASSERT_FALSE(path.isEmpty());
    // The plain save alone is held to a count; the other outputs are free to write more than once.
    if (output == EditorOutput::save)
        EXPECT_EQ(written, 1) << "the save wrote the document once";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    const bool packed = layout != SourceLayout::classic;
    // Stream dictionaries and the encryption entry stay readable in a compressed or encrypted
    // file, so a search of the raw bytes works for every layout. It relies on the writer's
    // spelling without a space.
    EXPECT_EQ(bytes.contains("/Type/ObjStm"), packed);
    EXPECT_EQ(bytes.contains("/Encrypt"), !password.isEmpty());
    QStringList check{QStringLiteral("--check")};
    if (!password.isEmpty())
        check << QStringLiteral("--password=") + password;
    QByteArray checked;
    EXPECT_EQ(test::runProgram(QStringLiteral("qpdf"), check << path, &checked), 0) << checked.constData();
    EXPECT_FALSE(checked.contains("WARNING")) << checked.constData();
    if (packed) {
        // qpdf repacks this very output and keeps its encryption, so like is compared with like.
        // If its file has 100,000 bytes, ours may have up to 110,000.
        const QString theirs = env.root() + QStringLiteral("/qpdf.pdf");
        QStringList pack{QStringLiteral("--object-streams=generate")};
        if (!password.isEmpty())
            pack << QStringLiteral("--password=") + password;
        ASSERT_EQ(test::runProgram(QStringLiteral("qpdf"), pack << path << theirs), 0);
        EXPECT_LE(double(bytes.size()), 1.1 * double(QFileInfo(theirs).size()))
            << bytes.size() << " against qpdf's " << QFileInfo(theirs).size();
    }
}

// Four layouts by eight outputs make 32 runs; the clear-metadata layouts belong to the suite
// below.
INSTANTIATE_TEST_SUITE_P(EveryOutput, EditorOutputLayoutTest,
                         ::testing::Combine(::testing::Values(SourceLayout::classic, SourceLayout::packed,
                                                              SourceLayout::protectedR4, SourceLayout::protectedR6),
                                            ::testing::Range(0, int(std::size(editorOutputs)))));

// The fixtures' 1,162-byte XMP packet (dc:title "Rich Title"), which their
// protection keeps in clear, as qpdf reads it in everything the editor
// writes of them, byte for byte.
using EditorClearMetadataTest = EditorOutputLayoutTest;

TEST_P(EditorClearMetadataTest, XmpStaysReadableInEveryOutput)
{
    const auto [layout, index] = GetParam();
    const auto [output, name] = editorOutputs[index];
    SCOPED_TRACE(std::string(name) + " of a file " + layoutName(layout));
    open(layout);
    // Read before make(), because the in-place saves overwrite this file.
    const std::optional<QByteArray> stored = test::xmpAsQpdfReads(documentPath, password);
    // Without this check, two failed reads would compare equal at the end and the test would pass
    // on nothing.
    ASSERT_TRUE(stored && stored->size() == 1162);
    qint64 written = 0;
    const QString path = make(output, &written);
    ASSERT_FALSE(path.isEmpty());
    QByteArray checked;
    EXPECT_EQ(test::runProgram(QStringLiteral("qpdf"),
                               {QStringLiteral("--check"), QStringLiteral("--password=") + password, path}, &checked),
              0)
        << checked.constData();
    EXPECT_EQ(test::xmpAsQpdfReads(path, password), stored);
}

INSTANTIATE_TEST_SUITE_P(EveryOutput, EditorClearMetadataTest,
                         ::testing::Combine(::testing::Values(SourceLayout::clearMetadataR4,
                                                              SourceLayout::clearMetadataR6),
                                            ::testing::Range(0, int(std::size(editorOutputs)))));
