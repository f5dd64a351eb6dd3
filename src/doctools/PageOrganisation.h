#pragma once
// Merge, split, extract, delete, rotate, reverse and alternate-mix: new PDFs
// made of page copies of the inputs. Inputs are never changed, except that
// rotatePagesToFile turns pages of the document opened for the run.

#include "doctools/ToolEngineError.h"

#include <QList>
#include <QString>

#include <variant>

namespace davu {

class PdfDocument;
class ToolRun;

struct SplitMode {
    struct chunks { int pagesPerFile = 1; };
    struct ranges { QList<QList<int>> groups; };
    struct everyPage {};
    std::variant<chunks, ranges, everyPage> value;
};

// A new document holding the pages at `indexes`, in list order; indexes
// without a page are skipped.
ToolResult<PdfDocument> copyPages(const PdfDocument& source, const QList<int>& indexes);

ToolStatus mergePDFs(ToolRun& run, const QList<PdfDocument>& documents, const QString& baseName);
ToolStatus splitPDF(ToolRun& run, const PdfDocument& document, const QString& baseName, const SplitMode& mode);
ToolStatus extractPagesToFile(ToolRun& run, const PdfDocument& document, const QString& baseName,
                              const QList<int>& indexes);
ToolStatus writeWithoutPages(ToolRun& run, const PdfDocument& document, const QString& baseName,
                             const QList<int>& indexesToDelete);
ToolStatus writeReversedPages(ToolRun& run, const PdfDocument& document, const QString& baseName);
ToolStatus rotatePagesToFile(ToolRun& run, PdfDocument& document, const QString& baseName,
                             const QList<int>& indexes, int degrees);
ToolStatus alternateMixPDFs(ToolRun& run, const QList<PdfDocument>& documents, const QString& baseName);

} // namespace davu
