// Damaged files through the editor's saves, judged by other readers: a
// stroke and Save, a stroke and Save a Copy, and a Save with nothing to
// write (Edit Text's Save: DamagedFileTextEditTest). What is written is the file's bytes with the
// change after them; for Poppler and MuPDF every page the user did not
// touch reads as it read in the file, no page reads as another, Poppler
// opens what it opened and counts the pages it counted, and the stroke is
// on its page. The page manager's changes are judged the same way
// (DamagedFilePageManagerTest).
#include "editor/EditorShareExportController.h"
#include "model/AnnotationStore.h"
#include "model/AnyAnnotation.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include "editor/DamagedFileReadings.h"
#include "editor/KeptChangesFiles.h"
#include "editor/PageEditPieces.h"
#include "editor/SavePieces.h"
#include "support/DamagedPdf.h"
#include "support/ExternalTools.h"
#include "support/PdfjsReader.h"
#include "support/FileBytes.h"
#include "support/EventWait.h"

#include <QDateTime>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test::readings;

namespace {

enum class Step { stroke, copy, nothing };

// How the file's chain of cross-reference sections reads.
enum class Chain {
    followed, // from its last startxref, every section parses: the update follows it
    near,     // startxref points a few bytes off a section whose chain reads as the file: the update names it
    broken,   // the update's section lists every object
};

struct FileCase {
    const char* file; // under tests/platform
    Chain chain;
    int page = -1; // the page changed; -1: the readable page nearest the middle
};

const FileCase everyFile[] = {
    // Bytes after the file's end, its last startxref out of the last kilobyte.
    {"damaged/xref-stream-bytes-after-its-end.pdf", Chain::followed},
    // A startxref into an object: every reader rebuilds the table.
    {"damaged/damaged-labels-startxref-into-object.pdf", Chain::broken},
    // An object stream held in an object stream; a linearized file whose
    // tree lists one page twice.
    {"page-listed-twice/qpdf-xref-compressed-in-compressed.pdf", Chain::followed},
    // A page-tree leaf past the damage of an object stream reads as another page.
    {"damaged/damaged-rints-page-69-given-another-page.pdf", Chain::followed},
    // Nodes MuPDF gives up, read leniently.
    {"damaged/damaged-rintro-pages-reordered.pdf", Chain::followed},
    // A damaged /Kids entry.
    {"damaged/damaged-kids-36-pages.pdf", Chain::broken},
    // MuPDF's repaired reading holds no page's contents.
    {"damaged/damaged-rfaq-save-empties-every-page.pdf", Chain::broken},
    // The first page lost whole.
    {"damaged/damaged-3-pages-first-unreadable.pdf", Chain::broken},
    // The file's table names page 2's contents where they stand; MuPDF's
    // scan takes a later object of that number: the update's section names
    // the file's own.
    {"damaged/contents-held-twice-table-names-the-first.pdf", Chain::broken},
    // Protected (empty user password), a startxref into an object: the
    // update is encrypted with the file's key and carries /Encrypt and /ID.
    {"damaged/enc-rc4-startxref-at-obj.pdf", Chain::broken},
    {"damaged/enc-aes128-startxref-at-obj.pdf", Chain::broken},
    {"damaged/enc-aes256-startxref-at-obj.pdf", Chain::broken},
    // A startxref three bytes before the file's table, whose rows name
    // every object where it stands.
    {"damaged/startxref-a-few-bytes-before-its-table.pdf", Chain::near},
    // The same table with one row naming another object's place: readers
    // following it would read page 1's contents as another object.
    {"damaged/startxref-a-few-bytes-before-a-table-with-a-wrong-row.pdf", Chain::broken},
    // The same table, its row of page 2's contents naming a comment before
    // them longer than a header is first looked for in: readers pass over
    // it as white space.
    {"damaged/startxref-a-few-bytes-before-a-table-naming-a-long-comment.pdf", Chain::near},
    // Pages 1 and 2 in an object stream whose last object lies past a
    // flipped bit in its Flate data (MuPDF reads none of the stream).
    // pdf.js parses every object of the stream on each fetch and fails at
    // that one; it reads page 2 only from what its failed fetch of page 1
    // kept. Page 1 changed and appended, the update carries page 2 too.
    {"damaged/pages-in-object-stream-last-object-past-flate-damage.pdf", Chain::followed, 0},
};

std::string stepName(Step step)
{
    switch (step) {
    case Step::stroke:
        return "a stroke and Save";
    case Step::copy:
        return "a stroke and Save a Copy";
    case Step::nothing:
        return "Save with nothing to write";
    }
    return {};
}

// The readable page nearest the middle; -1 for none.
int pageToChange(const PdfDocument& document)
{
    const int pages = document.pageCount();
    int best = -1;
    for (int i = 0; i < pages; ++i) {
        if (document.isReadablePage(i) && (best < 0 || std::abs(i - pages / 2) < std::abs(best - pages / 2)))
            best = i;
    }
    return best;
}

// The offset the last "startxref" of `bytes` names; -1 for none.
qint64 lastStartXref(const QByteArray& bytes)
{
    static const QRegularExpression named(QStringLiteral("startxref\\s+(\\d+)"));
    qint64 offset = -1;
    for (const QRegularExpressionMatch& found : named.globalMatch(QString::fromLatin1(bytes)))
        offset = found.captured(1).toLongLong();
    return offset;
}

// Every row of the classic table at the last startxref of `bytes` that
// names an offset names its object's header's first byte. (A
// cross-reference stream's rows are not read here.)
void expectOffsetsExact(const QByteArray& bytes)
{
    const qint64 headerAt = std::max<qint64>(bytes.indexOf("%PDF"), 0);
    const qint64 at = lastStartXref(bytes);
    if (at < 0 || !bytes.mid(headerAt + at, 4).startsWith("xref"))
        return;
    qsizetype pos = bytes.indexOf('\n', headerAt + at) + 1;
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', pos);
        const QList<QByteArray> subsection = bytes.mid(pos, end - pos).trimmed().split(' ');
        if (end < 0 || subsection.size() != 2)
            return;
        const int start = subsection[0].toInt();
        const int count = subsection[1].toInt();
        pos = end + 1;
        for (int k = 0; k < count; ++k, pos += 20) {
            const QByteArray row = bytes.mid(pos, 20);
            if (row.size() < 18 || row[17] != 'n')
                continue;
            const QByteArray header = QByteArray::number(start + k) + ' ';
            EXPECT_EQ(bytes.mid(headerAt + row.left(10).toLongLong(), header.size()), header)
                << "the row of object " << start + k;
        }
    }
}

