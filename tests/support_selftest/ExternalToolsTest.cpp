#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/ExternalTools.h"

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
    EXPECT_EQ(runTool(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 5")}, {.timeoutMs = 100}).exitCode,
              -1);
}

} // namespace davu::test
