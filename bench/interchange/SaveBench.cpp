// Saving a 100-page document holding 1,000 annotations of mixed kinds, against
// `mutool clean` rewriting the saved output, timed in the same run. Both are
// measured as whole processes (this program runs one save in a child of
// itself), and both warm in one process (our save against MuPDF rewriting the
// saved file through our platform layer). Then the same annotations written
// by MuPDF itself (`mutool run`, its own appearances): output size and whole
// process time. Prints the ratios ours / theirs.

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
#include "support/PdfFixtureBuilder.h"

using namespace davu;

namespace {

QString g_source, g_saved, g_self;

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
        const int page = i / 10;
        const QRectF box(40 + (i % 2) * 270, 60 + (i % 10) / 2 * 140, 240, 110);
        switch (i % 14) {
        case 0: {
            auto ink = at<InkAnnotation>(page, box, "#C02020");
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
            static const ShapeType types[] = {ShapeType::rectangle, ShapeType::circle, ShapeType::arrow,
                                              ShapeType::cloud};
            auto s = at<ShapeAnnotation>(page, box, "#2050C0");
            s.shapeType = types[i % 14 - 1];
            s.startPoint = box.topLeft();
            s.endPoint = box.bottomRight();
            s.lineWidth = 2;
            s.fillColor = QStringLiteral("#A0D0A0");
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
            m.quads = {QRectF(box.left(), box.top(), 200, 18), QRectF(box.left(), box.top() + 22, 160, 18)};
            out.push_back(m);
            break;
        }
        case 11: {
            auto p = at<PolyShapeAnnotation>(page, box, "#2050C0");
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

QByteArray makeDocument()
{
    test::PdfFixtureBuilder builder;
    builder.setCompressContent(true);
    for (int i = 0; i < 100; ++i) {
        test::FixturePage page;
        for (int line = 0; line < 40; ++line)
            page.lines.append(QStringLiteral("Page %1 line %2: the quick brown fox jumps over the lazy dog.")
                                  .arg(i + 1)
                                  .arg(line + 1));
        builder.addPage(page);
    }
    return builder.build();
}

bool saveOnce(const QString& source, const QString& target)
{
    PdfResult<PdfDocument> doc = PdfDocument::openFile(source);
    if (!doc.ok())
        return false;
    return NativePDFAnnotationConverter::save(mixedAnnotations(), doc.value(), target).ok();
}

QString jsColor(const std::optional<QString>& hex)
{
    const QColor c(hex.value_or(QStringLiteral("#000000")));
    return QStringLiteral("[%1,%2,%3]").arg(c.redF(), 0, 'f', 3).arg(c.greenF(), 0, 'f', 3).arg(c.blueF(), 0, 'f', 3);
}

// MuPDF's annotation calls take the page top-down.
QString jsPoint(const QPointF& p) { return QStringLiteral("[%1,%2]").arg(p.x()).arg(792 - p.y()); }

QString jsRect(const QRectF& r)
{
    return QStringLiteral("[%1,%2,%3,%4]").arg(r.left()).arg(792 - r.bottom()).arg(r.right()).arg(792 - r.top());
}

QString jsQuad(const QRectF& r)
{
    const double top = 792 - r.bottom(), bottom = 792 - r.top();
    return QStringLiteral("[%1,%2,%3,%2,%1,%4,%3,%4]").arg(r.left()).arg(top).arg(r.right()).arg(bottom);
}

// A mutool script that adds the same annotations with MuPDF's own
// appearances and saves the document collected and compressed.
QByteArray mupdfScript(const QString& source, const QString& target)
{
    QString js = QStringLiteral("var doc = new PDFDocument(%1);\nvar pages = [];\n"
                                "for (var i = 0; i < doc.countPages(); ++i) pages.push(doc.loadPage(i));\n"
                                "var a;\n")
                     .arg(QString::fromLatin1(QJsonDocument(QJsonArray{source}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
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
            if (shape->shapeType == ShapeType::arrow) {
                js += QStringLiteral("a = %1.createAnnotation('Line'); a.setLine(%2, %3); a.setLineEndingStyles("
                                     "'None', 'ClosedArrow'); a.setColor(%4); a.setBorder(2);\n")
                          .arg(page, jsPoint(shape->startPoint), jsPoint(shape->endPoint), color);
            } else {
                const char* type = shape->shapeType == ShapeType::circle ? "Circle" : "Square";
                js += QStringLiteral("a = %1.createAnnotation('%2'); a.setRect(%3); a.setColor(%4); "
                                     "a.setInteriorColor(%5); a.setBorder(2);\n")
                          .arg(page, QLatin1String(type), jsRect(shape->bounds), color, jsColor(shape->fillColor));
                if (shape->shapeType == ShapeType::cloud)
                    js += QStringLiteral("var be = doc.newDictionary(); be.put('S', doc.newName('C')); "
                                         "be.put('I', 2); a.getObject().put('BE', be);\n");
            }
        } else if (const auto* text = model.as<FreeTextAnnotation>()) {
            js += QStringLiteral("a = %1.createAnnotation('FreeText'); a.setRect(%2); a.setContents('%3'); "
                                 "a.setDefaultAppearance('Helv', 12, %4);\n")
                      .arg(page, jsRect(text->bounds), text->text, color);
        } else if (const auto* note = model.as<StickyNoteAnnotation>()) {
            js += QStringLiteral("a = %1.createAnnotation('Text'); a.setRect(%2); a.setContents('%3'); "
                                 "a.setColor(%4);\n")
                      .arg(page, jsRect(note->bounds), note->text, color);
        } else if (const auto* markup = model.as<TextMarkupAnnotation>()) {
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

double mutoolRunProcess(const QString& script)
{
    return davu::bench::runWholeProcess(QStringLiteral("mutool"), {QStringLiteral("run"), script}).seconds();
}

qint64 fileSize(const QString& path) { return QFileInfo(path).size(); }

double timed(const std::function<bool()>& work)
{
    QElapsedTimer timer;
    timer.start();
    return work() ? timer.nsecsElapsed() / 1e9 : -1;
}

double saveProcess()
{
    return davu::bench::runWholeProcess(g_self, {QStringLiteral("--save-once"), g_source, g_saved}).seconds();
}

double mutoolCleanProcess(const QString& out)
{
    return davu::bench::runWholeProcess(QStringLiteral("mutool"), {QStringLiteral("clean"), g_saved, out}).seconds();
}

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
BENCHMARK(BM_Save1000AnnotationsOn100Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RewriteSavedOutput(benchmark::State& state)
{
    const QString out = g_saved + QStringLiteral(".rewritten.pdf");
    for (auto _ : state)
        benchmark::DoNotOptimize(rewriteWarm(out));
}
BENCHMARK(BM_RewriteSavedOutput)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
    QTemporaryDir dir;
    g_source = dir.filePath(QStringLiteral("hundred.pdf"));
    g_saved = dir.filePath(QStringLiteral("saved.pdf"));
    QFile file(g_source);
    if (!file.open(QIODevice::WriteOnly) || file.write(makeDocument()) <= 0)
        return 1;
    file.close();
    if (!saveOnce(g_source, g_saved))
        return 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    const QString cleaned = dir.filePath(QStringLiteral("cleaned.pdf"));
    // Interleaved runs, medians: both sides see the same machine load.
    constexpr int kRuns = 7;
    std::vector<double> ours, theirs, oursWarm, theirsWarm;
    for (int i = 0; i < kRuns; ++i) {
        oursWarm.push_back(saveWarm());
        theirsWarm.push_back(rewriteWarm(cleaned));
    }
    using davu::bench::median;
    std::printf("save 1000 annotations on 100 pages, warm in one process (median of %d): ours %.3f s, MuPDF rewrite "
                "of the output %.3f s, ratio %.2f\n",
                kRuns, median(oursWarm), median(theirsWarm), median(oursWarm) / median(theirsWarm));
    if (!QStandardPaths::findExecutable(QStringLiteral("mutool")).isEmpty()) {
        for (int i = 0; i < kRuns; ++i) {
            ours.push_back(saveProcess());
            theirs.push_back(mutoolCleanProcess(cleaned));
        }
        std::printf("save 1000 annotations on 100 pages, whole processes (median of %d): ours %.3f s, mutool clean "
                    "of the output %.3f s, ratio %.2f (target <= 2)\n",
                    kRuns, median(ours), median(theirs), median(ours) / median(theirs));

        // The same annotations written by MuPDF with its own appearances.
        const QString script = dir.filePath(QStringLiteral("annotate.js"));
        const QString mupdfOut = dir.filePath(QStringLiteral("mupdf.pdf"));
        QFile js(script);
        if (js.open(QIODevice::WriteOnly) && js.write(mupdfScript(g_source, mupdfOut)) > 0) {
            js.close();
            std::vector<double> oursRuns, mupdfRuns;
            for (int i = 0; i < 5; ++i) {
                oursRuns.push_back(saveProcess());
                mupdfRuns.push_back(mutoolRunProcess(script));
            }
            const double oursMedian = davu::bench::median(oursRuns), mupdfMedian = davu::bench::median(mupdfRuns);
            const qint64 oursSize = fileSize(g_saved), mupdfSize = fileSize(mupdfOut);
            if (mupdfMedian > 0 && mupdfSize > 0) {
                std::printf("the same annotations by mutool run (MuPDF's appearances), whole processes: ours %.3f s, "
                            "MuPDF %.3f s, ratio %.2f (target <= 1)\n",
                            oursMedian, mupdfMedian, oursMedian / mupdfMedian);
                std::printf("output size: ours %lld bytes, MuPDF %lld bytes, ratio %.2f (target <= 1.3)\n",
                            qlonglong(oursSize), qlonglong(mupdfSize), double(oursSize) / double(mupdfSize));
            } else {
                std::printf("mutool run failed on the annotation script\n");
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
