// The page manager's Done and Save on a damaged file: the file's own page
// tree changes where it stands and is appended to the file's bytes, so that
// every page the user did not touch reads as before for Poppler and MuPDF,
// and the readers count the pages the user left.
#include "editor/EditorPagesController.h"
#include "editor/EditorSidePanels.h"
#include "model/AnnotationStore.h"
#include "model/AnyAnnotation.h"
#include "model/InkAnnotation.h"
#include "pages/PageManagerModel.h"
#include "platform/pdf/PdfPage.h"

#include "editor/PageManagerDoneAndSave.h"
#include "editor/SavePieces.h"
#include "support/ExternalTools.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

using namespace davu;

namespace {

QString managedCopy(const test::TempEnvironment& env, const char* name)
{
    const QString path = QDir(env.root()).filePath(QLatin1String(name));
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(name), path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

QByteArray bytesOfManaged(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How many pages qpdf and Poppler count.
struct Counted {
    int qpdf = -1;
    int poppler = -1;
    bool operator==(const Counted&) const = default;
};

Counted countedBy(const QString& path)
{
    Counted counted;
    const test::ToolRun qpdf =
        test::runTool(test::findTool(QStringLiteral("qpdf")), {QStringLiteral("--show-npages"), path},
                      {test::ToolChannels::Separate});
    counted.qpdf = qpdf.out.trimmed().toInt();
    const test::ToolRun info = test::runTool(test::findTool(QStringLiteral("pdfinfo")), {path},
                                             {test::ToolChannels::Separate});
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    if (const QRegularExpressionMatch found = pages.match(QString::fromUtf8(info.out)); found.hasMatch())
        counted.poppler = found.captured(1).toInt();
    return counted;
}

std::ostream& operator<<(std::ostream& out, const Counted& counted)
{
    return out << "qpdf " << counted.qpdf << ", Poppler " << counted.poppler;
}

// The errors qpdf --check names (without the file's name, which differs).
QStringList qpdfErrors(const QString& path)
{
    const test::ToolRun run = test::runTool(test::findTool(QStringLiteral("qpdf")), {QStringLiteral("--check"), path});
    QStringList errors;
    for (QString line : QString::fromUtf8(run.out).split(QLatin1Char('\n'))) {
        if (!line.contains(QStringLiteral("ERROR")))
            continue;
        errors.append(line.replace(path, QStringLiteral("FILE")).simplified());
    }
    return errors;
}

// Each page's text for both readers.
struct Texts {
    QStringList poppler;
    QStringList mutool;
};

Texts managedTexts(const QString& path, int pages)
{
    return {test::popplerPageTexts(path, pages), test::mutoolPageTexts(path, pages)};
}

// The words of a page's text, as both readers spell them: they write
// ligatures apart (MuPDF as a replacement character, Poppler as letters)
// and lay lines out in other orders.
QSet<QString> wordsOf(QString text)
{
    static const QRegularExpression ligature(QStringLiteral("ffi|ffl|ff|fi|fl|[\\x{fb00}-\\x{fb06}\\x{fffd}]"));
    static const QRegularExpression apart(QStringLiteral("[^A-Za-z0-9]+"));
    QSet<QString> words;
    for (const QString& word : text.replace(ligature, QString()).split(apart, Qt::SkipEmptyParts)) {
        if (word.size() > 2)
            words.insert(word);
    }
    return words;
}

// Whether two readings are of one page: most of their words are shared.
bool samePage(const QString& a, const QString& b)
{
    const QSet<QString> wordsA = wordsOf(a);
    const QSet<QString> wordsB = wordsOf(b);
    const qsizetype shared = QSet<QString>(wordsA).intersect(wordsB).size();
    return shared * 10 >= 8 * std::max(wordsA.size(), wordsB.size()) && shared > 0;
}

// Whether a reader reads a written page as it read the input's: as before,
// or, where the readers read the input's page apart (one read nothing there,
// or another page: a node it could not read), as the other reader read it:
// that node, changed and written again as the other readers read it, now
// gives it the page.
bool readsAsBefore(const QString& written, const QString& input, const QString& otherInput)
{
    if (written == input)
        return true;
    return !samePage(input, otherInput) && samePage(written, otherInput);
}

// Both readers read the written file's pages as they read the input's at
// `sources` (-1: a page that is new, read as empty); the page at `turned`
// (which lays its lines out anew) with the same words.
void expectPages(const Texts& written, const Texts& input, const QList<int>& sources, qsizetype turned = -1)
{
    for (qsizetype p = 0; p < sources.size(); ++p) {
        const int source = sources[p];
        const QString poppler = source < 0 ? QString() : input.poppler.value(source);
        const QString mutool = source < 0 ? QString() : input.mutool.value(source);
        if (p == turned) {
            EXPECT_TRUE(samePage(written.poppler.value(p), poppler)) << "Poppler, turned page " << p + 1;
            EXPECT_TRUE(samePage(written.mutool.value(p), mutool) || samePage(written.mutool.value(p), poppler))
                << "mutool, turned page " << p + 1;
            continue;
        }
        EXPECT_TRUE(readsAsBefore(written.poppler.value(p), poppler, mutool))
            << "Poppler, page " << p + 1 << " (input page " << source + 1
            << "): " << written.poppler.value(p).left(80).toStdString() << " / " << poppler.left(80).toStdString();
        EXPECT_TRUE(readsAsBefore(written.mutool.value(p), mutool, poppler))
            << "mutool, page " << p + 1 << " (input page " << source + 1
            << "): " << written.mutool.value(p).left(80).toStdString() << " / " << mutool.left(80).toStdString();
    }
}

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

// Files whose tree every reader reads in the document's order once it is
// written from the document's reading. (Where some reader finds pages
// elsewhere however it is written, as in damaged-kids-36-pages.pdf, the
// document is built anew: DamagedFileSaves.)
const char* const damagedFiles[] = {
    // MuPDF's repair loses every object after a string left open.
    "damaged-string-swallows-every-page.pdf",
    // MuPDF's repaired reading holds no page's contents.
    "damaged-rfaq-save-empties-every-page.pdf",
    // Nodes MuPDF gives up, read leniently; its last page nothing reads.
    "damaged-rintro-pages-reordered.pdf",
    // Nodes read leniently; pages 68 to 78 nothing reads.
    "damaged-rints-page-69-given-another-page.pdf",
    // A node read leniently in a three-page file.
    "damaged-3-pages-qpdf-recovers.pdf",
    // The first page lost whole, kept as the file holds it.
    "damaged-3-pages-first-unreadable.pdf",
};

// Whether the save appended the tree's change alone, not the document
// written whole again.
void expectChangeAlone(const QString& path, const QByteArray& before)
{
    const qsizetype appended = bytesOfManaged(path).size() - before.size();
    EXPECT_LT(appended, 4096 + before.size() / 10) << appended << " bytes appended to " << before.size();
}

} // namespace

TEST(DamagedFilePageManager, DeletingAPageAppendsTheTreeAndKeepsEveryOtherPage)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "pdfinfo", "mutool", "qpdf");
    for (const char* name : damagedFiles) {
        SCOPED_TRACE(name);
        test::TempEnvironment env;
        const QString path = managedCopy(env, name);
        const QByteArray before = bytesOfManaged(path);
        const Counted counted = countedBy(path);
        const Texts input = managedTexts(path, counted.poppler);
        const QStringList inputErrors = qpdfErrors(path);

        test::SavePieces pieces;
        pieces.open(path);
        const PdfDocument document = pieces.session.pdfDocument;
        ASSERT_TRUE(document.isDamaged());
        const int pages = document.pageCount();
        ASSERT_EQ(pages, counted.poppler);
        // A page in the middle the document reads, and a stroke on the one after it.
        int deleted = pages / 2;
        while (deleted < pages && !document.isReadablePage(deleted))
            ++deleted;
        ASSERT_LT(deleted + 1, pages);
        const bool marked = document.isReadablePage(deleted + 1);
        if (marked)
            addInk(pieces.store(), deleted + 1);

        PageManagerModel model(document, pieces.store().annotations(), pieces.session.originals);
        model.toggleSelection(model.items()[deleted].id);
        model.removeSelected();
        const SaveStatus saved = test::pageManagerDoneAndSave(pieces, model);
        ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();
        EXPECT_EQ(pieces.session.pdfDocument.pageCount(), pages - 1);

        // The file's bytes, the tree's change after them.
        EXPECT_TRUE(bytesOfManaged(path).startsWith(before));
        expectChangeAlone(path, before);
        EXPECT_EQ(countedBy(path), (Counted{counted.qpdf - 1, counted.poppler - 1}));
        // A page keeps its object: each reader reads input page i at i, or
        // at i - 1 after the deleted one.
        QList<int> sources;
        for (int i = 0; i < pages; ++i) {
            if (i != deleted)
                sources.append(i);
        }
        expectPages(managedTexts(path, pages - 1), input, sources);
        for (const QString& error : qpdfErrors(path))
            EXPECT_TRUE(inputErrors.contains(error)) << error.toStdString();
        if (marked)
            EXPECT_TRUE(holdsInk(PdfDocument::openFile(path).value().page(deleted)));
    }
}

TEST(DamagedFilePageManager, AMovedAndAnAddedPageGoInWhereTheUserPutThem)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "pdfinfo", "mutool", "qpdf");
    // A tree MuPDF reads as the file holds it, and one it reads leniently.
    for (const char* name : {"damaged-rfaq-save-empties-every-page.pdf", "damaged-rintro-pages-reordered.pdf"}) {
        SCOPED_TRACE(name);
        test::TempEnvironment env;
        const QString path = managedCopy(env, name);
        const QByteArray before = bytesOfManaged(path);
        const Counted counted = countedBy(path);
        const Texts input = managedTexts(path, counted.poppler);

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
        EXPECT_TRUE(bytesOfManaged(path).startsWith(before));
        expectChangeAlone(path, before);
        EXPECT_EQ(countedBy(path), (Counted{counted.qpdf + 1, counted.poppler + 1}));
        expectPages(managedTexts(path, counted.poppler + 1), input, sources, turned);
        const PdfDocument reread = PdfDocument::openFile(path).value();
        for (int p = 0; p < int(sources.size()); ++p) {
            if (sources[p] >= 0)
                EXPECT_EQ(reread.page(p).rotation(), sources[p] == 30 ? (turnedBefore + 90) % 360 : turnedBefore) << p;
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
