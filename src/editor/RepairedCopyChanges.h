#pragma once
// The editor's annotations put on the copy Repair made of its document's
// file, where a save could not keep every change: each on the page Repair
// read in its place, so that the copy holds what the file could not take.
// An annotation whose page Repair could not read either is left out of the
// copy, and its page is named.
#include "doctools/SecurityEngines.h"
#include "interchange/SaveError.h"

#include <QList>
#include <QString>

#include <optional>

namespace davu {

class EditorDocumentSession;
class PdfDocument;

namespace RepairedCopyChanges {

// The copy's page for the document's page `page` (0-based): the page Repair
// read with the same page object, or, where the document reads none there,
// the one Repair read in the same place when both count the same pages.
// None where Repair left that page out or empty.
std::optional<int> copyPageOf(const PdfDocument& document, const RepairedPages& repaired, int page);

// Writes the session's annotations on their pages of the copy at
// `copyPath`, replacing it once it holds them, with the sidecar for its new
// bytes; the annotations the copy held of the file's pages stay as they
// were. `notPlaced` is set to the document's pages (0-based) whose
// annotations are not in the copy. On failure the copy is left as it was.
SaveStatus put(const EditorDocumentSession& session, const RepairedPages& repaired, const QString& copyPath,
               QList<int>& notPlaced);

} // namespace RepairedCopyChanges
} // namespace davu
