// The editor's Save of a large document, Ctrl+S to done (the sidecar's
// digest included), as a whole process of this program: one pen stroke on
// page 1 of a document of about 300 MB made by joining the R manuals with
// qpdf (DAVU_BENCH_SAVE_MB sets another size), once with a classic
// cross-reference table and once in object streams. Beside it `mutool clean
// -gg` rewriting the same file and `sha256sum` reading it. Interleaved,
// both sides on the same two processors; medians, and the median of the
// per-run ratios. Reported too: how many whole documents one save wrote and
// the bytes it wrote, and the size of the saved file against qpdf's
// `--object-streams=generate` of the saved file.
//
// Targets: save <= 1.0x mutool clean -gg plus the digest's share; one
// whole document written per save; packed output within 1.1x of qpdf's.

#include "support/MeasuredProcess.h"
#include "support/RealFiles.h"
#include "support/TwoCores.h"

#include "editor/EditorDocumentLoader.h"
#include "editor/EditorPageEditController.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorViewController.h"
#include "model/AnnotationStore.h"
#include "model/InkAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/base/PdfWriteTally.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

#include <sys/resource.h>

using namespace davu;

namespace {

// The processor time of every thread of this process so far: on a busy
// machine the save's own share of it is steadier than its wall time.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Child: opens the file as the window does, adds one stroke, saves in place
// and prints "<seconds> <documents> <bytes> <processor seconds>" of the
// save alone.
int saveChild(const QString& path)
{
    EditorViewController editor;
    auto doc = PdfDocument::openFile(path);
    if (!doc.ok())
        return 1;
    // A protected file opens with the password in DAVU_BENCH_PASSWORD.
    const QString password = qEnvironmentVariable("DAVU_BENCH_PASSWORD");
    if (doc.value().isLocked() && !doc.value().unlock(password))
        return 4;
    editor.session().currentUserPassword = password.isEmpty() ? std::nullopt : std::optional<QString>(password);
    editor.loader().setPendingDocument(std::move(doc).value());
    editor.setPdfFileURL(path);
    editor.loader().loadPendingDocument();
    if (!QTest::qWaitFor([&editor] { return editor.loader().isLoaded(); }, 600000))
        return 2;
    // DAVU_BENCH_ERASE=1: the words of page 1 erased in place
    // first, so the save is the one after an in-page edit.
    if (qEnvironmentVariableIntValue("DAVU_BENCH_ERASE") == 1) {
        const int before = int(editor.store().undoManager().canUndo());
        editor.pageEdits().eraseText(0, QRectF(0, 0, 612, 792));
        if (!QTest::qWaitFor([&] { return int(editor.store().undoManager().canUndo()) != before; }, 60000))
            return 5;
    }
    // What the window starts after a load (the navigator's copy for its
    // thumbnails, which writes an edited document whole) settles first, for
    // DAVU_BENCH_SETTLE seconds at least (20 by default): the save is timed
    // alone.
    const int settle = qEnvironmentVariableIsSet("DAVU_BENCH_SETTLE") ? qEnvironmentVariableIntValue("DAVU_BENCH_SETTLE") : 20;
    QTest::qWait(settle * 1000);
    for (qint64 last = -1, stillFor = 0; stillFor < 3000;) {
        QTest::qWait(500);
        const qint64 now = pdfWriteTally().bytes;
        stillFor = now == last ? stillFor + 500 : 0;
        last = now;
    }
    InkAnnotation ink;
    static_cast<AnnotationBase&>(ink) = AnnotationBase::fresh(0, QRectF(60, 60, 200, 100));
    ink.color = QStringLiteral("#C02020");
    ink.strokes.push_back({QPointF(60, 80), QPointF(120, 140), QPointF(200, 90), QPointF(250, 150)});
    editor.store().addAnnotation(ink);
    const PdfWriteTally before = pdfWriteTally();
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    if (!editor.saveController().saveInPlaceAfterLoad())
        return 3;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double cpu = processCpuSeconds() - cpuBefore;
    const PdfWriteTally after = pdfWriteTally();
    std::printf("%.3f %lld %lld %.3f\n", seconds, after.documents - before.documents, after.bytes - before.bytes, cpu);
    std::fflush(stdout);
    std::_Exit(0);
}

QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

double secondsOf(const std::function<bool()>& step)
{
    QElapsedTimer t;
    t.start();
    return step() ? double(t.nsecsElapsed()) / 1e9 : -1;
}

// The R manuals joined by qpdf until about `megabytes`. Each round joins
// copies under names of their own: qpdf shares the objects of a file named
// twice, which would keep the result small. The joined file has a classic
// table, its objects out of their object streams: about half as large again
// as the manuals it joins.
bool joinManuals(const QString& out, int megabytes)
{
    const QStringList books = bench::rBooks();
    const QString reference = bench::rReferenceManual();
    if (reference.isEmpty())
        return false;
    const QDir folder = QFileInfo(out).absoluteDir();
    QStringList args{QStringLiteral("--empty"), QStringLiteral("--pages")};
    qint64 total = 0;
    for (int round = 0; total * 3 / 2 < qint64(megabytes) * 1000000 && round < 200; ++round) {
        for (const QString& file : QStringList{reference} + books) {
            const QString copy = folder.filePath(QStringLiteral("part-%1-%2").arg(round).arg(QFileInfo(file).fileName()));
            if (!QFile::link(file, copy) && !QFile::copy(file, copy))
                return false;
            args << copy;
            total += QFileInfo(file).size();
        }
    }
    args << QStringLiteral("--") << out;
    return QProcess::execute(QStringLiteral("qpdf"), args) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--save-once") == 0)
        return saveChild(QString::fromLocal8Bit(argv[2]));
    const QString self = QCoreApplication::applicationFilePath();
    const QString mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
    if (mutool.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty()) {
        std::printf("mutool or qpdf is missing: nothing to compare with\n");
        return 0;
    }
    bench::pinToTwoCores();
    const int megabytes =
        qEnvironmentVariableIsSet("DAVU_BENCH_SAVE_MB") ? qEnvironmentVariableIntValue("DAVU_BENCH_SAVE_MB") : 300;
    const int runs = qEnvironmentVariableIsSet("DAVU_BENCH_RUNS") ? qEnvironmentVariableIntValue("DAVU_BENCH_RUNS") : 5;
    QTemporaryDir dir(qEnvironmentVariable("DAVU_BENCH_DIR", QDir::tempPath()) + QStringLiteral("/save-XXXXXX"));
    const QString classic = dir.filePath(QStringLiteral("joined.pdf"));
    if (!joinManuals(classic, megabytes)) {
        std::printf("the R manuals (r-doc-pdf) are missing: nothing to save\n");
        return 0;
    }
    const QString packed = dir.filePath(QStringLiteral("joined-objstm.pdf"));
    QProcess::execute(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), classic, packed});
    for (const QString& source : {classic, packed}) {
        const QString work = dir.filePath(QStringLiteral("work.pdf"));
        const QString cleaned = dir.filePath(QStringLiteral("cleaned.pdf"));
        std::vector<double> ours, theirs, digest, ratios;
        long long documents = 0, bytes = 0;
        for (int i = 0; i < runs; ++i) {
            QFile::remove(work);
            QFile::copy(source, work);
            const QList<QByteArray> reported = run(self, {QStringLiteral("--save-once"), work}).trimmed().split(' ');
            if (reported.size() < 3) {
                std::printf("the save failed\n");
                return 1;
            }
            ours.push_back(reported[0].toDouble());
            documents = reported[1].toLongLong();
            bytes = reported[2].toLongLong();
            theirs.push_back(secondsOf([&] {
                return QProcess::execute(mutool, {QStringLiteral("clean"), QStringLiteral("-gg"), source, cleaned})
                       == 0;
            }));
            digest.push_back(secondsOf([&] { return !run(QStringLiteral("sha256sum"), {work}).isEmpty(); }));
            ratios.push_back(ours.back() / theirs.back());
        }
        const QString qpdfPacked = dir.filePath(QStringLiteral("qpdf-packed.pdf"));
        QProcess::execute(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), work, qpdfPacked});
        std::printf("%s, %.0f MB: save %.2f s, mutool clean -gg %.2f s (x%.2f), sha256sum %.2f s; "
                    "%lld whole document(s) written, %.0f MB; saved %.1f MB, qpdf packed %.1f MB (x%.3f)\n",
                    source == classic ? "classic" : "object streams", double(QFileInfo(source).size()) / 1e6,
                    bench::medianOf(ours), bench::medianOf(theirs), bench::medianOf(ratios), bench::medianOf(digest),
                    documents, double(bytes) / 1e6, double(QFileInfo(work).size()) / 1e6,
                    double(QFileInfo(qpdfPacked).size()) / 1e6,
                    double(QFileInfo(work).size()) / double(std::max<qint64>(1, QFileInfo(qpdfPacked).size())));
        std::fflush(stdout);
    }
    return 0;
}
