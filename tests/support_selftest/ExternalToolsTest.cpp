#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/ExternalTools.h"
#include "support/PdfFixtureBuilder.h"

namespace davu::test {
namespace {

// Sets one environment variable for as long as it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

enum class Outcome { runs, skips, fails };

// The parts a test body records, taken from a statement run under a fake reporter.
template <typename Body>
std::vector<::testing::TestPartResult::Type> recorded(Body body)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        body();
    }
    std::vector<::testing::TestPartResult::Type> types;
    for (int i = 0; i < results.size(); ++i)
        types.push_back(results.GetTestPartResult(i).type());
    return types;
}

Outcome outcomeOf(const std::vector<::testing::TestPartResult::Type>& types)
{
    if (types.empty())
        return Outcome::runs;
    if (types.size() == 1 && types[0] == ::testing::TestPartResult::kSkip)
        return Outcome::skips;
    return types.size() == 1 && types[0] == ::testing::TestPartResult::kFatalFailure ? Outcome::fails : Outcome::runs;
}

void needsQpdf() { DAVU_REQUIRE_TOOLS("qpdf"); }
void needsShAndAnOptionalProducer() { DAVU_REQUIRE_TOOLS("sh", "davu-no-such-producer"); }
void needsSh() { DAVU_REQUIRE_TOOLS("sh"); }
void needsAFont() { DAVU_REQUIRE_SETUP(false, "a font"); }

} // namespace

// A program the set-up installs fails the test on CI when it is missing, and
// only skips it elsewhere; a program the set-up does not install only skips.
TEST(ExternalTools, MissingProgramsSkipOrFailByWhereTheTestsRun)
{
    QTemporaryDir emptyBin; // a PATH where nothing is found
    const QByteArray systemPath = qgetenv("PATH");
    const struct {
        const char* name;
        const char* ci;
        bool emptyPath;
        void (*body)();
        Outcome outcome;
    } cases[] = {
        {"set-up program missing, developer machine", "", true, needsQpdf, Outcome::skips},
        {"set-up program missing, CI", "true", true, needsQpdf, Outcome::fails},
        {"set-up program missing, CI=1", "1", true, needsQpdf, Outcome::fails},
        {"CI=false is a developer machine", "false", true, needsQpdf, Outcome::skips},
        {"optional producer missing, CI", "true", false, needsShAndAnOptionalProducer, Outcome::skips},
        {"present program, CI", "true", false, needsSh, Outcome::runs},
        {"set-up provision missing, developer machine", "", false, needsAFont, Outcome::skips},
        {"set-up provision missing, CI", "true", false, needsAFont, Outcome::fails},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv ci("CI", c.ci);
        ScopedEnv path("PATH", c.emptyPath ? emptyBin.path().toLocal8Bit() : systemPath);
        EXPECT_EQ(outcomeOf(recorded(c.body)), c.outcome);
    }
}

TEST(ExternalTools, HasToolRecordsAFailureOnlyForSetUpProgramsOnCI)
{
    QTemporaryDir emptyBin;
    ScopedEnv path("PATH", emptyBin.path().toLocal8Bit());
    {
        ScopedEnv ci("CI", "true");
        bool found = true;
        const auto types = recorded([&] { found = hasTool(QStringLiteral("mutool")); });
        EXPECT_FALSE(found);
        ASSERT_EQ(types.size(), 1u);
        EXPECT_EQ(types[0], ::testing::TestPartResult::kNonFatalFailure);
        EXPECT_TRUE(recorded([] { EXPECT_FALSE(hasTool(QStringLiteral("soffice"))); }).empty());
    }
    ScopedEnv ci("CI", "");
    EXPECT_TRUE(recorded([] { EXPECT_FALSE(hasTool(QStringLiteral("mutool"))); }).empty());
    EXPECT_EQ(missingTools({QStringLiteral("qpdf"), QStringLiteral("gs")}),
              QStringList({QStringLiteral("qpdf"), QStringLiteral("gs")}));
}

