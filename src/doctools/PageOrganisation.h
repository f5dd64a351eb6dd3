#pragma once
// Merge, split, extract, delete, rotate, reverse and alternate-mix: new PDFs
// made of page copies of the inputs. Inputs are never changed, except that
// rotatePagesToFile turns pages of the document opened for the run.
//
// A tool on one document keeps everything the document carries (outline,
// form, links, attachments, page labels, metadata), re-pointed to the pages
// it keeps; merge and mix keep each input's annotations, fields and links
// among the pages copied, and join the outlines. A page that cannot be read
// stops the run with a message naming it, unless its damaged file's own
// objects carry it; a place where the file's tree holds no page for any
// reader (a count past the kids) is left out of split, extract, delete and
// reverse, and named in the run's notes: no page is ever left out silently.

#include "doctools/ToolEngineError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace davu {

class PdfDocument;
class PdfPageSource;
class ToolRun;

struct SplitMode {
    struct chunks { int pagesPerFile = 1; };
    struct ranges { QList<QList<int>> groups; };
    struct everyPage {};
    std::variant<chunks, ranges, everyPage> value;
};

// A new document holding the pages at `indexes`, in list order, and what
// the source carries (PdfDocument::withPages). A page that cannot be read
// fails with "Tools ErrPageUnreadable" naming `sourceName`.
ToolResult<PdfDocument> copyPages(const PdfDocument& source, const QList<int>& indexes, const QString& sourceName);
// The same from pages read once for many copies (a split's parts).
ToolResult<PdfDocument> copyPages(const PdfPageSource& source, const QList<int>& indexes, const QString& sourceName);

// `names` name the inputs in messages (the base name and a number without).
ToolStatus mergePDFs(ToolRun& run, const QList<PdfDocument>& documents, const QString& baseName,
                     const QStringList& names = {});
ToolStatus splitPDF(ToolRun& run, const PdfDocument& document, const QString& baseName, const SplitMode& mode);
ToolStatus extractPagesToFile(ToolRun& run, const PdfDocument& document, const QString& baseName,
                              const QList<int>& indexes);
ToolStatus writeWithoutPages(ToolRun& run, const PdfDocument& document, const QString& baseName,
                             const QList<int>& indexesToDelete);
ToolStatus writeReversedPages(ToolRun& run, const PdfDocument& document, const QString& baseName);
ToolStatus rotatePagesToFile(ToolRun& run, PdfDocument& document, const QString& baseName,
                             const QList<int>& indexes, int degrees);
ToolStatus alternateMixPDFs(ToolRun& run, const QList<PdfDocument>& documents, const QString& baseName,
                            const QStringList& names = {});

} // namespace davu
