// Tools on damaged files with pages the program cannot read but other
// readers read on. Rotate, Split, Merge and the overlays (Watermark, Page
// numbers, Header & footer, Background) carry such a page as the file holds
// it (an update of the file itself): each page Poppler reads of the input
// it reads of the outputs, in the same fonts, and the tools name the pages
// they could not change. An overlay leaves a page as the file holds it
// too where this program reads the page's own dictionary otherwise than
// other readers do. A write that cannot carry them (a new protection) is
// refused, naming the page (Compress: CompressCarryTest.cpp).
#include "DoctoolsTestSupport.h"

#include "doctools/OverlayEngine.h"
#include "doctools/PageOrganisation.h"
#include "doctools/PagePlacement.h"
#include "strings/Strings.h"
#include "support/DamagedPdf.h"
#include "support/ExternalTools.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <functional>

namespace davu::test {
namespace {

struct UnreadPageCase {
    const char* file;        // in tests/platform/damaged
    QList<int> unread;       // the pages (0-based) the program cannot read
    bool othersReadText;     // Poppler reads text on one of them
};

const UnreadPageCase unreadPageCases[] = {
    // A node counts three pages but lists two: Poppler reads the pages the
    // kids list, one more than the program reads at their places.
    {"node-counts-more-pages-than-it-holds.pdf", {2}, true},
    {"pages-root-is-its-own-parent-first-page-unreadable.pdf", {0}, true},
    {"encrypt-entry-names-missing-object-first-page-unreadable.pdf", {0}, true},
    // Nothing reads its first page: carried all the same.
    {"damaged-3-pages-first-unreadable.pdf", {0}, false},
    // As the first, and the first two pages share a resources object whose
    // font dictionary holds a key that is no name: Poppler reads a font
    // there that this program does not.
    {"shared-resources-key-not-a-name-third-page-unreadable.pdf", {2}, true},
};

int popplerPageCount(const QString& path)
{
    const davu::test::ToolRun info = runTool(findTool(QStringLiteral("pdfinfo")), {path}, {ToolChannels::Separate});
    for (const QByteArray& line : info.out.split('\n')) {
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

QString copiedFixture(const TempEnvironment& env, const char* file)
{
    const QString path = QDir(env.root()).filePath(QLatin1String(file));
    if (!QFile::copy(QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(file), path))
        return {};
    return path;
}

// Every page's text as Poppler reads it, pages it reads nothing on left out,
// as a list of sorted characters per page: a turned page's words may come
// in another order. The characters of `added` (a tool's own text) are left
// out.
QStringList popplerPagesRead(const QString& path, const QString& added = {})
{
    QStringList read;
    const int pages = popplerPageCount(path);
    for (const QString& text : popplerPageTexts(path, std::max(pages, 0))) {
        QString chars = QString(text).remove(QLatin1Char(' '));
        for (QChar c : added)
            chars.remove(c);
        std::sort(chars.begin(), chars.end());
        if (!chars.isEmpty())
            read.append(chars);
    }
    read.sort();
    return read;
}

// The fonts Poppler names on each page, where given those not in `known`
// left out (a tool's own), one sorted list per page, the lists sorted: as
// the pages read, wherever a tool put them.
QStringList popplerFontsRead(const QString& path, const QSet<QString>* known = nullptr)
{
    QStringList read;
    const int pages = popplerPageCount(path);
    for (int page = 1; page <= pages; ++page) {
        const davu::test::ToolRun fonts =
            runTool(findTool(QStringLiteral("pdffonts")),
                    {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), path},
                    {ToolChannels::Separate});
        QStringList names;
        // Two lines of heading, then a font a line, its name first.
        for (const QByteArray& line : fonts.out.split('\n').mid(2)) {
            const QString name = QString::fromUtf8(line.simplified().split(' ').value(0));
            if (!name.isEmpty() && (!known || known->contains(name)))
                names.append(name);
        }
        names.sort();
        read.append(names.join(QLatin1Char(',')));
    }
    read.sort();
    return read;
}

QSet<QString> fontNames(const QStringList& read)
{
    QSet<QString> names;
    for (const QString& page : read) {
        for (const QString& name : page.split(QLatin1Char(','), Qt::SkipEmptyParts))
            names.insert(name);
    }
    return names;
}

struct UnreadPageTool {
    const char* name;
    // `path` is the input's file.
    std::function<ToolStatus(davu::ToolRun& run, PdfDocument& input, const QString& path, const QString& other)> run;
    // The outputs hold the pages of another, sound file after the input's.
    bool addsOther = false;
    // The text the tool puts on the pages it reads.
    const char* adds = "";
};

// Not a character of the inputs' texts.
const QString mark = QStringLiteral("#");

// The overlay tools, each putting `mark` on the pages (Background puts a
// colour under them).
ToolStatus madeOverlay(const ToolResult<OverlayPath>& made)
{
    return made.ok() ? ToolStatus() : toolFailure(made.error());
}

OverlayTarget overlayOf(const QString& path, bool below = false)
{
    return OverlayTarget{path, QStringLiteral("in-overlaid"), below, watermarkArtifactProperties()};
}

QList<int> allPages(const PdfDocument& document)
{
    QList<int> every;
    for (int i = 0; i < document.pageCount(); ++i)
        every.append(i);
    return every;
}

// The one output a run published (its file into `path` where given), after
// checking that it names the pages kept as the file holds them and holds as
// many pages as its input.
PdfDocument publishedKeepingUnread(davu::ToolRun& run, const QList<int>& unread, int pages, QString* path = nullptr)
{
    const ToolResult<PublishedOutputs> published = run.publish();
    EXPECT_TRUE(published.ok());
    if (!published.ok() || published.value().paths.size() != 1) {
        ADD_FAILURE() << "one output expected";
        return {};
    }
    EXPECT_EQ(published.value().notes,
              QStringList{Strings::format(Strings::toolsKeptUnreadable(), Strings::pageList(unread))});
    if (path)
        *path = published.value().paths.front();
    PdfDocument written = openPdfFile(published.value().paths.front());
    EXPECT_EQ(written.pageCount(), pages);
    return written;
}

const UnreadPageTool unreadPageTools[] = {
    {"rotate",
     [](davu::ToolRun& run, PdfDocument& input, const QString&, const QString&) {
         return rotatePagesToFile(run, input, QStringLiteral("in"), allPages(input), 90);
     }},
    {"split",
     [](davu::ToolRun& run, PdfDocument& input, const QString&, const QString&) {
         return splitPDF(run, input, QStringLiteral("in"), SplitMode{SplitMode::everyPage{}});
     }},
    {"merge",
     [](davu::ToolRun& run, PdfDocument& input, const QString&, const QString& other) {
         return mergePDFs(run, {input, openPdfFile(other)}, QStringLiteral("in"), {});
     },
     true},
    {"reverse",
     [](davu::ToolRun& run, PdfDocument& input, const QString&, const QString&) {
         return writeReversedPages(run, input, QStringLiteral("in"));
     }},
    {"mix",
     [](davu::ToolRun& run, PdfDocument& input, const QString&, const QString& other) {
         return alternateMixPDFs(run, {input, openPdfFile(other)}, QStringLiteral("in"), {});
     },
     true},
    {"watermark",
     [](davu::ToolRun& run, PdfDocument& input, const QString& path, const QString&) {
         return madeOverlay(addWatermark(run, input, overlayOf(path), WatermarkStyle{mark}));
     },
     false, "#"},
    {"page_numbers",
     [](davu::ToolRun& run, PdfDocument& input, const QString& path, const QString&) {
         return madeOverlay(addPageNumbers(run, input, overlayOf(path), PageNumberStyle::plain, 12, input.pageCount(), 4));
     },
     false, "0123456789"},
    {"header_footer",
     [](davu::ToolRun& run, PdfDocument& input, const QString& path, const QString&) {
         return madeOverlay(addHeaderFooter(run, input, overlayOf(path), 1, 12, mark, mark));
     },
     false, "#"},
    {"background",
     [](davu::ToolRun& run, PdfDocument& input, const QString& path, const QString&) {
         return madeOverlay(addBackgroundColor(run, input, overlayOf(path, true), Qt::yellow));
     }},
};

class UnreadPagesToolsTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

// Whatever Poppler reads of the input's pages, it reads of the outputs
// (the other file's pages besides, for merge), and the output holds as many
// pages as the program counts.
TEST_P(UnreadPagesToolsTest, WhatOtherReadersReadOfThePagesIsCarried)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "pdfinfo", "pdffonts");
    const auto [fileIndex, toolIndex] = GetParam();
    const UnreadPageCase& c = unreadPageCases[fileIndex];
    const UnreadPageTool& tool = unreadPageTools[toolIndex];
    SCOPED_TRACE(std::string(tool.name) + " on " + c.file);
    TempEnvironment env;
    const QString input = copiedFixture(env, c.file);
    ASSERT_FALSE(input.isEmpty());
    PdfDocument document = openPdfFile(input);
    ASSERT_EQ(document.unreadablePages(), c.unread);
    const int pages = document.pageCount();
    QStringList before = popplerPagesRead(input, QString::fromLatin1(tool.adds));
    QStringList fontsBefore = popplerFontsRead(input);
    const QString other = QDir(env.root()).filePath(QStringLiteral("other.pdf"));
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(threePagePdf());
    }
    if (tool.addsOther) {
        before += popplerPagesRead(other);
        before.sort();
        fontsBefore += popplerFontsRead(other);
        fontsBefore.sort();
    }

