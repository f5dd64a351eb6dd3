#include "DoctoolsTestSupport.h"

#include "doctools/OutputNaming.h"
#include "doctools/PageRanges.h"
#include "doctools/ToolPasswords.h"
#include "doctools/ToolRun.h"

#include <QDir>

namespace davu::test {
namespace {

using Indexes = QList<int>;

struct RangeCase {
    const char* text;
    int pages;
    std::optional<Indexes> expected;
};

TEST(PageRangeParsing, ReadsTheTypedGrammar)
{
    const Indexes all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<RangeCase> cases{
        {"", 10, all},
        {"   ", 10, all},
        {"1-3, 5", 10, Indexes{0, 1, 2, 4}},
        {"5,1-3,2", 10, Indexes{0, 1, 2, 4}},
        {"2 - 4", 10, Indexes{1, 2, 3}},
        {"\t3\t", 10, Indexes{2}},
        {"+2", 10, Indexes{1}},
        {"10", 10, Indexes{9}},
        {"0", 10, std::nullopt},
        {"11", 10, std::nullopt},
        {"3-1", 10, std::nullopt},
        {"1-", 10, std::nullopt},
        {"-3", 10, std::nullopt},
        {"1-2-3", 10, std::nullopt},
        {"2--3", 10, std::nullopt},
        {"1,,2", 10, std::nullopt},
        {"1,", 10, std::nullopt},
        {",2", 10, std::nullopt},
        {"1 2", 10, std::nullopt},
        {"1;2", 10, std::nullopt},
        {"1\u20133", 10, std::nullopt},
        {"x", 10, std::nullopt},
        {"99999999999999999999", 10, std::nullopt},
        {"1\n", 10, std::nullopt},
        {"", 0, Indexes{}},
        {"1", 0, std::nullopt},
    };
    for (const RangeCase& c : cases)
        EXPECT_EQ(parsePageRange(QString::fromUtf8(c.text), c.pages), c.expected) << c.text;
}

TEST(PageRangeParsing, SplitRangesKeepTheTypedGroups)
{
    using Groups = QList<QList<int>>;
    EXPECT_EQ(parseSplitRanges(QStringLiteral("1-3,5"), 10), (Groups{{0, 1, 2}, {4}}));
    EXPECT_EQ(parseSplitRanges(QStringLiteral("5,1-3"), 10), (Groups{{4}, {0, 1, 2}}));
    EXPECT_EQ(parseSplitRanges(QStringLiteral("1-3,2-4"), 10), (Groups{{0, 1, 2}, {1, 2, 3}}));
    for (const char* invalid : {"", "  ", "1-3,", "1-3,,5", "1-3, ,5", "0-2"})
        EXPECT_FALSE(parseSplitRanges(QString::fromUtf8(invalid), 10)) << invalid;
}

class OutputNamingTest : public ::testing::Test {
protected:
    TempEnvironment env;
    void touch(const QString& name)
    {
        QFile f(QDir(env.documents()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

TEST_F(OutputNamingTest, NumbersTakenNamesFromTwo)
{
    const QString base = QStringLiteral("Report \u2013 merged");
    EXPECT_EQ(QFileInfo(uniqueOutputURL(base, QStringLiteral("pdf"))).fileName(), base + QStringLiteral(".pdf"));
    touch(base + QStringLiteral(".pdf"));
    touch(base + QStringLiteral(" (2).pdf"));
    EXPECT_EQ(QFileInfo(uniqueOutputURL(base, QStringLiteral("pdf"))).fileName(), base + QStringLiteral(" (3).pdf"));
    // A folder of the name counts as taken too.
    QDir(env.documents()).mkdir(QStringLiteral("Report.docx"));
    EXPECT_EQ(QFileInfo(uniqueOutputURL(QStringLiteral("Report"), QStringLiteral("docx"))).fileName(),
              QStringLiteral("Report (2).docx"));
}

TEST_F(OutputNamingTest, ReservationCreatesTheFileSoNoOneElseTakesIt)
{
    auto first = reserveOutputFile(QStringLiteral("A"), QStringLiteral("pdf"));
    auto second = reserveOutputFile(QStringLiteral("A"), QStringLiteral("pdf"));
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_TRUE(QFileInfo::exists(first.value()));
    EXPECT_EQ(QFileInfo(second.value()).fileName(), QStringLiteral("A (2).pdf"));

    auto folder = uniqueOutputFolderURL(QStringLiteral("Report \u2013 images"));
    auto again = uniqueOutputFolderURL(QStringLiteral("Report \u2013 images"));
    ASSERT_TRUE(folder.ok() && again.ok());
    EXPECT_TRUE(QFileInfo(folder.value()).isDir());
    EXPECT_EQ(QFileInfo(again.value()).fileName(), QStringLiteral("Report \u2013 images (2)"));
    EXPECT_EQ(fileSizeAtURL(QDir(env.documents()).filePath(QStringLiteral("missing.pdf"))), 0);
}

TEST(ToolPasswordsTest, DistinctPasswordsKeepFirstSeenOrder)
{
    const QList<std::optional<QString>> list{std::nullopt, QStringLiteral("secret"), QString(),
                                             QStringLiteral("secret"), QStringLiteral("SECRET")};
    EXPECT_EQ(distinctPasswords(list), (QStringList{QStringLiteral("secret"), QStringLiteral("SECRET")}));
}

TEST_F(OutputNamingTest, ReapplyPasswordProtectsOnlyPdfs)
{
    const QString upper = QDir(env.documents()).filePath(QStringLiteral("A.PDF"));
    const QString zip = QDir(env.documents()).filePath(QStringLiteral("A.zip"));
    ASSERT_TRUE(PdfFixtureBuilder().addPages(1).writeTo(upper));
    QFile z(zip);
    ASSERT_TRUE(z.open(QIODevice::WriteOnly));
    z.write("not a pdf");
    z.close();
    const QByteArray before = [&] { QFile f(upper); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    auto none = reapplyPassword(QString(), {upper, zip});
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value());
    EXPECT_EQ([&] { QFile f(upper); f.open(QIODevice::ReadOnly); return f.readAll(); }(), before);

    auto onlyZip = reapplyPassword(QStringLiteral("pw12"), {zip});
    ASSERT_TRUE(onlyZip.ok());
    EXPECT_FALSE(onlyZip.value());

    auto done = reapplyPassword(QStringLiteral("pw12"), {upper, zip});
    ASSERT_TRUE(done.ok());
    EXPECT_TRUE(done.value());
    PdfDocument reopened = openPdfFile(upper);
    EXPECT_TRUE(reopened.isLocked());
    EXPECT_TRUE(reopened.unlock(QStringLiteral("pw12")));
    EXPECT_EQ(requiresPassword(upper), std::optional<bool>(true));

    auto broken = reapplyPassword(QStringLiteral("pw12"), {zip + QStringLiteral(".pdf")});
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().text, QStringLiteral("Could not write the output file."));
}

TEST_F(OutputNamingTest, PublishMovesOutputsOnlyWhenTheWholeRunSucceeded)
{
    {
        ToolRun run;
        auto staged = run.stageFile(QStringLiteral("Report \u2013 merged"), QStringLiteral("pdf"));
        ASSERT_TRUE(staged.ok());
        ASSERT_TRUE(PdfFixtureBuilder().addPages(2).writeTo(staged.value()));
        // The run is dropped without publishing: a failed engine.
    }
    EXPECT_TRUE(documentsEntries(env).isEmpty());

    ToolRun run;
    auto a = run.stageFile(QStringLiteral("Report \u2013 part 1"), QStringLiteral("pdf"));
    auto b = run.stageFile(QStringLiteral("Report \u2013 part 2"), QStringLiteral("pdf"));
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_TRUE(PdfFixtureBuilder().addPages(1).writeTo(a.value()));
    ASSERT_TRUE(PdfFixtureBuilder().addPages(1).writeTo(b.value()));
    auto published = run.publish(QStringLiteral("open sesame"));
    ASSERT_TRUE(published.ok());
    EXPECT_TRUE(published.value().reprotected);
    EXPECT_EQ(fileNames(published.value().paths),
              (QStringList{QStringLiteral("Report \u2013 part 1.pdf"), QStringLiteral("Report \u2013 part 2.pdf")}));
    for (const QString& path : published.value().paths) {
        EXPECT_EQ(requiresPassword(path), std::optional<bool>(true));
        expectSoundPdf(path, QStringLiteral("open sesame"));
    }
}

TEST_F(OutputNamingTest, AFailedProtectionLeavesNothingInDocuments)
{
    ToolRun run;
    auto a = run.stageFile(QStringLiteral("Good"), QStringLiteral("pdf"));
    auto b = run.stageFile(QStringLiteral("Broken"), QStringLiteral("pdf"));
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_TRUE(PdfFixtureBuilder().addPages(1).writeTo(a.value()));
    QFile f(b.value());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 garbage");
    f.close();
    auto published = run.publish(QStringLiteral("pw12"));
    ASSERT_FALSE(published.ok());
    EXPECT_EQ(published.error().text, QStringLiteral("Could not write the output file."));
    EXPECT_TRUE(documentsEntries(env).isEmpty());
}

TEST_F(OutputNamingTest, ACancelledRunPublishesNothing)
{
    auto flag = std::make_shared<std::atomic<bool>>(false);
    ToolRun run(ToolRun::Options{QString(), {}, flag});
    auto a = run.stageFile(QStringLiteral("A"), QStringLiteral("pdf"));
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(PdfFixtureBuilder().addPages(1).writeTo(a.value()));
    flag->store(true);
    EXPECT_FALSE(run.check().ok());
    auto published = run.publish();
    ASSERT_FALSE(published.ok());
    EXPECT_TRUE(published.error().isCancelled());
    EXPECT_TRUE(documentsEntries(env).isEmpty());
}

} // namespace
} // namespace davu::test