// The written file judged against the input's readings: the file's bytes
// come first, every page reads as before for Poppler, mutool and pdf.js,
// Poppler counts as many pages as it did, and the update's section
// follows the file's last one where the file's chain can be followed (the
// section a startxref a few bytes off means, exactly, where its chain
// reads as the file; it lists every object, naming none before it, where
// it cannot), each at its header's first byte.
void expectEveryPageAsBefore(const QString& written, const QByteArray& input, const Texts& read, const Counted& counted,
                             const std::optional<QList<test::PdfjsPage>>& pdfjs, Chain chain)
{
    const QByteArray bytes = test::fileBytes(written);
    ASSERT_TRUE(bytes.startsWith(input)) << "the file's bytes, the change after them";
    static const QRegularExpression prev(QStringLiteral("/Prev\\s+(\\d+)"));
    const QRegularExpressionMatch named = prev.match(QString::fromLatin1(bytes.mid(input.size())));
    if (chain == Chain::followed) {
        ASSERT_TRUE(named.hasMatch()) << "the update's section follows the file's";
        EXPECT_EQ(named.captured(1).toLongLong(), lastStartXref(input));
    } else if (chain == Chain::near) {
        ASSERT_TRUE(named.hasMatch()) << "the update's section follows the file's";
        const qint64 section = named.captured(1).toLongLong();
        EXPECT_NE(section, lastStartXref(input));
        EXPECT_TRUE(input.mid(section, 4) == "xref") << "the section's first byte";
    } else {
        EXPECT_FALSE(named.hasMatch()) << "the update's section names none before it";
    }
    expectOffsetsExact(bytes);
    expectCounted(countedBy(written), counted, 0);
    const int pages = int(read.poppler.size());
    QList<int> sources;
    for (int i = 0; i < pages; ++i)
        sources.append(i);
    expectPages(readersTexts(written, pages), read, sources);
    expectPdfjsPages(written, pdfjs, read, sources);
}

} // namespace

// One file of everyFile each, through every step: the files run apart, as
// the readers take time, and each file is read once for all its steps.
class DamagedFileEveryReader : public ::testing::TestWithParam<int> {};

