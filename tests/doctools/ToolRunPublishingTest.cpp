// A published set survives a power cut: every output's data and the set's
// list reach the disk before any output gets its name, and the output
// folder after the last, in a few flushes however many outputs there are.
// A flush that fails publishes nothing.
#include "DoctoolsTestSupport.h"

#include "doctools/ToolRun.h"
#include "doctools/ToolRunPublishing.h"
#include "support/DiskCallTrace.h"
#include "support/FailingWrites.h"
#include "support/FileBytes.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace davu::test {
namespace {

const char* const tracedFolderVariable = "DAVU_TRACED_SET_FOLDER";
const char* const tracedSizeVariable = "DAVU_TRACED_SET_SIZE";
const char* const tracedMemoryVariable = "DAVU_TRACED_SET_IN_MEMORY";

// `parts` PDFs and a folder of two pictures, staged by a run into `folder`.
void stageOutputs(ToolRun& run, int parts)
{
    for (int i = 1; i <= parts; ++i) {
        auto staged = run.stageFile(QStringLiteral("Part %1").arg(i), QStringLiteral("pdf"));
        ASSERT_TRUE(staged.ok());
        QFile file(staged.value());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.7 part " + QByteArray::number(i));
    }
    auto pictures = run.stageFolder(QStringLiteral("Pictures"));
    ASSERT_TRUE(pictures.ok());
    for (const char* name : {"Page 1.png", "Page 2.png"}) {
        QFile file(QDir(pictures.value()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png bytes");
    }
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The index of the first call after `from` that `wanted` accepts, or -1.
template <typename Wanted>
int findCall(const std::vector<DiskCall>& calls, int from, Wanted wanted)
{
    for (int i = std::max(from, 0); i < int(calls.size()); ++i) {
        if (wanted(calls[size_t(i)]))
            return i;
    }
    return -1;
}

} // namespace

// The set the parent traces: outputs staged and published into the folder
// it names. Skipped unless a parent started it.
TEST(PublishedSetDurability, SetTheParentTraces)
{
    const QString folder = qEnvironmentVariable(tracedFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by PublishedSetDurability.OutputsReachTheDiskBeforeTheirNamesInAFewFlushes";
    ToolRun::Options options{folder, {}, {}};
    if (qEnvironmentVariableIsSet(tracedMemoryVariable))
        options.staging = ToolStaging::memory;
    ToolRun run(options);
    stageOutputs(run, qEnvironmentVariableIntValue(tracedSizeVariable));
    auto published = run.publish();
    ASSERT_TRUE(published.ok()) << published.error().text.toStdString();
}

TEST(PublishedSetDurability, OutputsReachTheDiskBeforeTheirNamesInAFewFlushes)
{
    DAVU_REQUIRE_TOOLS("strace");
    TempEnvironment env;
    struct Case {
        const char* name;
        int parts;
        bool inMemory; // staged in memory: copied into the output folder's file system
    };
    const Case cases[] = {
        {"2 parts", 2, false},
        {"300 parts", 300, false},
        {"300 parts staged in memory", 300, true},
    };
    std::optional<QStringList> firstFlushes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir(env.root()).filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(tracedFolderVariable), folder);
        environment.insert(QString::fromLatin1(tracedSizeVariable), QString::number(c.parts));
        if (c.inMemory)
            environment.insert(QString::fromLatin1(tracedMemoryVariable), QStringLiteral("1"));
        QString failure;
        const auto calls =
            traceDiskCalls(QStringLiteral("PublishedSetDurability.SetTheParentTraces"), environment, &failure);
        ASSERT_TRUE(calls) << failure.toStdString();
        ASSERT_EQ(entriesOf(folder).size(), c.parts + 1);

        // An output gets its name by a rename into the folder.
        const auto shows = [&folder](const DiskCall& call) {
            return call.name.startsWith("rename") && call.arguments.contains(QFile::encodeName(folder + "/Part "));
        };
        const int firstShown = findCall(*calls, 0, shows);
        int lastShown = firstShown;
        for (int at = firstShown; at >= 0; at = findCall(*calls, at + 1, shows))
            lastShown = at;
        ASSERT_GE(firstShown, 0);
        // Before it: the data of the set on the disk, then the list named
        // and its folder on the disk.
        const int dataOnDisk = findCall(*calls, 0, [&folder](const DiskCall& call) {
            return call.name == "syncfs"
                   && call.arguments.contains('<' + QFile::encodeName(folder) + "/.davu-publish-");
        });
        const int listNamed = findCall(*calls, dataOnDisk, [](const DiskCall& call) {
            return call.name.startsWith("rename") && call.arguments.contains("/set.json\"");
        });
        const int listOnDisk = findCall(*calls, listNamed, [&folder](const DiskCall& call) {
            return call.name == "fsync" && call.arguments.contains('<' + QFile::encodeName(folder) + "/.davu-publish-");
        });
        EXPECT_GE(dataOnDisk, 0);
        EXPECT_GT(listNamed, dataOnDisk);
        EXPECT_GT(listOnDisk, listNamed);
        EXPECT_LT(listOnDisk, firstShown);
        // After the last: the folder on the disk.
        EXPECT_GT(findCall(*calls, lastShown,
                           [&folder](const DiskCall& call) { return call.name == "fsync" && call.names(folder); }),
                  lastShown);

        // The same flushes for two outputs as for hundreds, from disk or memory.
        QStringList flushes;
        for (const DiskCall& call : *calls) {
            if (call.flushes())
                flushes.append(QString::fromLatin1(call.name));
        }
        EXPECT_LE(flushes.size(), 4) << flushes.join(QLatin1Char(' ')).toStdString();
        if (!firstFlushes)
            firstFlushes = flushes;
        EXPECT_EQ(flushes.join(QLatin1Char(' ')).toStdString(), firstFlushes->join(QLatin1Char(' ')).toStdString());
    }
}

// A flush the disk fails, of the data, of the list or of the folder after
// the renames, fails the run and publishes nothing, now or at the next
// start.
TEST(PublishedSetDurability, AFailedFlushPublishesNothing)
{
    using Step = WriteFaults::Step;
    struct Case {
        const char* name;
        Step step;
        int failingCall; // which call of the step fails, from 1
    };
    const Case cases[] = {
        {"the outputs' data", Step::syncFileSystem, 1},
        {"the set's list", Step::syncFolder, 1},
        {"the folder after the renames", Step::syncFolder, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempEnvironment env;
        const QString folder = env.documents();
        ASSERT_TRUE(putFileBytes(QDir(folder).filePath(QStringLiteral("Mine.pdf")), "mine"));
        ToolRun run(ToolRun::Options{folder, {}, {}});
        stageOutputs(run, 3);
        int calls = 0;
        FailingWrites writes([&c, &calls](Step step) { return step == c.step && ++calls == c.failingCall ? EIO : 0; });
        auto published = run.publish();
        ASSERT_FALSE(published.ok());
        EXPECT_TRUE(published.error().text.contains(QString::fromLocal8Bit(std::strerror(EIO))))
            << published.error().text.toStdString();
        EXPECT_TRUE(finishInterruptedPublishing(folder).isEmpty());
        EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("Mine.pdf")});
    }
}

} // namespace davu::test
