// The engines that copy and write pages without drawing them (merge,
// split), in a program of their own that bench_doctools runs as a one-shot
// tool runs. It links only what they use, so it starts without Qt Gui and
// the libraries Qt Gui brings.
//
//   bench_page_tools --empty-run OUT
//   bench_page_tools --merge OUT IN…
//   bench_page_tools --split OUT IN

#include "ToolProcess.h"

#include <QCoreApplication>
#include <QStringList>

#include "doctools/PageOrganisation.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString engine = args.value(0);
    if (engine == QLatin1String("--empty-run"))
        return 0;
    davu::ToolRun run(davu::ToolRun::Options{args.value(1), {}, {}});
    const QStringList inputs = args.mid(2);
    if (engine == QLatin1String("--merge")) {
        QList<davu::PdfDocument> docs;
        for (const QString& in : inputs)
            docs.append(davu::bench::openForTool(in));
        return davu::bench::finishTool(run, davu::mergePDFs(run, docs, QStringLiteral("Merged")));
    }
    if (engine == QLatin1String("--split"))
        return davu::bench::finishTool(run, davu::splitPDF(run, davu::bench::openForTool(inputs.value(0)),
                                                           QStringLiteral("Split"), {davu::SplitMode::everyPage{}}));
    return 9;
}