TEST_P(DamagedFileEveryReader, ReadsWhatTheSaveWroteAsTheFile)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "pdfinfo", "mutool", "qpdf");
    const FileCase& file = everyFile[size_t(GetParam())];
    SCOPED_TRACE(file.file);
    const test::PdfjsReader pdfjsReader;
    const QString fixture = QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/") + QLatin1String(file.file);
    const QByteArray input = test::fileBytes(fixture);
    const Counted counted = countedBy(fixture);
    ASSERT_GT(counted.poppler, 0);
    const Texts read = readersTexts(fixture, counted.poppler);
    const QStringList inputErrors = qpdfErrors(fixture);
    const std::optional<QList<test::PdfjsPage>> pdfjs = test::pdfjsPages(fixture);

    const auto check = [&](Step step) {
        test::PageEditPieces run;
        const QString path = fixtureCopy(run.env, fixture);
        const QDateTime modified = QFileInfo(path).lastModified();
        test::scriptSavePrompts(run.save);

        run.open(path);
        const PdfDocument document = run.session.pdfDocument;
        ASSERT_TRUE(document.isDamaged());
        ASSERT_EQ(document.pageCount(), counted.poppler);
        const int page = file.page >= 0 ? file.page : pageToChange(document);
        ASSERT_GE(page, 0);
        ASSERT_TRUE(document.isReadablePage(page));

        QString written = path;
        InkAnnotation stroke = test::inkStroke(page);
        switch (step) {
        case Step::nothing: {
            run.session.hasEdits = true;
            const SaveStatus saved = run.save.saveCommand();
            ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();
            EXPECT_EQ(test::fileBytes(path), input);
            EXPECT_EQ(QFileInfo(path).lastModified(), modified);
            return;
        }
        case Step::stroke: {
            run.store().addAnnotation(AnyAnnotation(stroke));
            run.session.hasEdits = true;
            const SaveStatus saved = run.save.saveCommand();
            ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();
            break;
        }
        case Step::copy: {
            written = QDir(run.env.root()).filePath(QStringLiteral("copy.pdf"));
            QWidget host;
            EditorShareExportController share(run.session, &host);
            QObject::connect(&share, &EditorShareExportController::pendingWorkFinishRequested, &run.loader,
                             [&run] { run.loader.completeLoad(); });
            share.exportPrompts.chooseSavePath = [written](const QString&, const QString&) { return written; };
            std::vector<EditorAlert> alerts;
            share.exportPrompts.showAlert = [&alerts](const EditorAlert& alert) {
                alerts.push_back(alert);
                return 1;
            };
            bool revealed = false;
            share.exportPrompts.revealInFolder = [&revealed](const QString&) { revealed = true; };
            run.store().addAnnotation(AnyAnnotation(stroke));
            host.show();
            share.saveCopy();
            // "Copy saved", naming the pages the copy could not hold where there are any.
            test::waitFor([&] { return revealed || !alerts.empty(); });
            ASSERT_TRUE(QFile::exists(written));
            EXPECT_EQ(test::fileBytes(path), input) << "the document's own file is left as it was";
            break;
        }
        }
        expectEveryPageAsBefore(written, input, read, counted, pdfjs, file.chain);
        for (const QString& error : qpdfErrors(written))
            EXPECT_TRUE(inputErrors.contains(error)) << error.toStdString();
        EXPECT_EQ(test::pageInFile(written, stroke.id), page);
    };
    for (const Step step : {Step::stroke, Step::copy, Step::nothing}) {
        SCOPED_TRACE(stepName(step));
        check(step);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DamagedFileEveryReader, ::testing::Range(0, int(std::size(everyFile))));

// Page 2's resources lie past the part of a broken object stream MuPDF
// keeps, so the document reads them as nothing, while every other reader
// reads them (as a bit flipped in R-admin's data leaves its third page). A
// stroke on page 1, in that stream, has the update carry them as those
// readers read them: the save goes through, and every page reads for
// Poppler and MuPDF as it read in the file.
TEST(DamagedFileCarriedObjects, ASaveCarryingAnObjectAsOtherReadersReadItGoesThrough)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "mutool");
    test::PageEditPieces run;
    const QString path = QDir(run.env.root()).filePath(QStringLiteral("broken-object-stream.pdf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = test::resourcesPastAnObjectStreamsBreak();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    const Texts read = readersTexts(path, 2);
    ASSERT_EQ(read.poppler, (QStringList{QStringLiteral("Page one"), QStringLiteral("Page two")}));
    test::scriptSavePrompts(run.save);

    run.open(path);
    const PdfDocument document = run.session.pdfDocument;
    ASSERT_TRUE(document.isDamaged());
    ASSERT_EQ(document.pageCount(), 2);
    ASSERT_TRUE(PdfObject::pageDictionary(document.page(1)).get(u"Resources").isNull());
    const InkAnnotation stroke = test::inkStroke(0);
    run.store().addAnnotation(AnyAnnotation(stroke));
    run.session.hasEdits = true;
    const SaveStatus saved = run.save.saveCommand();
    ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();

    const Texts written = readersTexts(path, 2);
    EXPECT_EQ(written.poppler, read.poppler);
    EXPECT_EQ(written.mutool, read.mutool);
    EXPECT_EQ(test::pageInFile(path, stroke.id), 0);
}
