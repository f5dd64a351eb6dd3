// A save needs nothing beside its file: with the user's data folder full or
// read-only and the document on a disk with room, a save succeeds where the
// file system makes files without a name, and elsewhere fails naming the
// real cause, leaving the document as it was. The data folder is a tiny
// file system of its own, mounted in a private namespace where the system
// lets a user make one; elsewhere the same failures are answered through
// the write path's seam.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>

#include "PdfTestTools.h"
#include "support/FailingWrites.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

using namespace davu;
using namespace davu::test;

namespace {

const char* const dataFolderDocsVariable = "DAVU_DATA_FOLDER_DOCS";
// The mounted data folder, which the child's own test environment would
// otherwise replace with a private one.
const char* const dataFolderDataVariable = "DAVU_DATA_FOLDER_DATA";
const char* const dataFolderCauseVariable = "DAVU_DATA_FOLDER_CAUSE";
const char* const dataFolderNamedVariable = "DAVU_DATA_FOLDER_NAMED";

enum class DataFolder { readOnly, full };

struct DataFolderCase {
    const char* name;
    DataFolder data;
    bool named; // the documents' file system makes no files without a name
};

const DataFolderCase dataFolderCases[] = {
    {"read-only data folder", DataFolder::readOnly, false},
    {"full data folder", DataFolder::full, false},
    {"read-only data folder, named files only", DataFolder::readOnly, true},
    {"full data folder, named files only", DataFolder::full, true},
};

QString dataFolderCause(DataFolder data)
{
    return QString::fromLocal8Bit(std::strerror(data == DataFolder::readOnly ? EROFS : ENOSPC));
}

// Saves a new file and over an old one in `docs`, checking what the case
// says: both written, or both refused with `cause` named and nothing changed.
void saveBesideTheFile(const QString& docs, bool named, const QString& cause)
{
    FailingWrites writes(named ? FailingWrites::namedOnly() : WriteFaults::Answer());
    const QDir dir(docs);
    const QString fresh = dir.filePath(QStringLiteral("new.pdf"));
    const QString old = dir.filePath(QStringLiteral("old.pdf"));
    ASSERT_TRUE(writeFile(old, "the old file"));
    const QStringList before = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const PdfDocument doc = openPdf(PdfFixtureBuilder().addPages(3).build());
    for (const QString& target : {fresh, old}) {
        SCOPED_TRACE(target.toStdString());
        const PdfResult<PdfWritten> written = doc.writeToFile(target);
        if (!named) {
            ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
            PdfResult<PdfDocument> back = PdfDocument::openFile(target);
            ASSERT_TRUE(back.ok());
            EXPECT_EQ(back.value().pageCount(), 3);
            continue;
        }
        ASSERT_FALSE(written.ok());
        EXPECT_TRUE(written.error().message.contains(QStringLiteral("save's record")))
            << written.error().message.toStdString();
        EXPECT_TRUE(written.error().message.contains(cause)) << written.error().message.toStdString();
    }
    if (named) {
        EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        EXPECT_EQ(QFileInfo(old).size(), 12);
    }
}

bool namespacesWork()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-Urm"), QStringLiteral("true")});
    return probe.waitForFinished(-1) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

} // namespace

// The save run inside the namespace whose data folder the parent mounted.
TEST(PdfSaveDataFolder, SaveInsideTheNamespace)
{
    const QString docs = qEnvironmentVariable(dataFolderDocsVariable);
    if (docs.isEmpty())
        GTEST_SKIP() << "run by PdfSaveDataFolder.ASaveNeedsNothingBesideTheFile";
    qputenv("XDG_DATA_HOME", qgetenv(dataFolderDataVariable));
    saveBesideTheFile(docs, qEnvironmentVariableIsSet(dataFolderNamedVariable),
                      qEnvironmentVariable(dataFolderCauseVariable));
}

TEST(PdfSaveDataFolder, ASaveNeedsNothingBesideTheFile)
{
    const bool mounted = namespacesWork();
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    for (const DataFolderCase& c : dataFolderCases) {
        SCOPED_TRACE(c.name);
        TempEnvironment env;
        const QString docs = env.root() + QStringLiteral("/docs");
        ASSERT_TRUE(QDir().mkpath(docs));
        if (!mounted) {
            // The data folder's writes answer as a full or read-only one would.
            FailingWrites data(
                FailingWrites::at({WriteFaults::Step::record}, c.data == DataFolder::readOnly ? EROFS : ENOSPC));
            saveBesideTheFile(docs, c.named, dataFolderCause(c.data));
            continue;
        }
        // A 64 KB file system as the data folder: mounted read-only, or
        // filled to the last block.
        const QString data = env.dataHome();
        const QString mount = c.data == DataFolder::readOnly
                                  ? QStringLiteral("mount -t tmpfs -o ro,size=64k none \"$DATA\"")
                                  : QStringLiteral("mount -t tmpfs -o size=64k none \"$DATA\" && "
                                                   "{ dd if=/dev/zero of=\"$DATA/fill\" bs=4k 2>/dev/null; true; }");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DATA"), data);
        environment.insert(QString::fromLatin1(dataFolderDataVariable), data);
        environment.insert(QString::fromLatin1(dataFolderDocsVariable), docs);
        environment.insert(QString::fromLatin1(dataFolderCauseVariable), dataFolderCause(c.data));
        if (c.named)
            environment.insert(QString::fromLatin1(dataFolderNamedVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("TMPDIR"), env.root());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("unshare"),
                    {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
                     mount + QStringLiteral(" && exec \"$0\" --gtest_filter=PdfSaveDataFolder.SaveInsideTheNamespace"),
                     self});
        ASSERT_TRUE(child.waitForFinished(-1));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.constData();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test") && !output.contains("SKIPPED")) << output.constData();
    }
}
