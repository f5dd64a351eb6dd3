// A save on a disk that is full, or mounted read-only, fails with the
// system's cause in the alert's text, on real file systems: a 64 KB tmpfs
// holding the document, mounted in a private namespace where the system
// lets a user make one (EditorSaveFailureTest answers the same failures
// through the write path's seam everywhere).
#include "editor/EditorSaveController.h"
#include "interchange/SaveErrorText.h"
#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"
#include "strings/Strings.h"

#include "SavePieces.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

using namespace davu;

namespace {

const char* const documentVariable = "DAVU_FULL_DISK_DOCUMENT";
const char* const causeVariable = "DAVU_FULL_DISK_CAUSE";

bool namespacesWork()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-Urm"), QStringLiteral("true")});
    return probe.waitForFinished(-1) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

} // namespace

// The save run inside the namespace, on the document the parent mounted.
TEST(EditorSaveFullDisk, SaveOnTheMountedDisk)
{
    const QString path = qEnvironmentVariable(documentVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "run by EditorSaveFullDisk.TheAlertNamesTheCause";
    test::TempEnvironment env;
    test::SavePieces pieces;
    pieces.open(path);
    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(0, QRectF(40, 40, 100, 60));
    pieces.store().addAnnotation(shape);
    pieces.session.hasEdits = true;
    std::vector<EditorSaveController::FailureAlert> alerts;
    pieces.prompts.failure = [&alerts](const EditorSaveController::FailureAlert& alert) { alerts.push_back(alert); };
    // Another place on the same disk, which refuses it too.
    pieces.prompts.writableSavePath = [&path](const QString&) -> std::optional<QString> {
        return QFileInfo(path).absolutePath() + QStringLiteral("/elsewhere.pdf");
    };
    const QByteArray before = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    ASSERT_FALSE(pieces.save.saveInPlace().ok());
    ASSERT_EQ(alerts.size(), 1u);
    const QString cause = qEnvironmentVariable(causeVariable);
    EXPECT_EQ(alerts[0].reason, Strings::format(Strings::saveErrWriteCauseFormat(), cause));
    EXPECT_TRUE(alerts[0].detail.contains(cause)) << alerts[0].detail.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the file on disk is untouched";
    // For the record: what the alert said where only its reason was shown.
    std::printf("alert: \"%s\" (by its reason alone: \"%s\"); details: \"%s\"\n", qPrintable(alerts[0].reason),
                qPrintable(saveErrorText(alerts[0].cause)), qPrintable(alerts[0].detail));
}

TEST(EditorSaveFullDisk, TheAlertNamesTheCause)
{
    if (!namespacesWork())
        GTEST_SKIP() << "no private namespaces here; EditorSaveFailureTest answers these failures through the seam";
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    struct Case {
        const char* name;
        int error;
        const char* afterCopy; // what makes the mounted disk refuse the save
    };
    const Case cases[] = {
        {"a full disk", ENOSPC, "{ dd if=/dev/zero of=\"$DOCS/fill\" bs=4k 2>/dev/null; true; }"},
        {"a read-only disk", EROFS, "mount -o remount,ro \"$DOCS\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempEnvironment env;
        const QString docs = env.root() + QStringLiteral("/docs");
        const QString fixture = env.root() + QStringLiteral("/Report.pdf");
        ASSERT_TRUE(QDir().mkpath(docs));
        ASSERT_TRUE(test::PdfFixtureBuilder().addPages(2).writeTo(fixture));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DOCS"), docs);
        environment.insert(QStringLiteral("FIXTURE"), fixture);
        environment.insert(QString::fromLatin1(documentVariable), docs + QStringLiteral("/Report.pdf"));
        environment.insert(QString::fromLatin1(causeVariable), QString::fromLocal8Bit(std::strerror(c.error)));
        environment.insert(QStringLiteral("TMPDIR"), env.root());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        const QString script =
            QStringLiteral("mount -t tmpfs -o size=64k none \"$DOCS\" && cp \"$FIXTURE\" \"$DOCS/\" && ")
            + QString::fromLatin1(c.afterCopy)
            + QStringLiteral(" && exec \"$0\" --gtest_filter=EditorSaveFullDisk.SaveOnTheMountedDisk");
        child.start(QStringLiteral("unshare"),
                    {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"), script, self});
        ASSERT_TRUE(child.waitForFinished(-1));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.constData();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test") && !output.contains("SKIPPED")) << output.constData();
    }
}
