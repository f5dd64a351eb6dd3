// Peak memory of merge and watermark on picture-heavy files: two PDFs of
// large photos (about 85 MB each, every page one 12-megapixel JPEG) made by
// img2pdf from photos Qt's image writer makes here. Ours is this program
// run as the Merge or Watermark tool (inputs opened, output written,
// checked and published); theirs is qpdf doing the same work on the same
// files: `qpdf --empty --pages a.pdf b.pdf -- out.pdf` and
// `qpdf a.pdf --overlay wm.pdf --repeat=1 -- out.pdf` (the watermark page
// made by Ghostscript). Both sides whole processes, interleaved pairs,
// medians; the output sizes beside.
//
// Targets: peak memory <= 2x qpdf's for both; output no larger than before.

#include "support/MeasuredProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "doctools/OverlayEngine.h"
#include "doctools/PageOrganisation.h"
#include "doctools/ToolRun.h"
#include "platform/pdf/PdfDocument.h"

using namespace davu;

namespace {

constexpr int photosPerFile = 15;
// Recorded pairs only: compare() runs one more round before them, and an odd count makes the
// median a measured value.
constexpr int runs = 3;

// ---- our side: one tool per process ----------------------------------------

PdfDocument open(const QString& path)
{
    // A file that fails to open becomes a default-constructed document, so the failure is not
    // reported here.
    auto opened = PdfDocument::openFile(path);
    return opened.ok() ? opened.value() : PdfDocument();
}

// Runs in the child process that compare() starts and measures. The exit code tells where it
// stopped: 2 the tool failed, 3 publishing failed, 9 an unknown first argument, 0 the output is
// published.
int runTool(const QStringList& args)
{
    // args: --merge|--watermark, output folder, inputs…
    ToolRun run(ToolRun::Options{args.value(1), {}, {}});
    const QStringList inputs = args.mid(2);
    if (args.value(0) == QLatin1String("--merge")) {
        QList<PdfDocument> docs;
        for (const QString& in : inputs)
            docs.append(open(in));
        if (const ToolStatus merged = mergePDFs(run, docs, QStringLiteral("Merged")); !merged.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(merged.error().text));
            return 2;
        }
    } else if (args.value(0) == QLatin1String("--watermark")) {
        WatermarkStyle style;
        style.text = QStringLiteral("CONFIDENTIAL");
        OverlayTarget target{inputs.value(0), QStringLiteral("Watermarked"), false, watermarkArtifactProperties()};
        if (!addWatermark(run, open(inputs.value(0)), target, style).ok())
            return 2;
    } else {
        return 9;
    }
    // Publishing comes last, after the tool has succeeded; the parent then expects to find exactly
    // one file in the output folder.
    return run.publish().ok() ? 0 : 3;
}

// ---- inputs -------------------------------------------------------------------

// A 4000 x 3000 photo: smooth colour fields under film grain, as a camera's
// JPEG at quality 92 (about 7 MB).
bool writePhoto(const QString& path, int seed)
{
    const int w = 4000, h = 3000;
    QImage image(w, h, QImage::Format_RGB32);
    // The seed fixes the grain, so a given photo has the same pixels on every run. The product
    // wraps modulo 2^32, and as the multiplier is odd, different seeds stay different; seed 0
    // gives 1.
    QRandomGenerator random{quint32(seed) * 2654435761u + 1u};
    for (int y = 0; y < h; ++y) {
        // Format_RGB32 keeps each pixel in 32 bits, which is what lets a scan line be written as
        // an array of QRgb.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double fy = double(y) / h;
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w;
            // bounded(48) gives 0 to 47, so the grain runs from -24 to 23. One value is added to
            // all three channels, which varies brightness and not hue.
            const int grain = int(random.bounded(48)) - 24;
            row[x] = qRgb(std::clamp(int(128 + 100 * std::sin(6 * fx + seed)) + grain, 0, 255),
                          std::clamp(int(128 + 90 * std::cos(4 * fy + 2 * fx)) + grain, 0, 255),
                          std::clamp(int(110 + 80 * std::sin(3 * (fx + fy) + seed)) + grain, 0, 255));
        }
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(92);
    return writer.write(image);
}

// True only for a normal exit with code 0. A program that cannot start, crashes or takes longer
// than ten minutes (600,000 ms) counts as failed. Its output stays in the QProcess and does not
// mix with the benchmark's figures.
bool runQuietly(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Inputs {
    QStringList pdfs; // two picture-heavy files
    QString overlay;  // the watermark page for qpdf --overlay
};

// On failure `in` may be left partly filled, so callers use it only after true. The paths point
// into `dir`, which has to outlive them.
bool makeInputs(const QString& dir, Inputs& in)
{
    for (int f = 0; f < 2; ++f) {
        QStringList photos;
        for (int i = 0; i < photosPerFile; ++i) {
            const QString jpeg = dir + QStringLiteral("/photo-%1-%2.jpg").arg(f).arg(i);
            // Seeds run on across the files, 0 to 14 for the first and 15 to 29 for the second, so
            // no photo is made twice.
            if (!writePhoto(jpeg, f * photosPerFile + i))
                return false;
            photos << jpeg;
        }
        const QString pdf = dir + QStringLiteral("/photos-%1.pdf").arg(f);
        if (!runQuietly(QStringLiteral("img2pdf"), photos + QStringList{QStringLiteral("-o"), pdf}))
            return false;
        // The PDF now holds the pictures; dropping the JPEGs keeps the folder from storing them
        // twice.
        for (const QString& jpeg : photos)
            QFile::remove(jpeg);
        in.pdfs << pdf;
    }
    const QString ps = dir + QStringLiteral("/wm.ps");
    QFile file(ps);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The origin moves to the middle of the letter page (306 is half of 612, 396 half of 792) and
    // turns by 45 degrees; starting 170 points to the left roughly centres the word there.
    file.write("%!PS\n<< /PageSize [612 792] >> setpagedevice\n/Helvetica-Bold findfont 48 scalefont setfont\n"
               "0.5 setgray 306 396 translate 45 rotate -170 0 moveto (CONFIDENTIAL) show showpage\n");
    // Closing flushes the buffered text, which Ghostscript reads from the file next.
    file.close();
    in.overlay = dir + QStringLiteral("/wm.pdf");
    // Without -dNOPAUSE and -dBATCH Ghostscript would wait at a prompt instead of exiting.
    return runQuietly(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                             QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pdfwrite"),
                                             QStringLiteral("-sOutputFile=") + in.overlay, ps});
}

