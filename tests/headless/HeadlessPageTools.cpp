// Merge and split, the engines that only copy and write pages, in a program
// linked as the one-shot page tools are (only the code it reaches). It must
// do its work with Qt Core alone: a change to how the libraries are compiled
// or linked that brings Qt Gui into such a program fails here.
//
//   headless_page_tools IN…  merges the inputs, splits the result page by page
//
// Exit status: 0 done, 1 a step failed, 2 a Qt library besides Core is loaded.

#include <link.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "doctools/PageOrganisation.h"
#include "doctools/ToolRun.h"
#include "platform/pdf/PdfDocument.h"

namespace {

// The Qt libraries loaded in this process besides Qt Core.
QStringList qtBeyondCore()
{
    QStringList found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const QString name = QString::fromLocal8Bit(info->dlpi_name).section(u'/', -1);
            if (name.startsWith(u"libQt") && !name.startsWith(u"libQt6Core."))
                static_cast<QStringList*>(data)->append(name);
            return 0;
        },
        &found);
    return found;
}

int fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    return 1;
}

// The files a run published, or none after printing why not.
QStringList publishedOutputs(davu::ToolRun& run, const davu::ToolStatus& status)
{
    if (!status.ok()) {
        fail(status.error().text);
        return {};
    }
    auto published = run.publish();
    if (!published.ok()) {
        fail(published.error().text);
        return {};
    }
    return published.value().paths;
}

} // namespace

int main(int argc, char** argv)
{
    // The engines' scratch files and records go to a home of our own.
    QTemporaryDir home;
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(var, home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QTemporaryDir out;

    QList<davu::PdfDocument> inputs;
    int pages = 0;
    for (const QString& path : app.arguments().mid(1)) {
        auto opened = davu::PdfDocument::openFile(path);
        if (!opened.ok())
            return fail(QStringLiteral("cannot open ") + path);
        pages += opened.value().pageCount();
        inputs.append(opened.value());
    }

    davu::ToolRun mergeRun(davu::ToolRun::Options{out.path(), {}, {}});
    const QStringList merged = publishedOutputs(mergeRun, davu::mergePDFs(mergeRun, inputs, QStringLiteral("Merged")));
    if (merged.size() != 1)
        return fail(QStringLiteral("the merge did not give one file"));
    auto reopened = davu::PdfDocument::openFile(merged.first());
    if (!reopened.ok() || reopened.value().pageCount() != pages)
        return fail(QStringLiteral("the merged file does not hold every page"));

    davu::ToolRun splitRun(davu::ToolRun::Options{out.path(), {}, {}});
    const QStringList parts = publishedOutputs(
        splitRun, davu::splitPDF(splitRun, reopened.value(), QStringLiteral("Split"), {davu::SplitMode::everyPage{}}));
    if (parts.size() != pages)
        return fail(QStringLiteral("the split did not give one file per page"));
    for (const QString& part : parts) {
        auto page = davu::PdfDocument::openFile(part);
        if (!page.ok() || page.value().pageCount() != 1)
            return fail(QStringLiteral("a split part is not one page: ") + part);
    }

    const QStringList beyond = qtBeyondCore();
    if (!beyond.isEmpty()) {
        std::fprintf(stderr, "loaded besides Qt Core: %s\n", qPrintable(beyond.join(u", ")));
        return 2;
    }
    return 0;
}
