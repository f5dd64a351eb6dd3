// Tools on damaged files with pages the program cannot read but other
// readers read on. A tool that writes the file itself carries such a page
// as the file holds it: each page Poppler reads of the input it reads of the
// output, and the result names the pages the tool could not change. A write
// that cannot carry them (a new protection) is refused, naming the page.
#include "DoctoolsTestSupport.h"

#include "doctools/PageOrganisation.h"
#include "doctools/PagePlacement.h"
#include "strings/Strings.h"
#include "support/ExternalTools.h"

#include <algorithm>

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

class UnreadPagesRotateTest : public ::testing::TestWithParam<int> {};

TEST_P(UnreadPagesRotateTest, EveryPageOtherReadersReadIsCarriedAndTheUnturnedAreNamed)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "pdfinfo");
    const UnreadPageCase& c = unreadPageCases[GetParam()];
    SCOPED_TRACE(c.file);
    TempEnvironment env;
    const QString input = copiedFixture(env, c.file);
    ASSERT_FALSE(input.isEmpty());
    PdfDocument document = openPdfFile(input);
    ASSERT_EQ(document.unreadablePages(), c.unread);
    const int pages = document.pageCount();
    const int popplerPages = popplerPageCount(input);
    ASSERT_GT(popplerPages, 0);
    const QStringList before = popplerPageTexts(input, popplerPages);
    bool read = false;
    for (int page : c.unread)
        read = read || !before.value(page).isEmpty();
    ASSERT_EQ(read, c.othersReadText);

    davu::ToolRun run;
    QList<int> every;
    for (int i = 0; i < pages; ++i)
        every.append(i);
    const ToolStatus status = rotatePagesToFile(run, document, QStringLiteral("in"), every, 90);
    ASSERT_TRUE(status.ok()) << status.error().text.toStdString();
    const ToolResult<PublishedOutputs> published = run.publish();
    ASSERT_TRUE(published.ok());
    ASSERT_EQ(published.value().paths.size(), 1);
    const QString output = published.value().paths.front();
    EXPECT_EQ(published.value().notes,
              QStringList{Strings::format(Strings::toolsNotTurnedUnreadable(), Strings::pageList(c.unread))});

    ASSERT_EQ(popplerPageCount(output), popplerPages);
    const QStringList after = popplerPageTexts(output, popplerPages);
    for (int page = 0; page < popplerPages; ++page)
        EXPECT_EQ(after[page].toStdString(), before[page].toStdString()) << "page " << page + 1;
    // The pages the program reads are turned.
    const PdfDocument written = openPdfFile(output);
    ASSERT_EQ(written.pageCount(), pages);
    for (int page = 0; page < pages; ++page) {
        if (!c.unread.contains(page))
            EXPECT_EQ(normalizedRotation(written.page(page).rotation()), 90) << "page " << page + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(DamagedFixtures, UnreadPagesRotateTest,
                         ::testing::Range(0, int(std::size(unreadPageCases))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = unreadPageCases[info.param].file;
                             name = name.substr(0, name.size() - 4);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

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
