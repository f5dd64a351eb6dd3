// The page manager's Done and Save on a damaged file: the file's own page
// tree changes where it stands and is appended to the file's bytes, so that
// every page the user did not touch reads as before for Poppler, MuPDF and
// pdf.js, no page reads another's, and the readers count the pages the
// user left; where the tree cannot take the change, Done says why and the
// file stays as it was.
#include "editor/EditorPagesController.h"
#include "editor/EditorSidePanels.h"
#include "model/AnnotationStore.h"
#include "model/AnyAnnotation.h"
#include "model/InkAnnotation.h"
#include "pages/PageExport.h"
#include "pages/PageManagerModel.h"
#include "pages/PageManagerViewController.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"

#include "editor/DamagedFileReadings.h"
#include "editor/PageManagerDoneAndSave.h"
#include "editor/SavePieces.h"
#include "support/ExternalTools.h"
#include "support/FileBytes.h"
#include "support/PdfjsReader.h"
#include "support/RawObjectsPdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <vector>

using namespace davu;

namespace {

using namespace davu::test::readings;

void addInk(AnnotationStore& store, int page)
{
    InkAnnotation ink;
    ink.id = QUuid::createUuid();
    ink.pageIndex = page;
    ink.strokes = {{QPointF(100, 100), QPointF(200, 150)}};
    ink.bounds = InkAnnotation::strokeBounds(ink.strokes, ink.lineWidth);
    store.addAnnotation(AnyAnnotation(ink));
}

bool holdsInk(const PdfPage& page)
{
    const QList<PdfAnnotation> annotations = page.annotations();
    return std::any_of(annotations.begin(), annotations.end(),
                       [](const PdfAnnotation& a) { return a.type() == QLatin1String("Ink"); });
}

using Change = test::PageManagerChange;

struct ManagedCase {
    const char* name;
    std::vector<Change> changes; // each on a copy of the file as it stands
    int startxrefLater = 0;      // bytes added to the file's last startxref first
};

// Each file's pages deleted and moved where readers read its tree apart
// in other ways. A file is one row: the readers read it once for all its
// changes.
const ManagedCase managedCases[] = {
    // The tree lists page 8 again at 28 and not "Potato 27", which Poppler
    // finds through the linearization hints alone; page 14's stream runs
    // into page 15's for MuPDF. Page 28 moves within the node.
    {"page-listed-twice/qpdf-xref-compressed-in-compressed.pdf", {{.deleted = 15}, {.moved = 28, .before = 2}}},
    // Bytes after the file's end: its last startxref is out of the last
    // kilobyte, where readers look first.
    {"damaged/xref-stream-bytes-after-its-end.pdf", {{.deleted = 2}, {.moved = 3, .before = 1}}},
    // A startxref into an object, page labels in the catalog.
    {"damaged/damaged-labels-startxref-into-object.pdf", {{.deleted = 2}, {.moved = 3, .before = 1}}},
    // Nodes MuPDF gives up, read leniently; its last page nothing reads.
    {"damaged/damaged-rintro-pages-reordered.pdf", {{.deleted = 57}, {.moved = 2, .before = 90}}},
    // Node 13 lists "51 0R" and node 14 "5) 0 R": readers read pages 28
    // to 36 apart, and those nodes stay as the file holds them.
    {"damaged/damaged-kids-36-pages.pdf", {{.deleted = 18}, {.moved = 3, .before = 21}}},
    // The first page lost whole, deleted or moved as the file holds it.
    {"damaged/damaged-3-pages-first-unreadable.pdf", {{.deleted = 1}, {.moved = 1, .before = 3}}},
    // Nodes read leniently; pages 68 to 78 nothing reads.
    {"damaged/damaged-rints-page-69-given-another-page.pdf", {{.deleted = 41}, {.moved = 41, .before = 10}}},
    // MuPDF's repair loses every object after a string left open.
    {"damaged/damaged-string-swallows-every-page.pdf", {{.deleted = 2}}},
    // MuPDF's repaired reading holds no page's contents.
    {"damaged/damaged-rfaq-save-empties-every-page.pdf", {{.deleted = 26}}},
    // A node read leniently in a three-page file.
    {"damaged/damaged-3-pages-qpdf-recovers.pdf", {{.deleted = 2}}},
    // The file's table names page 2's contents where they stand, MuPDF's
    // scan a later object of that number.
    {"damaged/contents-held-twice-table-names-the-first.pdf", {{.deleted = 1}}},
    // A node counting more pages than it holds, pages after it: readers
    // led by the counts read nothing at page 3, the others read on.
    {"damaged/node-counts-more-pages-than-it-holds.pdf", {{.deleted = 2}}},
    // Protected, a startxref into an object: the change is encrypted with
    // the file's key.
    {"damaged/enc-rc4-startxref-at-obj.pdf", {{.deleted = 2}}},
    {"damaged/enc-aes256-startxref-at-obj.pdf", {{.moved = 3, .before = 1}}},
    // R-FAQ whose startxref points 8 bytes into its cross-reference stream,
    // and 64 and 65, into the stream's dictionary: Poppler reads no page of
    // it, the others every page. And 3, where the bytes read "5 0 obj" of
    // the stream's "1045 0 obj": MuPDF reads page 1 as the stream, Poppler
    // and pdf.js every page.
    {"damaged/rfaq-startxref-8-bytes-into-its-section.pdf", {{.deleted = 26}, {.moved = 52, .before = 1}}},
    {"damaged/rfaq-startxref-8-bytes-into-its-section.pdf", {{.deleted = 26}, {.moved = 52, .before = 1}}, 56},
    {"damaged/rfaq-startxref-8-bytes-into-its-section.pdf", {{.deleted = 26}, {.moved = 52, .before = 1}}, 57},
    {"damaged/rfaq-startxref-8-bytes-into-its-section.pdf", {{.deleted = 26}, {.moved = 1, .before = 52}}, -5},
};

// Whether the save appended the tree's change alone, not the document
// written whole again. (With it may go a section of every object and the
// streams whose /Length the file gives wrong, which the document read: a
// few in damaged R-FAQ, its fonts among them.)
void expectChangeAlone(const QString& path, const QByteArray& before)
{
    const qsizetype appended = test::fileBytes(path).size() - before.size();
    EXPECT_LT(appended, 4096 + before.size() / 6) << appended << " bytes appended to " << before.size();
}

} // namespace

