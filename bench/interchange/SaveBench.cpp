// Saving real documents of 100, 2,000 and 10,000 pages (made by Ghostscript,
// joined by qpdf) with 1,000 annotations of mixed kinds added, against MuPDF
// doing the same work: `mutool run` of a script that adds the same
// annotations with MuPDF's own appearances and saves the document collected
// and compressed. Both whole processes (this program runs one save in a
// child of itself) on the same two processors, interleaved pairs, the median
// of the per-pair ratios, peak memory and output size of each (targets:
// within 1.5x at every size, peak within 2x). On the 100-page document, also
// our save warm in one process against MuPDF rewriting the saved output
// through our platform layer.

#include "support/BenchOptions.h"
#include "support/GhostscriptDocument.h"
#include "support/MeasuredProcess.h"
#include "support/TwoCores.h"
#include "support/WholeProcess.h"
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "interchange/NativePDFAnnotationConverter.h"

using namespace davu;

namespace {

// The two file paths are empty until main reaches the 100-page document and sets them. The warm
// functions below read them, so nothing may call those earlier. g_self is this program's own path,
// which main hands to the comparison so that it can start a child for each save.
QString g_source, g_saved, g_self;

// Builds an annotation of kind K with its common part filled in. The assignment goes through the
// base reference, so fields that K adds keep their defaults. The colour is set after it because
// the fresh base would replace a colour set earlier; mupdfScript reads the colour back through
// base().
template <typename K>
K at(int page, const QRectF& bounds, const char* color)
{
    K k;
    static_cast<AnnotationBase&>(k) = AnnotationBase::fresh(page, bounds);
    k.color = QString::fromLatin1(color);
    return k;
}

// Ten annotations on each of 100 pages, cycling through the kinds.
std::vector<AnyAnnotation> mixedAnnotations()
{
    std::vector<AnyAnnotation> out;
    for (int i = 0; i < 1000; ++i) {
        // Integer division: 0 to 9 land on page 0, and 999 lands on page 99, the last page of the
        // smallest document. More annotations would need a longer smallest document.
        const int page = i / 10;
        // Two columns of five rows. For i = 7 the column is 1 and the row is 7 / 2 = 3, so the box
        // starts at x = 310, y = 480. The last row ends at 620 + 110 = 730, inside the 792 that
        // the script takes as page height.
        const QRectF box(40 + (i % 2) * 270, 60 + (i % 10) / 2 * 140, 240, 110);
        // The cycle of 14 runs across the page boundary, so pages differ in their mix until it
        // repeats after 70 annotations, or seven pages. 1000 is 71 * 14 + 6, so remainders 0 to 5
        // occur 72 times and the others 71 times.
        switch (i % 14) {
        case 0: {
            auto ink = at<InkAnnotation>(page, box, "#C02020");
            // Three zigzag strokes of 40 points. They stay inside the box: x reaches 39 * 6 = 234
            // of 240, and y reaches 20 + 60 + 16 = 96 of 110.
            for (int s = 0; s < 3; ++s) {
                std::vector<QPointF> stroke;
                for (int p = 0; p < 40; ++p)
                    stroke.emplace_back(box.left() + p * 6, box.top() + 20 + s * 30 + (p % 5) * 4);
                ink.strokes.push_back(stroke);
            }
            ink.lineWidth = 2;
            out.push_back(ink);
            break;
        }
        case 1:
        case 2:
        case 3:
        case 4: {
            // Indexed by the case label minus 1, so the order here must follow cases 1 to 4.
            static const ShapeType types[] = {ShapeType::rectangle, ShapeType::circle, ShapeType::arrow,
                                              ShapeType::cloud};
            auto s = at<ShapeAnnotation>(page, box, "#2050C0");
            s.shapeType = types[i % 14 - 1];
            s.startPoint = box.topLeft();
            s.endPoint = box.bottomRight();
            s.lineWidth = 2;
            s.fillColor = QStringLiteral("#A0D0A0");
            // 28 is two cycles, so every second rectangle (1, 29, 57) is hatched, while 15 and 43
            // stay plain. The next test turns every second circle in the same way.
            if (i % 28 == 1)
                s.hatchPattern = HatchPattern::diagonal;
            if (i % 28 == 2)
                s.rotation = 20;
            out.push_back(s);
            break;
        }
        case 5:
        case 6: {
            auto t = at<FreeTextAnnotation>(page, box, "#202020");
            t.text = QStringLiteral("Annotation %1 on page %2").arg(i).arg(page + 1);
            t.rotation = i % 14 == 6 ? 10 : 0;
            t.borderColor = QStringLiteral("#C02020");
            out.push_back(t);
            break;
        }
        case 7: {
            auto n = at<StickyNoteAnnotation>(page, QRectF(box.topLeft(), QSizeF(24, 24)), "#E0A000");
            n.text = QStringLiteral("Note %1").arg(i);
            out.push_back(n);
            break;
        }
        case 8:
        case 9:
        case 10: {
            static const TextMarkupType types[] = {TextMarkupType::highlight, TextMarkupType::underline,
                                                   TextMarkupType::squiggly};
            auto m = at<TextMarkupAnnotation>(page, QRectF(box.left(), box.top(), 200, 40), "#F0C020");
            m.markupType = types[i % 14 - 8];
            // Two lines of 18 with a gap of 4, the second one shorter. They end at 22 + 18 = 40,
            // the height of the bounds given above.
            m.quads = {QRectF(box.left(), box.top(), 200, 18), QRectF(box.left(), box.top() + 22, 160, 18)};
            out.push_back(m);
            break;
        }
        case 11: {
            auto p = at<PolyShapeAnnotation>(page, box, "#2050C0");
            // The centre lies on the straight line from top right to bottom left, so these four
            // vertices outline a triangle.
            p.vertices = {box.topLeft(), box.topRight(), box.center(), box.bottomLeft()};
            out.push_back(p);
            break;
        }
        case 12: {
            auto l = at<LinkAnnotation>(page, box, "#2050C0");
            l.urlString = QStringLiteral("example.org/%1").arg(i);
            out.push_back(l);
            break;
        }
        // Only remainder 13 gets here.
        default: {
            auto sig = at<SignatureAnnotation>(page, box, "#102060");
            sig.kind = SignatureKind::text;
            sig.text = QStringLiteral("Ann Lee");
            out.push_back(sig);
            break;
        }
        }
    }
    return out;
}

// One complete save: open, build the annotations, write. The child process and the warm runs both
// call it, so opening the source and building the list count in both timings. A source that does
// not open gives false and no save is tried.
bool saveOnce(const QString& source, const QString& target)
{
    PdfResult<PdfDocument> doc = PdfDocument::openFile(source);
    if (!doc.ok())
        return false;
    return NativePDFAnnotationConverter::save(mixedAnnotations(), doc.value(), target).ok();
}

// MuPDF takes colour components from 0 to 1: "#C02020" becomes [0.753,0.125,0.125]. A missing
// colour becomes black.
QString jsColor(const std::optional<QString>& hex)
{
    const QColor c(hex.value_or(QStringLiteral("#000000")));
    return QStringLiteral("[%1,%2,%3]").arg(c.redF(), 0, 'f', 3).arg(c.greenF(), 0, 'f', 3).arg(c.blueF(), 0, 'f', 3);
}

// MuPDF's annotation calls take the page top-down.
QString jsPoint(const QPointF& p) { return QStringLiteral("[%1,%2]").arg(p.x()).arg(792 - p.y()); }

// In the model y grows upwards, so QRectF's bottom() is the higher edge on the page and becomes
// the smaller number after the flip. The first box, y from 60 to 170, gives [40,622,280,732],
// which keeps the lower value first.
QString jsRect(const QRectF& r)
{
    return QStringLiteral("[%1,%2,%3,%4]").arg(r.left()).arg(792 - r.bottom()).arg(r.right()).arg(792 - r.top());
}

// The corners go row by row, upper left, upper right, lower left, lower right, not round the
// outline. A quad at x 40 to 240, y 620 to 638 becomes [40,154,240,154,40,172,240,172].
QString jsQuad(const QRectF& r)
{
    const double top = 792 - r.bottom(), bottom = 792 - r.top();
    return QStringLiteral("[%1,%2,%3,%2,%1,%4,%3,%4]").arg(r.left()).arg(top).arg(r.right()).arg(bottom);
}

// A mutool script that adds the same annotations with MuPDF's own
// appearances and saves the document collected and compressed.
QByteArray mupdfScript(const QString& source, const QString& target)
{
    // Only the pages that get annotations are loaded, as our save does.
    int last = 0;
    // mixedAnnotations gives the same list on each call, so this pass and the one below agree. The
    // result is 99, and the script loads 100 pages even from the 10,000-page document.
    for (const AnyAnnotation& model : mixedAnnotations())
        last = std::max(last, int(model.pageIndex()));
    // The path becomes a script string by way of a one-element JSON array: ["/tmp/a.pdf"] loses
    // its brackets and leaves "/tmp/a.pdf", with quotes and backslashes already escaped.
    QString js = QStringLiteral("var doc = new PDFDocument(%1);\nvar pages = [];\n"
                                "for (var i = 0; i <= %2; ++i) pages.push(doc.loadPage(i));\n"
                                "var a;\n")
                     .arg(QString::fromLatin1(QJsonDocument(QJsonArray{source}).toJson(QJsonDocument::Compact)).mid(1).chopped(1))
                     .arg(last);
    for (const AnyAnnotation& model : mixedAnnotations()) {
        const QString page = QStringLiteral("pages[%1]").arg(model.pageIndex());
        const QString color = jsColor(model.base().color);
        if (const auto* ink = model.as<InkAnnotation>()) {
            QStringList strokes;
            for (const auto& stroke : ink->strokes) {
                QStringList points;
                for (const QPointF& p : stroke)
                    points << jsPoint(p);
                strokes << QLatin1Char('[') + points.join(QLatin1Char(',')) + QLatin1Char(']');
            }
            js += QStringLiteral("a = %1.createAnnotation('Ink'); a.setInkList([%2]); a.setColor(%3); "
                                 "a.setBorder(2);\n")
                      .arg(page, strokes.join(QLatin1Char(',')), color);
        } else if (const auto* shape = model.as<ShapeAnnotation>()) {
            // PDF has no arrow or cloud annotation type. An arrow is a Line with an arrowhead at
            // its end, and a cloud is a Square that gets a cloudy border effect below.
            if (shape->shapeType == ShapeType::arrow) {
                js += QStringLiteral("a = %1.createAnnotation('Line'); a.setLine(%2, %3); a.setLineEndingStyles("
                                     "'None', 'ClosedArrow'); a.setColor(%4); a.setBorder(2);\n")
                          .arg(page, jsPoint(shape->startPoint), jsPoint(shape->endPoint), color);
            } else {
                const char* type = shape->shapeType == ShapeType::circle ? "Circle" : "Square";
                js += QStringLiteral("a = %1.createAnnotation('%2'); a.setRect(%3); a.setColor(%4); "
                                     "a.setInteriorColor(%5); a.setBorder(2);\n")
                          .arg(page, QLatin1String(type), jsRect(shape->bounds), color, jsColor(shape->fillColor));
                // The effect has to be in the dictionary before the a.update() at the end of the
                // loop, which builds the appearance from it.
                if (shape->shapeType == ShapeType::cloud)
                    js += QStringLiteral("var be = doc.newDictionary(); be.put('S', doc.newName('C')); "
                                         "be.put('I', 2); a.getObject().put('BE', be);\n");
            }
        } else if (const auto* text = model.as<FreeTextAnnotation>()) {
            // The text is pasted between single quotes as it is, here and for notes and
            // signatures, so the texts in mixedAnnotations must hold no apostrophe, backslash or
            // line break.
            js += QStringLiteral("a = %1.createAnnotation('FreeText'); a.setRect(%2); a.setContents('%3'); "
                                 "a.setDefaultAppearance('Helv', 12, %4);\n")
                      .arg(page, jsRect(text->bounds), text->text, color);
        } else if (const auto* note = model.as<StickyNoteAnnotation>()) {
            js += QStringLiteral("a = %1.createAnnotation('Text'); a.setRect(%2); a.setContents('%3'); "
                                 "a.setColor(%4);\n")
                      .arg(page, jsRect(note->bounds), note->text, color);
        } else if (const auto* markup = model.as<TextMarkupAnnotation>()) {
            // Indexed by the enum's number, so the order must follow TextMarkupType. Values above
            // 3 are drawn as Squiggly.
            static const char* names[] = {"Highlight", "Underline", "StrikeOut", "Squiggly"};
            QStringList quads;
            for (const QRectF& q : markup->quads)
                quads << jsQuad(q);
            js += QStringLiteral("a = %1.createAnnotation('%2'); a.setQuadPoints([%3]); a.setColor(%4);\n")
                      .arg(page, QLatin1String(names[std::min<int>(int(markup->markupType), 3)]),
                           quads.join(QLatin1Char(',')), color);
        } else if (const auto* poly = model.as<PolyShapeAnnotation>()) {
            QStringList points;
            for (const QPointF& p : poly->vertices)
                points << jsPoint(p);
            js += QStringLiteral("a = %1.createAnnotation('Polygon'); a.setVertices([%2]); a.setColor(%3); "
                                 "a.setBorder(2);\n")
                      .arg(page, points.join(QLatin1Char(',')), color);
        } else if (const auto* link = model.as<LinkAnnotation>()) {
            js += QStringLiteral("%1.createLink(%2, 'https://%3');\n").arg(page, jsRect(link->bounds), link->urlString.value_or(QString()));
            // createLink does not assign to the script's a, so the update below would act on the
            // annotation before this one.
            continue;
        } else if (const auto* signature = model.as<SignatureAnnotation>()) {
            js += QStringLiteral("a = %1.createAnnotation('FreeText'); a.setRect(%2); a.setContents('%3'); "
                                 "a.setDefaultAppearance('TiRo', 24, %4);\n")
                      .arg(page, jsRect(signature->bounds), signature->text.value_or(QString()), color);
        } else {
            continue;
        }
        js += QStringLiteral("a.update();\n");
    }
    js += QStringLiteral("doc.save(%1, 'garbage,compress');\n")
              .arg(QString::fromLatin1(QJsonDocument(QJsonArray{target}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
    return js.toUtf8();
}

qint64 fileSize(const QString& path) { return QFileInfo(path).size(); }

// Seconds of wall-clock time, or -1 when the work reports failure, a value no real timing can
// have. The condition runs the work first, so the clock is read after it has ended.
double timed(const std::function<bool()>& work)
{
    QElapsedTimer timer;
    timer.start();
    return work() ? timer.nsecsElapsed() / 1e9 : -1;
}

// Each call writes g_saved anew, which is also the input of rewriteWarm.
double saveWarm()
{
    return timed([] { return saveOnce(g_source, g_saved); });
}

// MuPDF rewriting the saved output in this process, as mutool clean does.
double rewriteWarm(const QString& out)
{
    return timed([&] {
        PdfResult<PdfDocument> doc = PdfDocument::openFile(g_saved);
        return doc.ok() && doc.value().writeToFile(out).ok();
    });
}

void BM_Save1000AnnotationsOn100Pages(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(saveWarm());
}
// Real time makes the library judge the runs by the wall clock, as timed does, and not by
// processor time.
BENCHMARK(BM_Save1000AnnotationsOn100Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RewriteSavedOutput(benchmark::State& state)
{
    // A name of its own, because the rewrite reads g_saved while it writes.
    const QString out = g_saved + QStringLiteral(".rewritten.pdf");
    for (auto _ : state)
        benchmark::DoNotOptimize(rewriteWarm(out));
}
BENCHMARK(BM_RewriteSavedOutput)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Must be set before a QGuiApplication is constructed, which is when Qt picks its platform
    // plugin. With offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The child's side of the comparison. It has to be handled before anything else, or each child
    // would start the whole benchmark again. The exit status carries the result of the save.
    if (argc == 4 && std::strcmp(argv[1], "--save-once") == 0) {
        QGuiApplication app(argc, argv);
        return saveOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "--mupdf-script") == 0) {
        // The script alone, to look at or run by hand.
        QFile out(QString::fromLocal8Bit(argv[4]));
        return out.open(QIODevice::WriteOnly)
                && out.write(mupdfScript(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]))) > 0
            ? 0
            : 1;
    }
    QGuiApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    const davu::bench::BenchOptions options = davu::bench::benchOptions(argc, argv, 5);
    const int runs = options.runs;
    const QString keep = options.dir;
    const QString mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
    if (mutool.isEmpty()) {
        std::printf("mutool is missing: nothing to compare with\n");
        return 0;
    }
    // Done before the first comparison, because child processes inherit the processors their
    // parent is bound to.
    davu::bench::pinToTwoCores();
    QTemporaryDir temporary;
    // The temporary folder goes away when main returns. In a folder given by option, the source
    // documents and scripts stay behind.
    const QString dir = keep.isEmpty() ? temporary.path() : keep;

    for (int pages : {100, 2000, 10000}) {
        const QString source = davu::bench::ghostscriptDocument(dir, pages);
        if (source.isEmpty()) {
            std::printf("could not make the %d-page document (needs Ghostscript and qpdf)\n", pages);
            return 1;
        }
        const QString saved = dir + QStringLiteral("/saved-%1.pdf").arg(pages);
        const QString mupdfOut = dir + QStringLiteral("/mupdf-%1.pdf").arg(pages);
        const QString script = dir + QStringLiteral("/annotate-%1.js").arg(pages);
        QFile js(script);
        if (!js.open(QIODevice::WriteOnly) || js.write(mupdfScript(source, mupdfOut)) <= 0)
            return 1;
        // Closing flushes Qt's buffer; mutool reads the script from disk next and could otherwise
        // find it cut short.
        js.close();
        const davu::bench::Comparison c = davu::bench::compare(
            g_self, {QStringLiteral("--save-once"), source, saved}, mutool, {QStringLiteral("run"), script}, runs);
        const QByteArray what = QStringLiteral("save with 1000 annotations, %1 pages (%2 MB), vs mutool run doing the same")
                                    .arg(pages)
                                    .arg(QFileInfo(source).size() / 1e6, 0, 'f', 0)
                                    .toUtf8();
        davu::bench::printComparison(what.constData(), c);
        if (!c.ok)
            return 1;
        // A file that does not exist has size 0, so the divisor is kept at 1 or more.
        std::printf("  output size: ours %lld bytes, MuPDF %lld bytes, ratio %.2f\n", qlonglong(fileSize(saved)),
                    qlonglong(fileSize(mupdfOut)), double(fileSize(saved)) / double(std::max<qint64>(1, fileSize(mupdfOut))));
        std::fflush(stdout);
        QFile::remove(mupdfOut);
        // The warm part needs the saved file of this size, so it is removed only for the larger
        // ones. Both paths must be set before the registered benchmarks run.
        if (pages == 100) {
            g_source = source;
            g_saved = saved;
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            const QString cleaned = dir + QStringLiteral("/cleaned.pdf");
            // Interleaved runs, medians: both sides see the same machine load.
            std::vector<double> oursWarm, theirsWarm;
            // Ours goes first in each pair, so the rewrite reads the file just saved. The ratio
            // printed below is one median over the other, not the median of the pairs' ratios.
            for (int i = 0; i < runs; ++i) {
                oursWarm.push_back(saveWarm());
                theirsWarm.push_back(rewriteWarm(cleaned));
            }
            using davu::bench::median;
            std::printf("save 1000 annotations on 100 pages, warm in one process (median of %d): ours %.3f s, MuPDF "
                        "rewrite of the output %.3f s, ratio %.2f\n",
                        runs, median(oursWarm), median(theirsWarm), median(oursWarm) / median(theirsWarm));
            QFile::remove(cleaned);
            std::fflush(stdout);
        } else {
            QFile::remove(saved);
        }
    }
    benchmark::Shutdown();
    return 0;
}
