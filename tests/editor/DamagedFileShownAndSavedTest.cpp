// A write of a damaged file, or of a sound one whose streams' /Length
// misses their end, shows what the program showed, and what the other
// readers read of the input: where an object's number is held twice the
// document reads the copy readers read and the update names that one; a
// stream whose /Length runs past its end or short of it is carried with
// its true data, never the objects after it. Each file through stroke +
// Save, stroke + Save a Copy, Edit Text + Save, the page manager's Done +
// Save, Compress and Rotate: every page the user did not change reads, for
// Poppler, mutool and pdf.js, as the program showed it and as that reader
// (or another, where they read the input apart) read the input, and the
// stroke is on its page.
#include "doctools/CompressionEngines.h"
#include "doctools/PageOrganisation.h"
#include "doctools/ToolRun.h"
#include "model/AnnotationStore.h"
#include "model/AnyAnnotation.h"
#include "pages/PageManagerModel.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfPage.h"

#include "editor/DamagedFileReadings.h"
#include "editor/KeptChangesFiles.h"
#include "editor/OutputEditor.h"
#include "editor/PageEditPieces.h"
#include "editor/PageManagerDoneAndSave.h"
#include "editor/SavePieces.h"
#include "support/ExternalTools.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace davu;
using namespace davu::test::readings;

