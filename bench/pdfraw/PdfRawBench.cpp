// Opening a 2,000-page classic-xref PDF and walking every page dictionary,
// compared with `mutool pages` on the same file, and serialising an
// incremental update of 10,000 objects. The comparison runs whole processes
// on both sides: ours is this program run as `--walk FILE`, which reads the
// file and walks its pages like mutool does (mutool also prints each page's
// boxes, to /dev/null).
#include "support/WholeProcess.h"
#include "pdfraw/PDFIncrementalWriter.h"
#include "pdfraw/PDFRawFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

using namespace davu;

namespace {

// Pages under 20 intermediate nodes, each with its own content stream and a
// shared font, media box inherited from the root.
QByteArray generatePdf(int pageCount)
{
    QByteArray out = "%PDF-1.4\n";
    // Byte offset of each object by number. The map is ordered, so its last key is the highest
    // object number.
    std::map<int, qsizetype> offsets;
    auto add = [&](int num, const QByteArray& body) {
        // Taken before the object is appended: the xref entry must point at the first digit of "N
        // 0 obj".
        offsets[num] = out.size();
        out += QByteArray::number(num) + " 0 obj\n" + body + "\nendobj\n";
    };
    const int nodes = 20;
    // Rounded up so that no page is left over: 2000 pages give 2019 / 20 = 100 per node.
    const int perNode = (pageCount + nodes - 1) / nodes;
    // Objects 1 to 3 are the catalog, the page root and the font, 4 to 23 the nodes; from 24 on,
    // each page is followed by its content stream. Page index 150 is thus object 324, its content
    // 325 and its parent node 5. The numbers must stay without gaps for the xref loop below.
    const int firstNode = 4;
    const int firstPage = firstNode + nodes;
    add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray rootKids;
    for (int n = 0; n < nodes; ++n)
        rootKids += QByteArray::number(firstNode + n) + " 0 R ";
    add(2, "<< /Type /Pages /Kids [" + rootKids + "] /Count " + QByteArray::number(pageCount)
               + " /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> >>");
    add(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int n = 0; n < nodes; ++n) {
        QByteArray kids;
        int count = 0;
        // The bound cuts off the last nodes when pages run out: 30 pages make 2 per node, so nodes
        // 15 to 19 get no kids and a count of 0.
        for (int i = n * perNode; i < std::min(pageCount, (n + 1) * perNode); ++i, ++count)
            kids += QByteArray::number(firstPage + 2 * i) + " 0 R ";
        add(firstNode + n, "<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>");
    }
    for (int i = 0; i < pageCount; ++i) {
        const int page = firstPage + 2 * i;
        const int node = firstNode + i / perNode;
        add(page, "<< /Type /Page /Parent " + QByteArray::number(node) + " 0 R /Contents " + QByteArray::number(page + 1)
                      + " 0 R /Rotate " + QByteArray::number((i % 4) * 90) + " >>");
        const QByteArray content = "BT /F1 24 Tf 72 700 Td (Page " + QByteArray::number(i + 1) + ") Tj ET";
        // /Length counts the content alone; the line break before endstream is not part of it.
        add(page + 1, "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    // One more than the highest number, since object 0 counts too: 2000 pages end at object 4023,
    // so the size is 4024.
    const int size = offsets.rbegin()->first + 1;
    // Taken before the table is appended, because startxref must give the position of the word
    // xref.
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
    // Every entry must be exactly 20 bytes, as readers may seek straight to one: ten digits padded
    // with zeros, the generation, the letter n, and a space before the line break. at() throws if
    // a number was skipped.
    for (int i = 1; i < size; ++i)
        out += QByteArray::number(offsets.at(i)).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(size) + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref)
        + "\n%%EOF\n";
    return out;
}

const QByteArray& sharedPdf()
{
    // Built once, on the first call. main makes that call when it writes the file, so no benchmark
    // times the generation.
    static const QByteArray pdf = generatePdf(2000);
    return pdf;
}

// Opens the file and touches every page dictionary's boxes and resources.
int64_t openAndWalk(const QByteArray& bytes)
{
    auto file = PDFRawFile::parse(bytes);
    if (!file.ok())
        return -1;
    // The sum means nothing in itself; returning it keeps the reads from being optimised away. A
    // negative result is how the callers see a failed parse.
    int64_t sum = 0;
    for (const PDFRawFile::Page& page : file.value().pages()) {
        if (auto it = page.dict.find("MediaBox"); it != page.dict.end())
            sum += int64_t(it->second.array().size());
        if (auto it = page.dict.find("Rotate"); it != page.dict.end())
            sum += it->second.intValue().value_or(0);
        sum += page.dict.count("Resources");
    }
    return sum;
}

// Both are set in main before the benchmarks start, since the child processes are launched with
// them.
QString g_pdfPath;
QString g_self;

bool runOurWalk()
{
    return davu::bench::runWholeProcess(g_self, {QStringLiteral("--walk"), g_pdfPath}).ok();
}

bool runMutoolPages()
{
    // Looked up once and kept, so that repeated timed runs don't search the PATH again.
    static const QString mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
    if (mutool.isEmpty())
        return false;
    return davu::bench::runWholeProcess(mutool, {QStringLiteral("pages"), g_pdfPath}).ok();
}

void BM_OpenAndWalk2000Pages(benchmark::State& state)
{
    const QByteArray& bytes = sharedPdf();
    for (auto _ : state)
        benchmark::DoNotOptimize(openAndWalk(bytes));
    // Lets the report show throughput in bytes per second beside the time.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_OpenAndWalk2000Pages)->Unit(benchmark::kMillisecond);

void BM_MutoolPages2000Pages(benchmark::State& state)
{
    for (auto _ : state) {
        if (!runMutoolPages()) {
            state.SkipWithError("mutool is not installed");
            // A range-based loop over the state doesn't stop on SkipWithError, so it must be left
            // explicitly.
            break;
        }
    }
}
// The work happens in a child process, which this process's CPU time leaves out; only wall time
// shows it.
BENCHMARK(BM_MutoolPages2000Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IncrementalUpdate10000Objects(benchmark::State& state)
{
    const QByteArray& bytes = sharedPdf();
    // Parsed once outside the loop: the benchmark times writing an update, not reading the file.
    auto file = PDFRawFile::parse(bytes);
    if (!file.ok()) {
        state.SkipWithError("generated file did not parse");
        return;
    }
    // A small annotation that mixes names, reals, integers and a string with non-ASCII text, so
    // several kinds of value are serialised.
    PDFRawDictionary dict{{"Type", PDFRawObject::makeName("Annot")},
                          {"Rect", PDFRawObject::makeArray({PDFRawObject::makeReal(10.5), PDFRawObject::makeReal(20.25),
                                                            PDFRawObject::makeInteger(300), PDFRawObject::makeInteger(400)})},
                          {"Contents", PDFRawObject::makeString("Ghi chú")}};
    const PDFRawObject object = PDFRawObject::makeDictionary(dict);
    for (auto _ : state) {
        // A fresh writer each time, so every iteration adds its 10,000 objects to the same
        // original file instead of piling onto the last update.
        PDFIncrementalWriter writer(file.value(), bytes);
        for (int i = 0; i < 10000; ++i)
            writer.addObject(object);
        benchmark::DoNotOptimize(writer.finish());
    }
}
BENCHMARK(BM_IncrementalUpdate10000Objects)->Unit(benchmark::kMillisecond);

// Wall-clock median in milliseconds, so a single disturbed run doesn't shift the result. With 9
// runs it is the fifth smallest; an even count takes the upper of the middle two. runs must be at
// least 1, or there is no element to return.
template <typename F>
double medianMs(int runs, F&& f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Comes first so that the timed child only reads and walks the file, without generating a PDF
    // or setting up benchmarks.
    if (argc == 3 && std::strcmp(argv[1], "--walk") == 0) {
        QFile f(QString::fromLocal8Bit(argv[2]));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        return openAndWalk(f.readAll()) < 0 ? 1 : 0;
    }
    g_self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    QTemporaryDir dir;
    g_pdfPath = dir.filePath(QStringLiteral("pages2000.pdf"));
    {
        // The inner scope closes the file, which flushes QFile's buffer, before any child process
        // reads it.
        QFile f(g_pdfPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(sharedPdf()) != sharedPdf().size())
            return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The target: opening and walking all pages no slower than mutool, both
    // as whole processes.
    const double warm = medianMs(9, [] { benchmark::DoNotOptimize(openAndWalk(sharedPdf())); });
    const double ours = medianMs(9, [] { runOurWalk(); });
    // Tells whether there is anything to compare with, and gives mutool one run that isn't timed
    // before its nine.
    if (!runMutoolPages()) {
        std::printf("open+walk 2000 pages: process %.2f ms (%.2f ms warm in-process); mutool not installed, no ratio\n",
                    ours, warm);
        return 0;
    }
    const double theirs = medianMs(9, [] { runMutoolPages(); });
    // A missed target is only printed; the exit code stays 0.
    std::printf("open+walk 2000 pages, whole processes: ours %.2f ms (%.2f ms of it warm in-process), mutool pages "
                "%.2f ms, ratio ours/mutool = %.3f (%s)\n",
                ours, warm, theirs, ours / theirs, ours <= theirs ? "target met" : "target missed");
    return 0;
}
