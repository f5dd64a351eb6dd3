// A save killed part-way (while it writes, before its file reaches the disk,
// as the file gets its name, at its rename) leaves the user's file as it
// was, and after the next start's sweep no hidden file of its own; files of
// the user's named like ours stay. So it is where the file system cannot
// make files without a name. The save runs in a child process that strace
// kills at the chosen system call, as the system would kill it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "PdfTestTools.h"
#include "platform/core/SaveLeftovers.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/FailingWrites.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

using namespace davu;
using namespace davu::test;

namespace {

const char* const childVariable = "DAVU_KILLED_SAVE_TARGET";
// The parent's data folder, where the child's save keeps its records as the
// program's would across runs.
const char* const dataVariable = "DAVU_KILLED_SAVE_DATA";
// Set: the child's file system makes no files without a name.
const char* const namedVariable = "DAVU_KILLED_SAVE_NAMED";

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The save the parent kills: the document at the named path, changed, saved
// over itself. Skipped unless a parent started it.
TEST(PdfKilledSave, SaveTheParentKills)
{
    const QString target = qEnvironmentVariable(childVariable);
    if (target.isEmpty())
        GTEST_SKIP() << "run by PdfKilledSave.NothingIsLeftAfterTheNextStart";
    qputenv("XDG_DATA_HOME", qgetenv(dataVariable));
    const bool named = qEnvironmentVariableIsSet(namedVariable);
    FailingWrites writes(named ? FailingWrites::namedOnly() : WriteFaults::Answer());
    PdfResult<PdfDocument> opened = PdfDocument::openFile(target);
    ASSERT_TRUE(opened.ok());
    PdfDocument doc = opened.value();
    PdfAnnotation note = PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 50, 50));
    ASSERT_TRUE(doc.page(0).addAnnotation(note).ok());
    PdfWriteOptions options;
    options.digest = true;
    EXPECT_TRUE(doc.writeToFile(target, options).ok());
}

TEST(PdfKilledSave, NothingIsLeftAfterTheNextStart)
{
    DAVU_REQUIRE_TOOLS("strace", "qpdf");
    TempEnvironment env;
    const QDir dir(env.root() + QStringLiteral("/docs"));
    ASSERT_TRUE(QDir().mkpath(dir.path()));
    const QString classic = dir.filePath(QStringLiteral("classic.pdf"));
    ASSERT_TRUE(PdfFixtureBuilder().addPages(30).writeTo(classic));
    const QString packed = dir.filePath(QStringLiteral("packed.pdf"));
    ASSERT_EQ(runProgram(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), classic, packed}), 0);
    // The user's own files, named like ours.
    const QStringList own = {QStringLiteral(".Report.pdf.davu-save-backup"),
                             QStringLiteral(".davu-snapshot-2024ab.pdf"),
                             QStringLiteral(".Report.pdf.davu-save-AbC123")};
    for (const QString& name : own)
        ASSERT_TRUE(writeFile(dir.filePath(name), "mine"));
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString report = dir.filePath(QStringLiteral("Report.pdf"));
    // Killed while the file is written, before it is put on the disk, as it
    // gets its name, and at the rename that replaces the user's file.
    struct Kill {
        const char* at;
        bool named;
    };
    const Kill kills[] = {
        {"pwrite64:signal=KILL:when=1", false}, {"fdatasync:signal=KILL:when=1", false},
        {"linkat:signal=KILL:when=1", false},   {"rename:signal=KILL:when=1", false},
        {"pwrite64:signal=KILL:when=1", true},  {"fdatasync:signal=KILL:when=1", true},
        {"rename:signal=KILL:when=1", true},
    };
    for (const Kill& kill : kills) {
        const char* at = kill.at;
        for (const QString& source : {classic, packed}) {
            SCOPED_TRACE(std::string(at) + (source == packed ? ", packed" : ", classic")
                         + (kill.named ? ", named files" : ""));
            QFile::remove(report);
            ASSERT_TRUE(QFile::copy(source, report));
            const QByteArray before = fileContents(report);
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(childVariable), report);
            environment.insert(QString::fromLatin1(dataVariable), env.dataHome());
            if (kill.named)
                environment.insert(QString::fromLatin1(namedVariable), QStringLiteral("1"));
            // The child's own private folders go inside this test's, which it cleans.
            environment.insert(QStringLiteral("TMPDIR"), env.root());
            child.setProcessEnvironment(environment);
            child.start(QStringLiteral("strace"),
                        {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                         QStringLiteral("inject=") + QString::fromLatin1(at), self,
                         QStringLiteral("--gtest_filter=PdfKilledSave.SaveTheParentKills")});
            ASSERT_TRUE(child.waitForFinished(-1));
            EXPECT_NE(child.exitCode(), 0) << "the save was killed";
            EXPECT_EQ(fileContents(report), before) << "the user's file is as it was";

            SaveLeftovers::removeRecorded(); // what the next start does
            QStringList left = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
            left.removeAll(QStringLiteral("classic.pdf"));
            left.removeAll(QStringLiteral("packed.pdf"));
            left.removeAll(QStringLiteral("Report.pdf"));
            left.sort();
            QStringList expected = own;
            expected.sort();
            EXPECT_EQ(left, expected);
        }
    }
}
