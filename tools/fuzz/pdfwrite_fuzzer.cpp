// libFuzzer entry for the PDF writer of the MuPDF layer: every write, clone
// and edit reads the open document and never changes its pages, and what a
// write hands back opens again with the pages the document shows. A save
// that appends to a damaged file keeps the file's bytes in front.
//
// With DAVU_FUZZ_WRITE_SEEDS=<folder> set, the binary writes the test
// suite's small fixture PDFs into that folder and exits instead.
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include "support/DamagedPdf.h"
#include "support/DestinationsPdf.h"
#include "support/InlineAnnotationsPdf.h"
#include "support/LinkedPdf.h"
#include "support/PdfFixtureBuilder.h"
#include "support/RichPdf.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace davu;

namespace {

// Outcomes over the run, printed at exit: how much of the writer the inputs reached.
struct Tally {
    std::atomic<long> inputs{0}, opened{0}, locked{0}, writes{0}, writesFailed{0}, clones{0}, clonesFailed{0},
        fileWrites{0}, fileWritesFailed{0}, edited{0}, appended{0}, appendsFailed{0}, changedByFirstRead{0},
        annotated{0}, savesAppended{0}, savesWhole{0}, savesFailed{0};
};
Tally tally;

void printTally()
{
    if (tally.inputs == 0) // the parent of -fork runs no input itself
        return;
    std::fprintf(stderr,
                 "pdfwrite tally: inputs %ld, opened %ld, locked %ld, page count changed by the first read %ld; "
                 "writeToData ok %ld failed %ld; clone ok %ld failed %ld; writeToFile ok %ld failed %ld; "
                 "edited %ld; appended ok %ld failed %ld; annotated %ld, saved appended to damage %ld, whole %ld, "
                 "failed %ld\n",
                 tally.inputs.load(), tally.opened.load(), tally.locked.load(), tally.changedByFirstRead.load(),
                 tally.writes.load(), tally.writesFailed.load(), tally.clones.load(), tally.clonesFailed.load(),
                 tally.fileWrites.load(), tally.fileWritesFailed.load(), tally.edited.load(), tally.appended.load(),
                 tally.appendsFailed.load(), tally.annotated.load(), tally.savesAppended.load(),
                 tally.savesWhole.load(), tally.savesFailed.load());
}

[[noreturn]] void broken(const char* what, int expected, int actual)
{
    std::fprintf(stderr, "pdfwrite invariant broken: %s (expected %d, got %d)\n", what, expected, actual);
    std::abort();
}

// The leaves the page tree holds, counted as the writer counts them: a kid
// that is no page tree node is a leaf, a node met again on its own path or
// deeper than 64 levels counts nothing. A write may hold a tree whose /Count
// disagrees with its leaves to the leaves.
int leavesUnder(const PdfObject& node, int depth, QSet<int>& path)
{
    const int num = node.objectNumber();
    if (depth > 64 || (num > 0 && path.contains(num)))
        return 0;
    const PdfObject kids = node.get(u"Kids");
    if (!kids.isArray())
        return 1;
    if (num > 0)
        path.insert(num);
    int leaves = 0;
    for (int i = 0, n = kids.size(); i < n; ++i)
        leaves += leavesUnder(kids.at(i), depth + 1, path);
    path.remove(num);
    return leaves;
}

int pageLeaves(const PdfDocument& document)
{
    const PdfObject root = PdfObject::catalog(document).get(u"Pages");
    QSet<int> path;
    return root.isDictionary() ? leavesUnder(root, 0, path) : 0;
}

// The open document still shows `pages` pages.
void expectUnchanged(const PdfDocument& document, int pages, const char* after)
{
    if (const int now = document.pageCount(); now != pages)
        broken(after, pages, now);
}

// A written copy holds the pages the open document shows.
void expectPages(const PdfDocument& copy, int pages, int /*leaves*/, const char* what)
{
    const int written = copy.pageCount();
    if (written != pages)
        broken(what, pages, written);
}

void expectReopens(const QByteArray& bytes, int pages, int leaves, const char* what)
{
    PdfResult<PdfDocument> reopened = PdfDocument::openData(bytes);
    if (!reopened.ok())
        broken(what, pages, -1);
    expectPages(reopened.value(), pages, leaves, what);
}

QString outputPath()
{
    static std::unique_ptr<QTemporaryDir> folder = [] {
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/davu-pdfwrite-fuzz-XXXXXX"));
        if (!dir->isValid()) {
            std::fprintf(stderr, "pdfwrite fuzzer: no temporary folder\n");
            std::exit(1);
        }
        return dir;
    }();
    return folder->filePath(QStringLiteral("out.pdf"));
}

// The first page the document reads, or a null page.
PdfPage firstReadable(const PdfDocument& document, int pages)
{
    int readable = 0;
    while (readable < pages && !document.isReadablePage(readable))
        ++readable;
    return readable < pages ? document.page(readable) : PdfPage();
}

// An annotation on the first page the document reads, then Save as the
// editor saves: a damaged file gets the change appended to its bytes, which
// stay in front as they were; saved again, the same update follows them.
void annotateAndSave(const PdfDocument& document, const QByteArray& input, int pages, int leaves)
{
    PdfPage page = firstReadable(document, pages);
    if (page.isNull()
        || !page.addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 40, 20))).ok())
        return;
    ++tally.annotated;
    expectUnchanged(document, pages, "open document's page count after an annotation");
    const QString path = outputPath();
    for (int round = 0; round < 2; ++round) {
        const PdfResult<PdfWritten> saved = document.writeToFile(path);
        expectUnchanged(document, pages, "open document's page count after saving an annotation");
        if (!saved.ok()) {
            ++tally.savesFailed;
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            broken("a save reported success but left no readable file", pages, -1);
        const QByteArray bytes = file.readAll();
        if (saved.value().appended) {
            ++tally.savesAppended;
            if (!bytes.startsWith(input))
                broken("an update appended to a damaged file does not start with its bytes", int(input.size()),
                       int(bytes.size()));
        } else {
            ++tally.savesWhole;
        }
        expectReopens(bytes, pages, leaves, "page count of a save with an annotation");
    }
    QFile::remove(path);
}