TEST(ExternalTools, RunToolKeepsOrMergesTheChannels)
{
    const QStringList script{QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2; exit 3")};
    const ToolRun merged = runTool(QStringLiteral("sh"), script);
    EXPECT_EQ(merged.exitCode, 3);
    EXPECT_TRUE(merged.out.contains("out") && merged.out.contains("err")) << merged.out.toStdString();

    const ToolRun apart = runTool(QStringLiteral("sh"), script, {.channels = ToolChannels::Separate});
    EXPECT_EQ(apart.out, QByteArray("out\n"));
    EXPECT_EQ(apart.err, QByteArray("err\n"));

    QTemporaryDir dir;
    const ToolRun here = runTool(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("pwd")},
                                 {.channels = ToolChannels::Separate, .workingDirectory = dir.path()});
    EXPECT_EQ(QDir(QString::fromLocal8Bit(here.out.trimmed())).canonicalPath(), QDir(dir.path()).canonicalPath());

    EXPECT_EQ(runTool(QStringLiteral("davu-no-such-program"), {}).exitCode, -1);
}

// Where the set-up installs pdf.js (Node.js and npm are there), a reader that
// is missing or does not load records a failure on CI instead of leaving its
// checks out; elsewhere it is only left out. A file pdf.js cannot open is an
// answer (no pages), never a failure.
TEST(ExternalTools, PdfjsMissingOrBrokenFailsOnlyOnCI)
{
    if (findTool(QStringLiteral("node")).isEmpty() || findTool(QStringLiteral("npm")).isEmpty())
        GTEST_SKIP() << "no Node.js and npm: the set-up leaves pdf.js out";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    ASSERT_TRUE(PdfFixtureBuilder().addPage({.lines = {QStringLiteral("Read by pdf.js")}}).writeTo(pdf));
    // Reader folders laid out as tools/pdfjs: one with nothing installed, one
    // whose pdf.js package is there but holds no code.
    const QString script = QStringLiteral(DAVU_SOURCE_DIR "/tools/pdfjs/page-texts.mjs");
    const QString notInstalled = dir.filePath(QStringLiteral("not-installed"));
    const QString broken = dir.filePath(QStringLiteral("broken"));
    for (const QString& folder : {notInstalled, broken}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(script, folder + QStringLiteral("/page-texts.mjs")));
    }
    ASSERT_TRUE(QDir().mkpath(broken + QStringLiteral("/node_modules/pdfjs-dist")));
    QFile package(broken + QStringLiteral("/node_modules/pdfjs-dist/package.json"));
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write(R"({"name": "pdfjs-dist", "version": "4.6.82"})");
    package.close();

    QTemporaryDir emptyBin;
    const QByteArray systemPath = qgetenv("PATH");
    const struct {
        const char* name;
        const char* ci;
        QString folder;
        bool emptyPath;
        bool fails;
    } cases[] = {
        {"not installed, CI", "true", notInstalled, false, true},
        {"not installed, developer machine", "", notInstalled, false, false},
        {"not loading, CI", "true", broken, false, true},
        {"not loading, developer machine", "", broken, false, false},
        {"no Node.js, CI", "true", broken, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv ci("CI", c.ci);
        ScopedEnv path("PATH", c.emptyPath ? emptyBin.path().toLocal8Bit() : systemPath);
        std::optional<QList<PdfjsPage>> pages;
        const auto types = recorded([&] { pages = pdfjsPagesFrom(c.folder, pdf); });
        EXPECT_FALSE(pages.has_value());
        ASSERT_EQ(types.size(), c.fails ? 1u : 0u);
        if (c.fails) {
            EXPECT_EQ(types[0], ::testing::TestPartResult::kNonFatalFailure);
        }
    }

    // The installed reader (on CI its absence has failed the test here): a
    // page read, and a file it cannot open read as no pages, on CI too.
    const std::optional<QList<PdfjsPage>> read = pdfjsPages(pdf);
    if (!read)
        return;
    ASSERT_EQ(read->size(), 1);
    EXPECT_TRUE(read->at(0).read);
    EXPECT_EQ(read->at(0).text, QStringLiteral("Read by pdf.js"));
    const QString notAPdf = dir.filePath(QStringLiteral("not-a.pdf"));
    QFile junk(notAPdf);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a PDF at all\n");
    junk.close();
    ScopedEnv ci("CI", "true");
    EXPECT_EQ(pdfjsPages(notAPdf), QList<PdfjsPage>{});
}

} // namespace davu::test
