#pragma once
// The outputs that draw a document's pages into new ones (Print to a file,
// the editor's and the library's flattened copies, the Flatten tool), made
// as the user makes them, and what Poppler draws of a page, for tests that
// judge where those outputs draw each annotation.
#include "doctools/FlattenedExport.h"
#include "doctools/SecurityEngines.h"
#include "doctools/ToolRun.h"
#include "platform/pdf/PdfPage.h"

#include "editor/OutputEditor.h"
#include "support/ExternalTools.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

namespace davu::test {

enum class DrawnOutput { canvas, print, editorExport, libraryExport, flattenTool };

// The outputs made from a file, with what the user calls them.
inline const std::pair<DrawnOutput, const char*> drawnOutputs[] = {
    {DrawnOutput::print, "Print to a file"},
    {DrawnOutput::editorExport, "the editor's Export Flattened"},
    {DrawnOutput::libraryExport, "the library's Export Flattened"},
    {DrawnOutput::flattenTool, "the Flatten tool"},
};
// The same with the editor's canvas first.
inline const std::pair<DrawnOutput, const char*> canvasAndDrawnOutputs[] = {
    {DrawnOutput::canvas, "the editor's canvas"},
    {DrawnOutput::print, "Print to a file"},
    {DrawnOutput::editorExport, "the editor's Export Flattened"},
    {DrawnOutput::libraryExport, "the library's Export Flattened"},
    {DrawnOutput::flattenTool, "the Flatten tool"},
};

// Paper of the shown page's size: a printed page lies where the page shows.
inline QPageSize shownPaper(const OutputEditor& opened)
{
    const QSizeF shown = opened.editor.session.pdfDocument.page(0).displaySize(PdfBox::Crop);
    return QPageSize(shown, QPageSize::Point, QString(), QPageSize::ExactMatch);
}

// What the user does in the editor's window before an output is made
// (false: it could not be done).
using InWindow = std::function<bool(SavePieces&)>;

// The output of `output` made from the PDF at `input`, in `folder`; empty
// when it could not be made. With `inWindow`, the editor's outputs are made
// in the window it was done in, the others from the file that window saves.
inline QString drawnOutputOf(DrawnOutput output, const QString& input, const QString& folder,
                             const InWindow& inWindow = {})
{
    const QString target = folder + QStringLiteral("/out.pdf");
    QString file = input;
    if (inWindow && output != DrawnOutput::print && output != DrawnOutput::editorExport) {
        file = folder + QStringLiteral("/saved.pdf");
        if (!QFile::copy(input, file))
            return {};
        SavePieces saving;
        saving.open(file);
        if (!inWindow(saving) || !saving.save.saveInPlaceAfterLoad())
            return {};
    }
    switch (output) {
    case DrawnOutput::canvas:
        return {}; // drawn on screen only
    case DrawnOutput::print: {
        OutputEditor opened(input);
        if (inWindow && !inWindow(opened.editor))
            return {};
        return opened.print(target, shownPaper(opened)) ? target : QString();
    }
    case DrawnOutput::editorExport: {
        OutputEditor opened(input);
        if (inWindow && !inWindow(opened.editor))
            return {};
        return opened.exportFlattened(target) ? target : QString();
    }
    case DrawnOutput::libraryExport: {
        PdfResult<PdfDocument> opened = PdfDocument::openFile(file);
        if (!opened.ok())
            return {};
        const ToolResult<FlattenedExport::Output> made = exportFlattenedCopy(opened.value(), QStringLiteral("In"));
        return made.ok() && FlattenedExport::write(made.value(), target).ok() ? target : QString();
    }
    case DrawnOutput::flattenTool: {
        PdfResult<PdfDocument> opened = PdfDocument::openFile(file);
        if (!opened.ok())
            return {};
        davu::ToolRun::Options options;
        options.outputFolder = folder;
        davu::ToolRun run(options);
        if (!flattenPDF(run, opened.value(), QStringLiteral("In")).ok())
            return {};
        const ToolResult<PublishedOutputs> published = run.publish();
        return published.ok() && published.value().paths.size() == 1 ? published.value().paths.front() : QString();
    }
    }
    return {};
}

// Page 1 of `pdf` as Poppler draws it at `dpi` (the shown page: its crop
// box, turned by its /Rotate), in grey or in colour, its annotations left
// out when `annotations` is false.
// Drawn into a folder of its own: beside `pdf` would be the source tree for
// a fixture, where tests running at once would take each other's pictures.
inline QImage popplerShownPage(const QString& pdf, int dpi, bool annotations, bool grey)
{
    const QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QString prefix = folder.filePath(QStringLiteral("poppler"));
    QStringList arguments{QStringLiteral("-png"), QStringLiteral("-r"),          QString::number(dpi),
                          QStringLiteral("-f"),   QStringLiteral("1"),           QStringLiteral("-l"),
                          QStringLiteral("1"),    QStringLiteral("-singlefile"), QStringLiteral("-cropbox")};
    if (grey)
        arguments << QStringLiteral("-gray");
    if (!annotations)
        arguments << QStringLiteral("-hide-annotations");
    const ToolRun run = runTool(QStringLiteral("pdftoppm"), arguments << pdf << prefix);
    if (run.exitCode != 0)
        return {};
    const QImage page(prefix + QStringLiteral(".png"));
    return page.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
}

inline QImage popplerGreyPage(const QString& pdf, int dpi, bool annotations = true)
{
    return popplerShownPage(pdf, dpi, annotations, true);
}

// Where `page` differs from `bare` (the same page drawn without its
// annotations) inside `pixels`: the box around the pixels a drawing changed
// by more than a trace; empty for none. Grey pages: a highlight's tint over
// words counts, the words do not.
inline QRect changedPixelsIn(const QImage& page, const QImage& bare, const QRect& pixels)
{
    QRect extent;
    if (page.size() != bare.size())
        return extent;
    for (int y = std::max(0, pixels.top()); y <= std::min(page.height() - 1, pixels.bottom()); ++y) {
        const uchar* row = page.constScanLine(y);
        const uchar* under = bare.constScanLine(y);
        for (int x = std::max(0, pixels.left()); x <= std::min(page.width() - 1, pixels.right()); ++x)
            if (std::abs(int(row[x]) - int(under[x])) > 8)
                extent |= QRect(x, y, 1, 1);
    }
    return extent;
}

// The same inside `rect`, in the page space of `dpi` (y up) of the shown page.
inline QRect changedExtentIn(const QImage& page, const QImage& bare, const QRectF& rect, int dpi)
{
    const double s = dpi / 72.0;
    return changedPixelsIn(page, bare,
                           QRect(QPoint(int(rect.left() * s), int(page.height() - rect.bottom() * s)),
                                 QPoint(int(rect.right() * s), int(page.height() - rect.top() * s))));
}

} // namespace davu::test