    davu::ToolRun run;
    const ToolStatus status = tool.run(run, document, input, other);
    ASSERT_TRUE(status.ok()) << status.error().text.toStdString();
    const ToolResult<PublishedOutputs> published = run.publish();
    ASSERT_TRUE(published.ok());
    QStringList after;
    QStringList fontsAfter;
    const QSet<QString> fontsRead = fontNames(fontsBefore);
    int written = 0;
    for (const QString& output : published.value().paths) {
        after += popplerPagesRead(output, QString::fromLatin1(tool.adds));
        fontsAfter += popplerFontsRead(output, &fontsRead);
        written += openPdfFile(output).pageCount();
    }
    after.sort();
    fontsAfter.sort();
    EXPECT_EQ(after, before);
    EXPECT_EQ(fontsAfter, fontsBefore);
    EXPECT_EQ(written, tool.addsOther ? pages + openPdfFile(other).pageCount() : pages);
}

INSTANTIATE_TEST_SUITE_P(DamagedFixtures, UnreadPagesToolsTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(unreadPageCases))),
                                            ::testing::Range(0, int(std::size(unreadPageTools)))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             std::string name = unreadPageCases[std::get<0>(info.param)].file;
                             name = name.substr(0, name.size() - 4);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return std::string(unreadPageTools[std::get<1>(info.param)].name) + "_" + name;
                         });

