#pragma once
// Unlock, protect, flatten, repair, strip annotations and document
// information: whole documents rewritten into a new file.

#include "doctools/FlattenedExport.h"
#include "doctools/ToolEngineError.h"

#include <QList>
#include <QString>

namespace davu {

class PdfDocument;
class ToolRun;

// Where Repair put each page of the file, so that what belongs on a page
// can follow it into the repaired copy. By the file's page as Repair reads
// it (its page tree mended): the number of its page object in the file (0
// where none was read), and its page in the copy (-1: left out).
struct RepairedPages {
    QList<int> objects;
    QList<int> copyPage;
    // The places nothing was left of: an empty page in the copy.
    QList<int> emptied;
    bool operator==(const RepairedPages&) const = default;
};

// The pages of an unlocked document in a new file without a password.
ToolStatus unlockPDF(ToolRun& run, const PdfDocument& document, const QString& baseName);
// A copy that opens only with `password` (user and owner), encrypted as it is written.
ToolStatus protectPDFToFile(ToolRun& run, const PdfDocument& document, const QString& baseName, const QString& password);
// Every page redrawn with its annotations as page content (those saved
// without an appearance as the editor draws them); the outline, named
// destinations, page labels, information, XMP, language and attached files
// come along.
ToolStatus flattenPDF(ToolRun& run, const PdfDocument& document, const QString& baseName);
// The readable pages of a damaged file. A locked file needs `password`.
// `pages`, when given, is told where each page went.
ToolStatus repairPDF(ToolRun& run, const QString& sourcePath, const QString& baseName, const QString& password = {},
                     RepairedPages* pages = nullptr);
// Every annotation (links kept when asked) off every page; the form fields
// whose widgets went with them leave the form.
ToolStatus stripAnnotations(ToolRun& run, PdfDocument& document, const QString& baseName, bool keepLinks);
// The Info entries set, and the XMP metadata made to say the same.
ToolStatus writeDocumentInfo(ToolRun& run, PdfDocument& document, const QString& baseName, const QString& title,
                             const QString& author, const QString& subject, const QString& keywords);
// The Info entries and the XMP metadata removed.
ToolStatus stripDocumentInfo(ToolRun& run, PdfDocument& document, const QString& baseName);

// A flattened copy, for the library's export, made and not yet written:
// FlattenedExport::write puts it, once, where the user chooses. The copy is
// protected exactly as the (unlocked) document is before it is written, so
// no unprotected copy of a protected document ever exists on disk.
ToolResult<FlattenedExport::Output> exportFlattenedCopy(const PdfDocument& document, const QString& baseName);
// The name the library proposes for it: "<base> <flattened suffix>.pdf".
QString flattenedCopyName(const QString& baseName);

// The keyword list of a comma-separated text: trimmed of spaces and tabs, empty ones dropped.
QStringList keywordList(const QString& text);

} // namespace davu
