#pragma once
// A real-sized document as other programs make one, built in the benchmark
// itself: Ghostscript turns a PostScript program into PDF parts of 500 pages
// (50 lines of text in a base font on each page, every 15th page a
// scan-like grey picture under its text, which Ghostscript stores as JPEG),
// and qpdf joins copies of the parts into one file of the size asked for.
// About 31 KB a page: 2,000 pages make about 60 MB, 10,000 about 300 MB.
// Page 1 is a text page. Each copy of a part is its own file, so qpdf
// copies its objects again rather than sharing them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace davu::bench {

namespace detail {

inline bool runTool(const QString& program, const QStringList& args, int okExit = 0)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, args);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() <= okExit;
}

// The page program: `Pages` pages, a scan on every `ScanEvery`-th, noise
// drawn from `Seed` (given on Ghostscript's command line).
inline const char* pagesProgram()
{
    return R"PS(%!PS
/W 1275 def /H 1650 def
Seed srand
/row { W string dup length 1 sub 0 exch 1 exch { 1 index exch rand 18 mod 227 add put } for } def
/inkrow { W string dup length 1 sub 0 exch 1 exch { 1 index exch
  rand 5 mod 0 eq { rand 60 mod 40 add } { rand 18 mod 227 add } ifelse put } for } def
/paper [ 0 1 63 { pop row } for ] def
/ink [ 0 1 63 { pop inkrow } for ] def
/y 0 def
/scan {
  gsave 612 792 scale
  W H 8 [W 0 0 H neg 0 H]
  { /y y 1 add def y 14 idiv 3 mod 0 eq { ink } { paper } ifelse rand 64 mod get } image
  grestore
} def
/Times-Roman findfont 10 scalefont setfont
1 1 Pages {
  /p exch def
  ScanEvery 0 gt { p ScanEvery mod 0 eq { scan } if } if
  0 1 49 { /l exch def 50 740 l 12 mul sub moveto
    (Page ) show p 20 string cvs show ( line ) show l 1 add 20 string cvs show
    (: the quick brown fox jumps over the lazy dog ) show p 50 mul l add Seed 100000 mul add 20 string cvs show } for
  showpage
} for
)PS";
}

} // namespace detail

// Writes `dir`/real-<pages>.pdf (kept when already there) and returns its
// path; empty when Ghostscript or qpdf is missing or fails.
inline QString ghostscriptDocument(const QString& dir, int pages)
{
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (gs.isEmpty() || qpdf.isEmpty() || pages < 1)
        return {};
    const QString out = dir + QStringLiteral("/real-%1.pdf").arg(pages);
    if (QFileInfo::exists(out))
        return out;
    const QString program = dir + QStringLiteral("/pages.ps");
    QFile ps(program);
    if (!ps.open(QIODevice::WriteOnly | QIODevice::Truncate) || ps.write(detail::pagesProgram()) < 0)
        return {};
    ps.close();
    constexpr int partPages = 500;
    const int distinct = std::min(4, (pages + partPages - 1) / partPages);
    const int perPart = std::min(pages, partPages);
    auto partPath = [&](int seed) { return dir + QStringLiteral("/part-%1-%2.pdf").arg(perPart).arg(seed); };
    for (int seed = 1; seed <= distinct; ++seed) {
        const QString part = partPath(seed);
        if (!QFileInfo::exists(part)
            && !detail::runTool(gs, {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                     QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pdfwrite"),
                                     QStringLiteral("-dPages=%1").arg(perPart),
                                     QStringLiteral("-dScanEvery=15"), QStringLiteral("-dSeed=%1").arg(seed),
                                     QStringLiteral("-sOutputFile=") + part, program}))
            return {};
    }
    QStringList args{QStringLiteral("--empty"), QStringLiteral("--pages")};
    QStringList copies;
    for (int first = 0, n = 0; first < pages; first += partPages, ++n) {
        const QString copy = dir + QStringLiteral("/copy-%1.pdf").arg(n);
        QFile::remove(copy);
        if (!QFile::copy(partPath(n % distinct + 1), copy))
            return {};
        copies << copy;
        args << copy << QStringLiteral("1-%1").arg(std::min(partPages, pages - first));
    }
    args << QStringLiteral("--") << out;
    // qpdf exits 3 for warnings, with the file written.
    const bool joined = detail::runTool(qpdf, args, 3);
    for (const QString& copy : copies)
        QFile::remove(copy);
    return joined && QFileInfo::exists(out) ? out : QString();
}

} // namespace davu::bench