const UnreadPageTool& toolNamed(const char* name)
{
    return *std::find_if(std::begin(unreadPageTools), std::end(unreadPageTools),
                         [name](const UnreadPageTool& tool) { return std::strcmp(tool.name, name) == 0; });
}

// Whether `page` shows what the overlay tool `tool` puts on it.
bool showsOverlay(const PdfPage& page, const char* tool)
{
    if (std::strcmp(tool, "background") != 0)
        return page.plainText().contains(mark);
    // A corner the page's own content leaves blank.
    const PdfResult<QImage> drawn = page.render(QRectF(QPointF(0, 0), page.mediaBox().size()), 0.1);
    return drawn.ok() && drawn.value().pixelColor(1, 1) == QColor(Qt::yellow);
}

// The overlays go on every page whose own dictionary this program reads
// as the file holds it, and the pages they leave as the file holds them
// are named: those it cannot read, and those it reads otherwise than other
// readers do. What Poppler reads of the pages stays.
TEST(UnreadPagesOverlays, EveryPageReadAsTheFileHoldsItTakesTheOverlayAndTheOthersAreNamed)
{
    struct Case {
        const char* file;
        QList<int> kept;
    };
    const Case cases[] = {
        {"node-counts-more-pages-than-it-holds.pdf", {2}},
        // The first two pages' resources read otherwise here: their content
        // takes the overlay all the same, the resources kept as they stand.
        {"shared-resources-key-not-a-name-third-page-unreadable.pdf", {2}},
        // Its first page's type is no name, its font's dictionary has a
        // stray byte: this program reads no text here, Poppler reads page 2.
        {"damaged-3-pages-qpdf-recovers.pdf", {0}},
        // The pages are in an object stream that stops inflating part way:
        // the three it holds whole take the overlay.
        {"object-stream-of-pages-inflates-part-way.pdf", {3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        for (const char* name : {"watermark", "header_footer", "background"}) {
            SCOPED_TRACE(std::string(name) + " on " + c.file);
            TempEnvironment env;
            const QString input = copiedFixture(env, c.file);
            ASSERT_FALSE(input.isEmpty());
            PdfDocument document = openPdfFile(input);
            const int pages = document.pageCount();
            davu::ToolRun run;
            const ToolStatus status = toolNamed(name).run(run, document, input, {});
            ASSERT_TRUE(status.ok()) << status.error().text.toStdString();
            QString output;
            const PdfDocument written = publishedKeepingUnread(run, c.kept, pages, &output);
            EXPECT_EQ(popplerPagesRead(output, mark), popplerPagesRead(input));
            for (int page = 0; page < written.pageCount(); ++page) {
                if (document.unreadablePages().contains(page))
                    continue;
                EXPECT_EQ(showsOverlay(written.page(page), name), !c.kept.contains(page)) << "page " << page + 1;
                EXPECT_EQ(written.page(page).plainText().remove(mark).simplified(),
                          document.page(page).plainText().simplified())
                    << "page " << page + 1;
            }
        }
    }
}

// A file whose one page this program reads otherwise than the file holds
// it (a number where a key should stand): an output without the overlay
// anywhere would be the input again, so nothing is made and the page named.
TEST(UnreadPagesOverlays, WithNoPageToTakeTheOverlayNothingIsMade)
{
    TempEnvironment env;
    const QString input = QDir(env.root()).filePath(QStringLiteral("one.pdf"));
    {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                   "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                   "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] 7 /Contents 4 0 R >>\nendobj\n"
                   "4 0 obj\n<< /Length 37 >>\nstream\nBT /F1 24 Tf 40 300 Td (Potato) Tj ET\nendstream\nendobj\n"
                   "trailer\n<< /Root 1 0 R >>\n%%EOF\n");
    }
    PdfDocument document = openPdfFile(input);
    ASSERT_TRUE(document.isDamaged());
    ASSERT_EQ(document.pageCount(), 1);
    davu::ToolRun run;
    const ToolStatus refused = toolNamed("watermark").run(run, document, input, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), ToolEngineError::message(Strings::format(Strings::toolsErrPageUnreadable(), 1,
                                                                        QStringLiteral("one"))));
    EXPECT_TRUE(run.stagedPaths().isEmpty());
}