namespace {

enum class Step { stroke, copy, editText, pageManager, compress, rotate };

struct ShownFile {
    const char* name; // under tests/platform/damaged
    int marked;       // the page the stroke goes on, whose text Edit Text replaces, and Rotate turns
    test::PageManagerChange change;
};

const ShownFile shownFiles[] = {
    // Object 9, page 2's contents, held twice and startxref at an object:
    // every reader rebuilds the table and reads the later copy ("Page 2"),
    // the file's stale table names the earlier ("Page 2 old").
    {"damaged-number-held-twice-later-copy-shown.pdf", 2, {.moved = 3, .before = 1}},
    // Page 2's contents held again inside a line, after "[1 2]": MuPDF's
    // scan alone takes that copy; the others, and the file's table, the
    // first.
    {"contents-held-twice-table-names-the-first.pdf", 2, {.deleted = 1}},
    // A /Pages node of three pages held again inside a line ("18[4 0 obj",
    // a flipped bit): MuPDF's scan alone takes that copy, a dictionary of
    // resources, and loses the node's pages; startxref points a few bytes
    // into a table with a broken row.
    {"page-tree-node-held-again-inside-a-line.pdf", 0, {.deleted = 2}},
    // Page 1's contents with a /Length past the file's end (its low 32 bits
    // are the true length, which MuPDF reads).
    {"damaged-stream-length-past-its-page.pdf", 1, {.moved = 3, .before = 1}},
    // Sound files whose page 1 has a /Length that runs past its data (by 1,
    // 2, 10 and 60 bytes, and past the file's end) into page 2's object, or
    // ends short of it: every reader reads "Page 1" (Poppler reads on to
    // the file's end past the file's end, the others stop at "endstream").
    {"stream-length-1-byte-past-endstream.pdf", 2, {.moved = 3, .before = 1}},
    {"stream-length-2-bytes-past-endstream.pdf", 2, {.moved = 3, .before = 1}},
    {"stream-length-10-bytes-past-endstream.pdf", 2, {.moved = 3, .before = 1}},
    {"stream-length-60-bytes-past-endstream.pdf", 2, {.moved = 3, .before = 1}},
    {"stream-length-far-past-the-file.pdf", 2, {.moved = 3, .before = 1}},
    {"stream-length-short-of-its-data.pdf", 2, {.moved = 3, .before = 1}},
};

constexpr Step steps[] = {Step::stroke, Step::copy, Step::editText, Step::pageManager, Step::compress, Step::rotate};

std::string shownStepName(Step step)
{
    switch (step) {
    case Step::stroke:
        return "a stroke and Save";
    case Step::copy:
        return "a stroke and Save a Copy";
    case Step::editText:
        return "Edit Text, a stroke and Save";
    case Step::pageManager:
        return "a stroke, the page manager's Done and Save";
    case Step::compress:
        return "Compress";
    case Step::rotate:
        return "Rotate";
    }
    return {};
}

const QString newWord = QStringLiteral("Quokkaberry");

// How the input reads: as the program showed each page (empty where it
// read none), and as Poppler and mutool read it.
struct InputReading {
    QStringList shown;
    Texts readers;
    Counted counted;
    QStringList qpdfErrors;
};

// What a case wrote and what it asks of the written file.
struct Written {
    std::string what;
    qsizetype file = 0; // of shownFiles
    QString path;
    QList<int> sources; // the input's page at each written page
    int edited = -1;    // the written page whose text was replaced
    int strokeAt = -1;  // where the stroke must be
    QUuid stroke;
};

QStringList programTexts(const PdfDocument& document)
{
    QStringList shown;
    for (int i = 0; i < document.pageCount(); ++i)
        shown.append(document.isReadablePage(i) ? document.page(i).plainText().simplified() : QString());
    return shown;
}

// The text of page `page`'s first block replaced by newWord.
bool replaceText(test::PageEditPieces& run, int page)
{
    const QList<PageTextBlock> blocks = extractTextBlocks(run.session.pdfDocument.page(page), page);
    if (blocks.isEmpty())
        return false;
    const PageTextBlock& block = blocks.first();
    const TextRun& run0 = block.attributedText.runAt(0);
    AttributedText edited;
    edited.append(TextRun{newWord, run0.font, run0.color});
    edited.lineSpacing = block.attributedText.lineSpacing;
    run.pageEdits.commitTextEdits(block, TextEditCommitResult{edited, block.pageRect});
    run.settle();
    return run.session.hasEdits;
}

// The user's copy of `input`, in `folder`.
QString placed(const QString& input, const QString& folder)
{
    const QString path = QDir(folder).filePath(QFileInfo(input).fileName());
    EXPECT_TRUE(QFile::copy(input, path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// A stroke on `file`'s marked page of the user's copy in `folder`, then
// Save, or Save a Copy.
void writeWithStroke(const ShownFile& file, Step step, const QString& input, const QString& folder, Written& written)
{
    const QString path = placed(input, folder);
    test::OutputEditor editor(path);
    for (int i = 0; i < editor.editor.session.pdfDocument.pageCount(); ++i)
        written.sources.append(i);
    const InkAnnotation stroke = test::inkStroke(file.marked);
    written.stroke = stroke.id;
    written.strokeAt = file.marked;
    editor.editor.store().addAnnotation(AnyAnnotation(stroke));
    editor.editor.session.hasEdits = true;
    if (step == Step::stroke) {
        const SaveStatus saved = editor.editor.save.saveCommand();
        ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();
        written.path = path;
        return;
    }
    const QString copy = QDir(folder).filePath(QStringLiteral("copy.pdf"));
    ASSERT_TRUE(editor.saveCopy(copy)) << editor.alertTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(test::fileBytes(path), test::fileBytes(input)) << "the document's own file is left as it was";
    written.path = copy;
}

// Edit Text replaces the text of `file`'s marked page, a stroke goes on it,
// and Save; what it wrote is kept in `folder`, which outlives the editor's
// own.
void writeWithEditText(const ShownFile& file, const QString& input, const QString& folder, Written& written)
{
    test::PageEditPieces run;
    const QString path = fixtureCopy(run.env, input);
    test::scriptSavePrompts(run.save);
    run.open(path);
    for (int i = 0; i < run.session.pdfDocument.pageCount(); ++i)
        written.sources.append(i);
    ASSERT_TRUE(replaceText(run, file.marked));
    written.edited = file.marked;
    const InkAnnotation stroke = test::inkStroke(file.marked);
    written.stroke = stroke.id;
    written.strokeAt = file.marked;
    run.store().addAnnotation(AnyAnnotation(stroke));
    run.session.hasEdits = true;
    const SaveStatus saved = run.save.saveCommand();
    ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();
    written.path = QDir(folder).filePath(QStringLiteral("written.pdf"));
    ASSERT_TRUE(QFile::copy(path, written.path));
}

// The page manager's change, a stroke on the first page it leaves after the
// change's, Done and Save.
void writeWithPageManager(const ShownFile& file, const QString& input, const QString& folder, Written& written)
{
    const QString path = placed(input, folder);
    test::SavePieces pieces;
    pieces.open(path);
    const PdfDocument document = pieces.session.pdfDocument;
    written.sources = test::pagesAfter(document.pageCount(), file.change);
    const InkAnnotation stroke = test::inkStroke(file.marked);
    pieces.store().addAnnotation(AnyAnnotation(stroke));
    written.stroke = stroke.id;
    written.strokeAt = int(written.sources.indexOf(file.marked));
    PageManagerModel model(document, pieces.store().annotations(), pieces.session.originals);
    test::makeChange(model, file.change);
    const SaveStatus saved = test::pageManagerDoneAndSave(pieces, model);
    ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();
    written.path = path;
}

// A one-shot tool on the user's copy of `input`: Compress, or Rotate
// turning `file`'s marked page. Its output is kept in `folder`.
void writeWithTool(const ShownFile& file, Step step, const QString& input, const QString& folder, Written& written)
{
    const QString path = placed(input, folder);
    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    PdfDocument document = opened.value();
    for (int i = 0; i < document.pageCount(); ++i)
        written.sources.append(i);
    ToolRun run;
    const ToolStatus status = step == Step::compress
        ? compressPDFFile(run, document, path, QStringLiteral("out"), 2)
        : rotatePagesToFile(run, document, QStringLiteral("out"), {file.marked}, 90);
    ASSERT_TRUE(status.ok()) << status.error().text.toStdString();
    const ToolResult<PublishedOutputs> published = run.publish();
    ASSERT_TRUE(published.ok());
    // A compressed copy that gains nothing is not kept: the input stands.
    if (published.value().paths.isEmpty())
        return;
    written.path = QDir(folder).filePath(QStringLiteral("written.pdf"));
    ASSERT_TRUE(QFile::copy(published.value().paths.first(), written.path));
}

// Whether a reader's text of a page is the program's: both empty, or most
// words shared.
bool readsAsShown(const QString& text, const QString& shown)
{
    return text.isEmpty() == shown.isEmpty() && (shown.isEmpty() || samePage(text, shown));
}

// Each written page but the edited one as the program showed its input
// page, and as `reader` read that page of the input or, where readers read
// it apart, as `other` did.
void expectReaderPages(const char* reader, const QStringList& now, const QStringList& input, const QStringList& other,
                       const InputReading& reading, const Written& written)
{
    ASSERT_GE(now.size(), written.sources.size()) << reader << " reads as many pages";
    for (qsizetype p = 0; p < written.sources.size(); ++p) {
        const int source = written.sources[p];
        if (p == written.edited) {
            // Readers may part the word where the new text's glyphs stand apart.
            EXPECT_TRUE(QString(now[p]).remove(QLatin1Char(' ')).contains(newWord))
                << reader << ", the edited page: " << now[p].toStdString();
            continue;
        }
        EXPECT_TRUE(readsAsShown(now[p], reading.shown.value(source)))
            << reader << ", page " << p + 1 << ": " << now[p].left(80).toStdString() << " / shown "
            << reading.shown.value(source).left(80).toStdString();
        EXPECT_TRUE(readsAsBefore(now[p], input.value(source), other.value(source)))
            << reader << ", page " << p + 1 << ": " << now[p].left(80).toStdString() << " / input "
            << input.value(source).left(80).toStdString();
    }
}

QStringList pdfjsTexts(const QList<test::PdfjsPage>& pages)
{
    QStringList texts;
    for (const test::PdfjsPage& page : pages)
        texts.append(page.text);
    return texts;
}

} // namespace

TEST(DamagedFileShownAndSaved, EveryReaderReadsEachPageAsTheProgramShowedIt)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "pdfinfo", "mutool", "qpdf");
    test::TempEnvironment env;
    std::vector<InputReading> inputs(std::size(shownFiles));
    std::vector<Written> cases;
    int folders = 0;
    for (const ShownFile& file : shownFiles) {
        const QString input = QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(file.name);
        InputReading& reading = inputs[size_t(&file - shownFiles)];
        reading.counted = countedBy(input);
        ASSERT_GT(reading.counted.poppler, 0) << file.name;
        reading.readers = readersTexts(input, reading.counted.poppler);
        reading.qpdfErrors = qpdfErrors(input);
        {
            const PdfDocument document = PdfDocument::openFile(input).value();
            ASSERT_EQ(document.pageCount(), reading.counted.poppler) << file.name;
            reading.shown = programTexts(document);
        }
        for (const Step step : steps) {
            Written written;
            written.what = std::string(file.name) + ", " + shownStepName(step);
            written.file = &file - shownFiles;
            SCOPED_TRACE(written.what);
            const QString folder = QDir(env.root()).filePath(QString::number(folders++));
            ASSERT_TRUE(QDir().mkpath(folder));
            if (step == Step::pageManager)
                writeWithPageManager(file, input, folder, written);
            else if (step == Step::compress || step == Step::rotate)
                writeWithTool(file, step, input, folder, written);
            else if (step == Step::editText)
                writeWithEditText(file, input, folder, written);
            else
                writeWithStroke(file, step, input, folder, written);
            if (!written.path.isEmpty())
                cases.push_back(written);
        }
    }

    // pdf.js once for the table: the inputs, then what each case wrote.
    QStringList files;
    for (const ShownFile& file : shownFiles)
        files.append(QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(file.name));
    for (const Written& written : cases)
        files.append(written.path);
    const std::optional<QList<QList<test::PdfjsPage>>> pdfjs = test::pdfjsPagesOfEach(files);

    for (size_t k = 0; k < cases.size(); ++k) {
        const Written& written = cases[k];
        SCOPED_TRACE(written.what);
        const InputReading& reading = inputs[size_t(written.file)];
        const Texts now = readersTexts(written.path, int(written.sources.size()));
        expectReaderPages("Poppler", now.poppler, reading.readers.poppler, reading.readers.mutool, reading, written);
        expectReaderPages("mutool", now.mutool, reading.readers.mutool, reading.readers.poppler, reading, written);
        expectCounted(countedBy(written.path), reading.counted, int(written.sources.size()) - reading.counted.poppler);
        for (const QString& error : qpdfErrors(written.path))
            EXPECT_TRUE(reading.qpdfErrors.contains(error)) << error.toStdString();
        if (!written.stroke.isNull())
            EXPECT_EQ(test::pageInFile(written.path, written.stroke), written.strokeAt) << "the stroke on its page";
        if (pdfjs) {
            const QStringList before = pdfjsTexts(pdfjs->at(written.file));
            expectReaderPages("pdf.js", pdfjsTexts(pdfjs->at(qsizetype(std::size(shownFiles)) + qsizetype(k))), before,
                              reading.readers.poppler, reading, written);
        }
    }
}