// One file of managedCases each: they run apart, as the readers take time.
class DamagedFilePageManagerChange : public ::testing::TestWithParam<int> {};

TEST_P(DamagedFilePageManagerChange, IsAppendedAndEveryOtherPageReadsAsBefore)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "pdfinfo", "mutool", "qpdf");
    const ManagedCase& c = managedCases[GetParam()];
    SCOPED_TRACE(std::string(c.name) + ", startxref " + std::to_string(c.startxrefLater) + " bytes later");
    const test::PdfjsReader pdfjsReader;
    test::TempEnvironment env;
    const QString fixture = QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/") + QLatin1String(c.name);
    const QString read = fixtureCopy(env, fixture);
    if (c.startxrefLater)
        ASSERT_TRUE(test::moveLastStartxref(read, c.startxrefLater));
    const QByteArray before = test::fileBytes(read);
    const Counted counted = countedBy(read);
    // The pages the readers count; where Poppler reads none, mutool's.
    const int inputPages = counted.poppler > 0 ? counted.poppler : counted.mutool;
    const Texts input = readersTexts(read, inputPages);
    const QStringList inputErrors = qpdfErrors(read);
    const std::optional<QList<test::PdfjsPage>> pdfjs = test::pdfjsPages(read);

    for (size_t n = 0; n < c.changes.size(); ++n) {
        const Change& change = c.changes[n];
        SCOPED_TRACE(change.deleted ? "a page deleted" : "a page moved");
        // The file as the user holds it, in a folder of the change's own.
        const QString folder = QDir(env.root()).filePath(QStringLiteral("change-%1").arg(n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QFileInfo(fixture).fileName());
        ASSERT_TRUE(QFile::copy(read, path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        test::SavePieces pieces;
        pieces.open(path);
        const PdfDocument document = pieces.session.pdfDocument;
        ASSERT_TRUE(document.isDamaged());
        const int pages = document.pageCount();
        ASSERT_EQ(pages, inputPages);
        const QList<int> sources = test::pagesAfter(pages, change);
        // A stroke on the first page the document reads after the change's.
        int marked = std::max(change.deleted, change.moved);
        while (marked < pages && !document.isReadablePage(marked))
            ++marked;
        if (marked < pages)
            addInk(pieces.store(), marked);

        PageManagerModel model(document, pieces.store().annotations(), pieces.session.originals);
        test::makeChange(model, change);
        ASSERT_EQ(model.items().size(), sources.size());
        for (qsizetype p = 0; p < sources.size(); ++p)
            ASSERT_EQ(model.items()[p].originalNumber.value_or(0), sources[p] + 1) << p;
        const SaveStatus saved = test::pageManagerDoneAndSave(pieces, model);
        ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();
        EXPECT_EQ(pieces.session.pdfDocument.pageCount(), sources.size());

        // The file's bytes, the tree's change after them; the pages each
        // reader counted, less the deleted one.
        EXPECT_TRUE(test::fileBytes(path).startsWith(before));
        expectChangeAlone(path, before);
        expectCounted(countedBy(path), counted, int(sources.size() - pages));
        expectPages(readersTexts(path, int(sources.size())), input, sources);
        expectPdfjsPages(path, pdfjs, input, sources);
        for (const QString& error : qpdfErrors(path))
            EXPECT_TRUE(inputErrors.contains(error)) << error.toStdString();
        if (marked < pages) {
            EXPECT_TRUE(holdsInk(PdfDocument::openFile(path).value().page(int(sources.indexOf(marked)))));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DamagedFilePageManagerChange, ::testing::Range(0, int(std::size(managedCases))));

// Where the file's own tree cannot take the change (a node to change holds
// the debris of a reference, a page nothing can read would have to go
// where the damage hides it), Done says so, naming the pages, and changes
// nothing: the sheet stays open, the document and its file as they were.
TEST(DamagedFilePageManager, WhereTheTreeCannotTakeTheChangeDoneSaysSoAndChangesNothing)
{
    const struct {
        const char* name;
        Change change;
        const QString& (*message)();
        int named; // the page the message names, from 1
    } cases[] = {
        // Page 28 nothing reads where node 13 lists "51 0R".
        {"damaged/damaged-kids-36-pages.pdf", {.deleted = 28}, &Strings::pageManagerNotArrangedHeld, 28},
        // Page 3 would go into node 14, which lists "5) 0 R".
        {"damaged/damaged-kids-36-pages.pdf", {.moved = 3, .before = 33}, &Strings::pageManagerNotArrangedDamaged, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempEnvironment env;
        const QString path =
            fixtureCopy(env, QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/") + QLatin1String(c.name));
        const QByteArray before = test::fileBytes(path);
        test::SavePieces pieces;
        pieces.open(path);
        const PdfDocument document = pieces.session.pdfDocument;
        QWidget host;
        EditorSidePanels panels(new QWidget);
        EditorPagesController pages(pieces.session, &pieces.pageView, &panels, &host);
        int edits = 0;
        QObject::connect(&pages, &EditorPagesController::edited, [&edits] { ++edits; });

        pages.openPageManager();
        PageManagerViewController* sheet = pages.pageManager();
        ASSERT_NE(sheet, nullptr);
        sheet->quiet = true;
        sheet->confirmDeleteOverride = true;
        if (c.change.deleted) {
            sheet->toggleSelection(sheet->model().items()[c.change.deleted - 1].id);
            sheet->deleteSelected();
        } else {
            sheet->model().moveItems({c.change.moved - 1}, c.change.before - 1);
        }
        ASSERT_TRUE(sheet->model().didChange());
        sheet->applyAndClose();

        EXPECT_EQ(sheet->lastMessage(), Strings::format(c.message(), Strings::pageList({c.named - 1})));
        EXPECT_NE(sheet->result(), QDialog::Accepted);
        EXPECT_EQ(pieces.session.pdfDocument, document);
        EXPECT_EQ(document.pageCount(), 36);
        EXPECT_EQ(edits, 0);
        EXPECT_EQ(test::fileBytes(path), before);
    }
}

TEST(DamagedFilePageManager, AMovedAndAnAddedPageGoInWhereTheUserPutThem)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "pdfinfo", "mutool", "qpdf");
    // A tree MuPDF reads as the file holds it, and one it reads leniently.
    for (const char* name :
         {"damaged/damaged-rfaq-save-empties-every-page.pdf", "damaged/damaged-rintro-pages-reordered.pdf"}) {
        SCOPED_TRACE(name);
        test::TempEnvironment env;
        const QString path = fixtureCopy(env, QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/") + QLatin1String(name));
        const QByteArray before = test::fileBytes(path);
        const Counted counted = countedBy(path);
        const Texts input = readersTexts(path, counted.poppler);

        test::SavePieces pieces;
        pieces.open(path);
        PageManagerModel model(pieces.session.pdfDocument, pieces.store().annotations(), pieces.session.originals);
        // Page 2 goes after page 8, under another node of the tree; a blank page
        // after page 20, under a third.
        model.moveItems({1}, 8);
        model.toggleSelection(model.items()[19].id);
        ASSERT_TRUE(model.addBlankPage().ok());
        // Page 31 turns a quarter.
        const int turned = 31;
        const int turnedBefore = pieces.session.pdfDocument.page(30).rotation();
        model.clearSelection();
        model.toggleSelection(model.items()[turned].id);
        model.rotateSelected();
        QList<int> sources{0, 2, 3, 4, 5, 6, 7, 1};
        for (int i = 8; i < 20; ++i)
            sources.append(i);
        sources.append(-1);
        for (int i = 20; i < counted.poppler; ++i)
            sources.append(i);
        ASSERT_EQ(model.items().size(), sources.size());
        for (qsizetype p = 0; p < sources.size(); ++p)
            ASSERT_EQ(model.items()[p].originalNumber.value_or(0), sources[p] + 1) << p;

        const SaveStatus saved = test::pageManagerDoneAndSave(pieces, model);
        ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();
        EXPECT_TRUE(test::fileBytes(path).startsWith(before));
        expectChangeAlone(path, before);
        expectCounted(countedBy(path), counted, 1);
        expectPages(readersTexts(path, counted.poppler + 1), input, sources, turned);
        const PdfDocument reread = PdfDocument::openFile(path).value();
        for (int p = 0; p < int(sources.size()); ++p) {
            if (sources[p] >= 0) {
                EXPECT_EQ(reread.page(p).rotation(), sources[p] == 30 ? (turnedBefore + 90) % 360 : turnedBefore) << p;
            }
        }
        // Poppler turns it too, and no other page.
        const test::ToolRun info = test::runTool(test::findTool(QStringLiteral("pdfinfo")),
                                                 {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                  QString::number(counted.poppler + 1), path},
                                                 {test::ToolChannels::Separate});
        static const QRegularExpression rot(QStringLiteral("^Page\\s+(\\d+) rot:\\s+(\\d+)"),
                                            QRegularExpression::MultilineOption);
        int turnedPages = 0;
        for (auto it = rot.globalMatch(QString::fromUtf8(info.out)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(2).toInt() != turnedBefore) {
                ++turnedPages;
                EXPECT_EQ(m.captured(1).toInt(), turned + 1);
            }
        }
        EXPECT_EQ(turnedPages, 1);
    }
}

// A tree that loops (a /Kids entry names an ancestor, or the node itself)
// holds three pages for Poppler and qpdf; the document reads them all,
// passing over the entry as Poppler does. A blank page added there, with
// the editor showing the last page, is either written where the sheet
// showed it, every reader then counting four, or Done says it was not: the
// sheet stays open, the document keeps its three pages with nothing to
// save, and the file stays as it was.
TEST(DamagedFilePageManager, APageAddedToATreeThatLoopsIsWrittenOrDoneSaysItWasNot)
{
    DAVU_REQUIRE_TOOLS("pdfinfo", "mutool", "qpdf");
    // Object 2 is the root; 3 and 4 are nodes below it; the pages are 5, 6
    // and 7 ("Potato", "Salad", "Radish").
    const auto node = [](int parent, const QByteArray& kids, int count) {
        return "<< /Type /Pages " + (parent ? "/Parent " + QByteArray::number(parent) + " 0 R " : QByteArray())
            + "/Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>";
    };
    const QByteArray unused = "null";
    const struct {
        const char* name;
        QByteArray root, a, b; // objects 2, 3 and 4
        int parents[3];        // of the pages
        bool repaired;         // offsets shifted: MuPDF repairs the file, and a save appends to it
        int at;                // where the blank page goes
        QString refused;       // what Done says, where it does not write the page
    } cases[] = {
        // The loop after the pages: MuPDF reads the three of them.
        {"the loop last", node(0, "3 0 R", 3), node(2, "5 0 R 6 0 R 7 0 R 2 0 R", 3), unused, {3, 3, 3}, false, 3,
         {}},
        {"the loop last, repaired", node(0, "3 0 R", 3), node(2, "5 0 R 6 0 R 7 0 R 2 0 R", 3), unused, {3, 3, 3},
         true, 3, {}},
        // The loop between pages: passed over, as Poppler passes it over,
        // the pages after it read too.
        {"the loop between pages", node(0, "3 0 R", 3), node(2, "5 0 R 2 0 R 6 0 R 7 0 R", 3), unused, {3, 3, 3},
         false, 3, {}},
        {"the loop between pages, repaired", node(0, "3 0 R", 3), node(2, "5 0 R 2 0 R 6 0 R 7 0 R", 3), unused,
         {3, 3, 3}, true, 3, {}},
        // A node below the root names the root; the last page hangs from the root.
        {"a nested node names the root", node(0, "3 0 R 7 0 R", 3), node(2, "5 0 R 6 0 R 2 0 R", 2), unused,
         {3, 3, 2}, false, 1, {}},
        {"a nested node names the root, repaired", node(0, "3 0 R 7 0 R", 3), node(2, "5 0 R 6 0 R 2 0 R", 2),
         unused, {3, 3, 2}, true, 0, {}},
        // The same with that node's /Count too small: MuPDF, led by the counts,
        // cannot read one page.
        {"a nested node names the root, its count wrong", node(0, "3 0 R 7 0 R", 3),
         node(2, "5 0 R 6 0 R 2 0 R", 1), unused, {3, 3, 2}, false, 3,
         Strings::format(Strings::pageManagerNotArrangedHeld(), Strings::pageList({2}))},
        {"a nested node names the root, its count wrong, repaired", node(0, "3 0 R 7 0 R", 3),
         node(2, "5 0 R 6 0 R 2 0 R", 1), unused, {3, 3, 2}, true, 0, {}},
        {"a nested node names the root, its count wrong, repaired, added last", node(0, "3 0 R 7 0 R", 3),
         node(2, "5 0 R 6 0 R 2 0 R", 1), unused, {3, 3, 2}, true, 3, Strings::pageManagerNotArrangedGeneral()},
        // A node names itself, after its pages and between them.
        {"a node names itself", node(0, "3 0 R", 3), node(2, "5 0 R 6 0 R 7 0 R 3 0 R", 3), unused, {3, 3, 3},
         false, 0, {}},
        {"a node names itself between pages", node(0, "3 0 R", 3), node(2, "5 0 R 3 0 R 6 0 R 7 0 R", 3), unused,
         {3, 3, 3}, false, 1, {}},
        {"a node names itself between pages, repaired", node(0, "3 0 R", 3), node(2, "5 0 R 3 0 R 6 0 R 7 0 R", 3),
         unused, {3, 3, 3}, true, 1, {}},
        // A node two levels down names its grandparent, the root.
        {"a node names its grandparent", node(0, "3 0 R", 3), node(2, "5 0 R 4 0 R", 3),
         node(3, "6 0 R 7 0 R 2 0 R", 2), {3, 4, 4}, false, 3, {}},
        {"a node names its grandparent, repaired", node(0, "3 0 R", 3), node(2, "4 0 R 7 0 R", 3),
         node(3, "5 0 R 6 0 R 2 0 R", 2), {4, 4, 3}, true, 1, {}},
        // The root names itself.
        {"the root names itself, repaired", node(0, "5 0 R 6 0 R 7 0 R 2 0 R", 3), unused, unused, {2, 2, 2}, true,
         1, {}},
    };
    // One row at a time: a row that stops early leaves the others to run.
    const auto check = [&](const auto& c) {
        SCOPED_TRACE(c.name);
        const auto page = [](int n, int parent) {
            return "<< /Type /Page /Parent " + QByteArray::number(parent) + " 0 R /MediaBox [0 0 300 400] /Contents "
                + QByteArray::number(n + 7) + " 0 R /Resources << /Font << /F1 11 0 R >> >> >>";
        };
        const auto text = [](const char* says) {
            return test::rawStream(QByteArray("BT /F1 24 Tf 40 300 Td (") + says + ") Tj ET");
        };
        QByteArray looping = test::rawObjectsPdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            c.root,
            c.a,
            c.b,
            page(1, c.parents[0]),
            page(2, c.parents[1]),
            page(3, c.parents[2]),
            text("Potato"),
            text("Salad"),
            text("Radish"),
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        });
        if (c.repaired)
            looping.replace("%PDF-1.7\n", "%PDF-1.7\n%shifted\n");
        test::TempEnvironment env;
        const QString path = QDir(env.root()).filePath(QStringLiteral("looping.pdf"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(looping);
        }
        const Counted counted = countedBy(path);
        ASSERT_EQ(counted.qpdf, 3);
        ASSERT_EQ(counted.poppler, 3);

        test::SavePieces pieces;
        pieces.open(path);
        const PdfDocument document = pieces.session.pdfDocument;
        ASSERT_EQ(document.pageCount(), 3);
        // Its saves append to the file, and the sheet changes the file's own tree.
        if (c.repaired)
            EXPECT_TRUE(document.isDamaged());
        pieces.pageView.navigator().goToPage(2);
        QWidget host;
        EditorSidePanels panels(new QWidget);
        EditorPagesController pages(pieces.session, &pieces.pageView, &panels, &host);
        int edits = 0;
        // As the window marks the document edited.
        QObject::connect(&pages, &EditorPagesController::edited, [&] {
            ++edits;
            pieces.session.hasEdits = true;
        });
        pages.openPageManager();
        PageManagerViewController* sheet = pages.pageManager();
        ASSERT_NE(sheet, nullptr);
        sheet->quiet = true;
        sheet->addBlankPage();
        ASSERT_EQ(sheet->model().items().size(), 4);
        sheet->model().moveItems({3}, c.at);
        sheet->applyAndClose();

        if (c.refused.isEmpty()) {
            ASSERT_EQ(sheet->result(), QDialog::Accepted) << sheet->lastMessage().toStdString();
            EXPECT_EQ(edits, 1);
            EXPECT_EQ(pieces.session.pdfDocument.pageCount(), 4);
            const SaveStatus saved = pieces.save.saveCommand();
            ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();
            EXPECT_NE(test::fileBytes(path), looping);
            EXPECT_EQ(countedBy(path), (Counted{4, 4, 4}));
            QStringList expected = {QStringLiteral("Potato"), QStringLiteral("Salad"), QStringLiteral("Radish")};
            expected.insert(c.at, QString());
            const QStringList texts = test::popplerPageTexts(path, 4);
            ASSERT_EQ(texts.size(), 4);
            for (int p = 0; p < 4; ++p)
                EXPECT_EQ(texts[p].trimmed(), expected[p]) << "page " << p + 1;
        } else {
            EXPECT_EQ(sheet->lastMessage(), c.refused);
            EXPECT_NE(sheet->result(), QDialog::Accepted);
            EXPECT_EQ(pieces.session.pdfDocument, document);
            EXPECT_EQ(edits, 0);
            // Closed, the sheet leaves nothing for a save to write.
            sheet->reject();
            EXPECT_FALSE(pieces.session.hasEdits);
            pieces.save.saveCommand();
            EXPECT_EQ(pieces.session.pdfDocument.pageCount(), 3);
            EXPECT_EQ(test::fileBytes(path), looping);
        }
    };
    for (const auto& c : cases)
        check(c);
}

// A node counting more pages than it holds, pages after it (how a bit
// flipped in a node's /Kids leaves R-admin's tree): the document reads by
// the counts, as MuPDF does, a place nothing can read in the node; Poppler
// reads the kids in order. A page moved to the front and saved: the file
// is appended to, MuPDF and pdf.js read each page as they read it before,
// in the order the sheet showed, and Poppler every page it read, in that
// order.
TEST(DamagedFilePageManager, AMoveOverANodeCountingMorePagesThanItHoldsIsSaved)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "mutool");
    test::TempEnvironment env;
    const QString path = fixtureCopy(
        env, QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/node-counts-more-pages-than-it-holds.pdf"));
    const QByteArray before = test::fileBytes(path);
    const std::optional<QList<test::PdfjsPage>> pdfjs = test::pdfjsPages(path);
    test::SavePieces pieces;
    pieces.open(path);
    ASSERT_TRUE(pieces.session.pdfDocument.isDamaged());
    EXPECT_EQ(pieces.session.pdfDocument.unreadablePages(), QList<int>{2});
    PageManagerModel model(pieces.session.pdfDocument, pieces.store().annotations(), pieces.session.originals);
    model.moveItems({4}, 0);
    const SaveStatus saved = test::pageManagerDoneAndSave(pieces, model);
    ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();
    EXPECT_TRUE(test::fileBytes(path).startsWith(before));

    const QStringList shown{"Onion", "Potato", "Salad", {}, "Radish"};
    const PdfDocument reread = PdfDocument::openFile(path).value();
    ASSERT_EQ(reread.pageCount(), 5);
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(reread.page(p).isNull() ? QString() : reread.page(p).string().simplified(), shown[p]) << p + 1;
    EXPECT_EQ(test::mutoolPageTexts(path, 5), shown);
    const auto readOnes = [](const QStringList& texts) {
        QStringList read;
        for (const QString& text : texts) {
            if (!text.isEmpty())
                read.append(text);
        }
        return read;
    };
    const QStringList inOrder{"Onion", "Potato", "Salad", "Radish"};
    EXPECT_EQ(readOnes(test::popplerPageTexts(path, 5)), inOrder);
    // pdf.js, led by the counts where they hold pages, reads the node's
    // last page again at the place nothing can read: each page as before.
    if (pdfjs) {
        const QList<int> sources{4, 0, 1, 2, 3};
        const QList<test::PdfjsPage> now = test::pdfjsPages(path).value_or(QList<test::PdfjsPage>());
        ASSERT_EQ(now.size(), pdfjs->size());
        for (int p = 0; p < 5; ++p)
            EXPECT_EQ(now[p], pdfjs->at(sources[p])) << "pdf.js, page " << p + 1;
    }
}

// The page manager's export takes what Save appends to, the pages in the
// order the sheet shows them: every reader reads each page as the
// document read it. A page nothing can read is refused, naming it.
TEST(DamagedFilePageManager, TheExportTakesWhatSaveAppendsTo)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "mutool", "qpdf");
    const struct {
        const char* name;
        QStringList words; // as the document reads its pages; empty where it reads none
    } cases[] = {
        {"node-lists-itself-startxref-into-object.pdf", {"Potato", "Salad", "Radish", "Onion", "Leek"}},
        {"nodes-each-others-parent-startxref-into-object.pdf", {"Potato", "Salad", "Radish"}},
        {"node-counts-more-pages-than-it-holds.pdf", {"Potato", "Salad", {}, "Radish", "Onion"}},
    };
    const auto check = [](const auto& c) {
        SCOPED_TRACE(c.name);
        test::TempEnvironment env;
        const QString path = fixtureCopy(
            env, QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(c.name));
        test::SavePieces pieces;
        pieces.open(path);
        ASSERT_TRUE(pieces.session.pdfDocument.isDamaged());
        PageManagerModel model(pieces.session.pdfDocument, pieces.store().annotations(), pieces.session.originals);
        // Every page the document reads, last first.
        QList<PageItem> items;
        QStringList expected;
        for (qsizetype p = c.words.size() - 1; p >= 0; --p) {
            if (c.words[p].isEmpty())
                continue;
            items.append(model.items()[p]);
            expected.append(c.words[p]);
        }
        const QString exported = QDir(env.root()).filePath(QStringLiteral("export.pdf"));
        const SaveStatus written =
            PageExport::writeExportPDF(pieces.session.pdfDocument, items, nullptr, {}, std::nullopt, exported);
        ASSERT_TRUE(written.ok()) << written.error().detail.toStdString();
        const int pages = int(expected.size());
        EXPECT_EQ(test::popplerPageTexts(exported, pages), expected);
        EXPECT_EQ(test::mutoolPageTexts(exported, pages), expected);
        EXPECT_EQ(test::runTool(test::findTool(QStringLiteral("qpdf")), {QStringLiteral("--check"), exported}).exitCode,
                  0);
        if (const std::optional<QList<test::PdfjsPage>> pdfjs = test::pdfjsPages(exported)) {
            ASSERT_EQ(pdfjs->size(), pages);
            for (int p = 0; p < pages; ++p)
                EXPECT_EQ(pdfjs->at(p).text, expected[p]) << "pdf.js, page " << p + 1;
        }
        // With the page nothing can read: refused, naming it.
        if (items.size() < model.items().size()) {
            const SaveStatus refused = PageExport::writeExportPDF(pieces.session.pdfDocument, model.items(), nullptr,
                                                                  {}, std::nullopt, exported);
            ASSERT_FALSE(refused.ok());
            EXPECT_EQ(refused.error().reason, SaveErrorReason::PagesUnreadable);
            EXPECT_EQ(refused.error().pages, QList<int>{int(c.words.indexOf(QString()))});
        }
    };
    for (const auto& c : cases)
        check(c);
}

// Trees that loop, in files MuPDF reads without repair: Done builds the
// document anew from the pages the sheet shows. The first page deleted
// and the last moved to the front, saved: every reader reads each page as
// the document read it.
TEST(DamagedFilePageManager, ALoopingTreeTakesADeleteAndAMove)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "mutool");
    const auto node = [](const QByteArray& entries) { return "<< /Type /Pages " + entries + " >>"; };
    const struct {
        const char* name;
        QByteArray root, node; // objects 2 and 3
        QList<int> parents;    // of the pages, objects 4 on
        QStringList words;
    } cases[] = {
        {"a node names itself after its first page", node("/Kids [3 0 R] /Count 5"),
         node("/Parent 2 0 R /Kids [4 0 R 3 0 R 5 0 R 6 0 R 7 0 R 8 0 R] /Count 5"),
         {3, 3, 3, 3, 3},
         {"Potato", "Salad", "Radish", "Onion", "Leek"}},
        {"a node names itself between its pages", node("/Kids [3 0 R 6 0 R] /Count 3"),
         node("/Parent 2 0 R /Kids [4 0 R 3 0 R 5 0 R] /Count 2"),
         {3, 3, 2},
         {"Potato", "Salad", "Radish"}},
        {"two nodes each other's parent", node("/Kids [3 0 R] /Count 3 /Parent 3 0 R"),
         node("/Parent 2 0 R /Kids [4 0 R 5 0 R 6 0 R] /Count 3"),
         {3, 3, 3},
         {"Potato", "Salad", "Radish"}},
    };
    const auto check = [](const auto& c) {
        SCOPED_TRACE(c.name);
        const int pages = int(c.words.size());
        QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>", c.root, c.node};
        for (int p = 0; p < pages; ++p)
            bodies.append("<< /Type /Page /Parent " + QByteArray::number(c.parents[p])
                          + " 0 R /MediaBox [0 0 300 400] /Contents " + QByteArray::number(4 + pages + p)
                          + " 0 R /Resources << /Font << /F1 " + QByteArray::number(4 + 2 * pages) + " 0 R >> >> >>");
        for (const QString& word : c.words)
            bodies.append(test::rawStream("BT /F1 24 Tf 40 300 Td (" + word.toLatin1() + ") Tj ET"));
        bodies.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        test::TempEnvironment env;
        const QString path = QDir(env.root()).filePath(QStringLiteral("looping.pdf"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(test::rawObjectsPdf(bodies));
        }
        test::SavePieces pieces;
        pieces.open(path);
        ASSERT_EQ(pieces.session.pdfDocument.pageCount(), pages);
        PageManagerModel model(pieces.session.pdfDocument, pieces.store().annotations(), pieces.session.originals);
        model.toggleSelection(model.items()[0].id);
        model.removeSelected();
        model.moveItems({int(model.items().size()) - 1}, 0);
        const SaveStatus saved = test::pageManagerDoneAndSave(pieces, model);
        ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();

        QStringList expected{c.words.last()};
        expected.append(c.words.mid(1, pages - 2));
        const int left = int(expected.size());
        EXPECT_EQ(test::popplerPageTexts(path, left), expected);
        EXPECT_EQ(test::mutoolPageTexts(path, left), expected);
        if (const std::optional<QList<test::PdfjsPage>> pdfjs = test::pdfjsPages(path)) {
            ASSERT_EQ(pdfjs->size(), left);
            for (int p = 0; p < left; ++p)
                EXPECT_EQ(pdfjs->at(p).text, expected[p]) << "pdf.js, page " << p + 1;
        }
    };
    for (const auto& c : cases)
        check(c);
}