void exercise(const QByteArray& input)
{
    ++tally.inputs;
    PdfResult<PdfDocument> opened = PdfDocument::openData(input);
    if (!opened.ok())
        return;
    ++tally.opened;
    const PdfDocument document = opened.value();
    if (document.isLocked()) {
        ++tally.locked;
        return;
    }
    // MuPDF repairs a damaged file the first time a read meets an object
    // that does not parse, which may change the pages it shows, whoever
    // reads. The page tree is read first, as a viewer does, so that what the
    // writes are held to is the document as the user sees it; the page
    // lookups with MuPDF's page map in place are read too, which once kept
    // a reference to every page.
    const int shownAtOpen = document.pageCount();
    pageLeaves(document);
    (void)document.pageFrames();
    (void)document.unreadablePages();
    const int pages = document.pageCount();
    const int leaves = pageLeaves(document);
    if (pages != shownAtOpen)
        ++tally.changedByFirstRead;

    PdfResult<QByteArray> written = document.writeToData();
    expectUnchanged(document, pages, "open document's page count after writeToData");
    if (written.ok()) {
        ++tally.writes;
        expectReopens(written.value(), pages, leaves, "page count of the bytes writeToData gave");
    } else {
        ++tally.writesFailed;
    }

    PdfResult<PdfDocument> copy = document.clone();
    expectUnchanged(document, pages, "open document's page count after clone");
    if (copy.ok()) {
        ++tally.clones;
        expectPages(copy.value(), pages, leaves, "page count of the clone");
    } else {
        ++tally.clonesFailed;
    }

    const QString path = outputPath();
    const PdfResult<PdfWritten> toFile = document.writeToFile(path);
    expectUnchanged(document, pages, "open document's page count after writeToFile");
    if (toFile.ok()) {
        ++tally.fileWrites;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            broken("writeToFile reported success but left no readable file", pages, -1);
        expectReopens(file.readAll(), pages, leaves, "page count of the file writeToFile wrote");
    } else {
        ++tally.fileWritesFailed;
    }
    QFile::remove(path);

    annotateAndSave(document, input, pages, leaves);

    // A small edit, then the whole write and the appended update again.
    PdfPage first = firstReadable(document, pages);
    if (first.isNull() || !first.setRotation(90).ok())
        return;
    ++tally.edited;
    expectUnchanged(document, pages, "open document's page count after an edit");
    PdfResult<QByteArray> edited = document.writeToData();
    expectUnchanged(document, pages, "open document's page count after writing an edit");
    if (edited.ok())
        expectReopens(edited.value(), pages, leaves, "page count of an edit written whole");
    PdfWriteOptions append;
    append.incremental = true;
    PdfResult<QByteArray> update = document.writeToData(append);
    expectUnchanged(document, pages, "open document's page count after appending an edit");
    if (update.ok()) {
        ++tally.appended;
        expectReopens(update.value(), pages, leaves, "page count of an edit appended");
    } else {
        ++tally.appendsFailed;
    }
}

// The test suite's own small PDFs, as seeds.
void writeSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::fprintf(stderr, "cannot write seed %s\n", qPrintable(name));
    };
    const std::pair<const char*, test::PdfDamage> damages[] = {
        {"three-pages", test::PdfDamage::none},
        {"three-pages-kids-entry-flipped", test::PdfDamage::kidsEntryFlipped},
        {"three-pages-page-type-flipped", test::PdfDamage::pageTypeFlipped},
        {"three-pages-count-too-large", test::PdfDamage::countTooLarge},
        {"three-pages-cut-at-last-page", test::PdfDamage::cutAtLastPage},
        {"three-pages-page-obj-line-flipped", test::PdfDamage::pageObjLineFlipped},
        {"three-pages-first-two-hit", test::PdfDamage::firstTwoPagesHit},
    };
    for (const auto& [name, damage] : damages)
        put(QString::fromLatin1(name) + QStringLiteral(".pdf"), test::threePagePdf(damage));
    put(QStringLiteral("direct-kids.pdf"), test::directKidsPdf());
    put(QStringLiteral("rich.pdf"), test::richPdf());
    put(QStringLiteral("destinations.pdf"), test::destinationsPdf());
    put(QStringLiteral("inline-annotations.pdf"), test::inlineAnnotationsPdf());
    put(QStringLiteral("linked.pdf"), test::linkedPdf());
    test::FixturePage rotated;
    rotated.rotate = 270;
    rotated.cropBox = QRectF(20, 20, 500, 700);
    rotated.lines = {QStringLiteral("Rotated"), QStringLiteral("page")};
    put(QStringLiteral("builder-compressed.pdf"),
        test::PdfFixtureBuilder().addPages(2).addPage(rotated).setCompressContent(true).setInfo(QStringLiteral("T")).build());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** argv)
{
    // Appearance drawing may reach fonts, which want a GUI application.
    // Qt gets an argument list of its own: it would take libFuzzer's flags.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    static QGuiApplication app(qtArgc, qtArgv);
    if (const QByteArray seeds = qgetenv("DAVU_FUZZ_WRITE_SEEDS"); !seeds.isEmpty()) {
        writeSeeds(QFile::decodeName(seeds));
        std::exit(0);
    }
    std::atexit(printTally);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    exercise(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