// ---- comparison -------------------------------------------------------------

qint64 onlyFileSize(const QString& folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    // An empty folder or one with several files gives -1, which compare() treats as a failed run.
    return files.size() == 1 ? files.first().size() : -1;
}

bool compare(const char* what, const QStringList& oursArgs, const QStringList& theirsArgs, const QString& oursFolder,
             const QString& theirsOut)
{
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> a, b, pa, pb;
    qint64 oursSize = -1;
    for (int i = -1; i < runs; ++i) { // run -1 warms the caches
        // Removed and made again each round, since a file left from an earlier round or the other
        // comparison would upset the single-file check.
        QDir(oursFolder).removeRecursively();
        QDir().mkpath(oursFolder);
        const bench::Measured x = bench::runMeasured(self, oursArgs);
        oursSize = onlyFileSize(oursFolder);
        // Both comparisons write to this same path, so an old output must not be there to be taken
        // for the new one.
        QFile::remove(theirsOut);
        const bench::Measured y = bench::runMeasured(QStringLiteral("qpdf"), theirsArgs);
        if (!x.ok() || !y.ok() || oursSize < 0) {
            std::printf("%s: a run failed (ours %d, qpdf %d)\n", what, x.ok(), y.ok());
            return false;
        }
        // The warm-up round must succeed like the others, but its figures are dropped.
        if (i < 0)
            continue;
        a.push_back(x.seconds);
        b.push_back(y.seconds);
        pa.push_back(x.peakMiB);
        pb.push_back(y.peakMiB);
    }
    const double oursPeak = bench::medianOf(pa), theirsPeak = bench::medianOf(pb);
    std::printf("%s (%d pairs)\n", what, runs);
    // The divisor is at least 1 MiB, so a peak reported as 0 cannot cause a division by zero.
    std::printf("  memory ours %.0f MiB, qpdf %.0f MiB, ratio %.2f (target <= 2)\n", oursPeak, theirsPeak,
                oursPeak / std::max(1.0, theirsPeak));
    std::printf("  time   ours %.2f s, qpdf %.2f s\n", bench::medianOf(a), bench::medianOf(b));
    // Sizes are those of the last round, in units of 10^6 bytes, while memory is in MiB.
    std::printf("  size   ours %.1f MB, qpdf %.1f MB\n", double(oursSize) / 1e6,
                double(QFileInfo(theirsOut).size()) / 1e6);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object, which picks its platform plugin when constructed; the
    // child processes inherit it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the drawn watermark
    const QStringList args = app.arguments().mid(1);
    // Tested before anything else, because compare() starts this same program: a child must do its
    // one tool and leave, not begin a benchmark of its own.
    if (args.size() >= 3 && (args[0] == QLatin1String("--merge") || args[0] == QLatin1String("--watermark")))
        return runTool(args);
    // `--make DIR` leaves the inputs in DIR, where the temporary folder of a full run is deleted
    // at the end.
    if (args.size() == 2 && args[0] == QLatin1String("--make")) {
        Inputs in;
        return makeInputs(args[1], in) ? 0 : 1;
    }
    // A missing program skips the benchmark with exit code 0, so it does not count as a failure.
    for (const char* tool : {"qpdf", "img2pdf", "gs"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("%s is missing: nothing to compare with\n", tool);
            return 0;
        }
    }
    QTemporaryDir dir;
    Inputs in;
    std::printf("making inputs…\n");
    std::fflush(stdout);
    if (!makeInputs(dir.path(), in)) {
        std::printf("could not make the inputs\n");
        return 1;
    }
    qint64 bytes = 0;
    for (const QString& pdf : in.pdfs)
        bytes += QFileInfo(pdf).size();
    std::printf("inputs: 2 files, %d photo pages, %.0f MB\n", 2 * photosPerFile, double(bytes) / 1e6);
    const QString ours = dir.filePath(QStringLiteral("ours"));
    const QString theirs = dir.filePath(QStringLiteral("qpdf.pdf"));
    bool ok = compare("merge of the two files", QStringList{QStringLiteral("--merge"), ours} + in.pdfs,
                      QStringList{QStringLiteral("--empty"), QStringLiteral("--pages")} + in.pdfs
                          + QStringList{QStringLiteral("--"), theirs},
                      ours, theirs);
    // --repeat=1 puts the single overlay page on every page. `ok` stands after the call so that
    // this comparison runs even when the merge failed.
    ok = compare("watermark of one file", {QStringLiteral("--watermark"), ours, in.pdfs[0]},
                 {in.pdfs[0], QStringLiteral("--overlay"), in.overlay, QStringLiteral("--repeat=1"),
                  QStringLiteral("--"), theirs},
                 ours, theirs)
        && ok;
    return ok ? 0 : 1;
}
