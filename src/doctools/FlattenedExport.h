#pragma once
// The editor's flattened copy: every page drawn upright with the editor's
// annotations painted over it the way the editor shows them, as vectors (page
// text and annotation text stay text), the annotations on the document's
// pages baked in from their appearances. Links (the editor's too) and attached
// files stay live annotations, and the outline, page labels, document
// information, XMP metadata and the document's attached files come along;
// then the voice notes and attached files of the editor are embedded, then
// the protection put on before the copy is written (into its file, once),
// so no unprotected copy of a protected document is written anywhere.

#include "doctools/ToolEngineError.h"
#include "model/AnyAnnotation.h"
#include "model/BlendMode.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfOutputProtection.h"

#include <vector>

namespace davu {
class NativeOriginals;
}

namespace davu::FlattenedExport {

struct Request {
    // A document of the job's own (a clone), unlocked; the annotations the
    // editor draws are not on its pages.
    PdfDocument document;
    // Drawn over their pages by the editor's drawing, in this order.
    std::vector<AnyAnnotation> annotations;
    // How those blend with their pages where not normally, by model id.
    BlendModes blendModes;
    // The protection the copy gets: the document's own as a rule.
    PdfOutputProtection protection;
    // Names the document in a refusal ("Page 3 of …").
    QString documentName;
};

struct Output {
    // The copy, protected as asked, written by write(); nothing else holds
    // a handle into it.
    PdfDocument document;
    int pages = 0; // as many as the document's
    int embeddedMedia = 0;
    int expectedMedia = 0; // voice notes and files whose stored file was found
};

// The editor's request for its document and its annotations (in drawing
// order): a document of the job's own made from `document` (unlocked), on
// whose pages stand again the annotations of other programs that the editor
// read from it and the user left as they were, so that they are drawn from
// their own appearances, blend modes included, as the library's copy draws
// them. The editor draws the rest: its own annotations, those the user
// changed, those without an appearance, links, voice notes and files, each
// blending with its page as on the canvas. Runs
// where `document` may be used; fails as copying the document fails. The
// protection and the name are the caller's to set.
PdfResult<Request> editorRequest(const PdfDocument& document, const std::vector<AnyAnnotation>& annotations,
                                 const NativeOriginals& originals);

// Thread-safe for a request of its own. "Tools ErrCannotOpen" for a locked or
// null document, "Tools ErrPageUnreadable" for a page that cannot be read or
// drawn, "Tools ErrWrite" when a step of making the copy fails; never a copy
// without the requested protection.
ToolResult<Output> make(const Request& request);

// Writes the copy once into the file at `path` through the document's one
// write: laid out as the document's file is, checked to hold every page
// before it replaces what is there (mode kept, or the umask's for a new
// file). "Tools ErrPagesLost" when it would lack a page; else the write's
// own reason. Done with the copy: it is not written again.
ToolStatus write(const Output& output, const QString& path);

} // namespace davu::FlattenedExport