// A damaged file this program reads no page of: nothing to put it on.
TEST(UnreadPagesOverlays, AFileOfNoPagesIsRefused)
{
    TempEnvironment env;
    const QString input = copiedFixture(env, "catalog-pages-without-kids-or-count.pdf");
    ASSERT_FALSE(input.isEmpty());
    PdfDocument document = openPdfFile(input);
    ASSERT_TRUE(document.isDamaged());
    ASSERT_EQ(document.pageCount(), 0);
    davu::ToolRun run;
    const ToolStatus refused = toolNamed("header_footer").run(run, document, input, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), ToolEngineError::message(Strings::toolsErrCannotOpen()));
    EXPECT_TRUE(run.stagedPaths().isEmpty());
}

// Rotate turns every page it reads and names those it could not turn.
TEST(UnreadPagesRotate, TheUnturnedPagesAreNamed)
{
    TempEnvironment env;
    const UnreadPageCase& c = unreadPageCases[0];
    const QString input = copiedFixture(env, c.file);
    ASSERT_FALSE(input.isEmpty());
    PdfDocument document = openPdfFile(input);
    const int pages = document.pageCount();
    davu::ToolRun run;
    ASSERT_TRUE(rotatePagesToFile(run, document, QStringLiteral("in"), allPages(document), 90).ok());
    const PdfDocument written = publishedKeepingUnread(run, c.unread, pages);
    ASSERT_EQ(written.pageCount(), pages);
    for (int page = 0; page < pages; ++page) {
        if (!c.unread.contains(page))
            EXPECT_EQ(normalizedRotation(written.page(page).rotation()), 90) << "page " << page + 1;
    }
}

// An output under a new protection is written anew, where such a page
// could only come out empty: the tool makes nothing and names the page.
TEST(UnreadPagesRotateRefusal, AWriteThatWouldEmptyThePageIsRefused)
{
    TempEnvironment env;
    const QString input = copiedFixture(env, "node-counts-more-pages-than-it-holds.pdf");
    ASSERT_FALSE(input.isEmpty());
    PdfDocument document = openPdfFile(input);
    ASSERT_EQ(document.unreadablePages(), QList<int>{2});
    davu::ToolRun run(protectedWith(QStringLiteral("walnut-17")));
    const ToolStatus refused = rotatePagesToFile(run, document, QStringLiteral("in"), {0}, 90);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), ToolEngineError::message(Strings::format(Strings::toolsErrPageUnreadable(), 3,
                                                                        QStringLiteral("in"))));
    EXPECT_TRUE(run.stagedPaths().isEmpty());
}

} // namespace
} // namespace davu::test
