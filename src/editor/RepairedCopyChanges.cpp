#include "editor/RepairedCopyChanges.h"

#include "editor/EditorDocumentSession.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/NativeOriginals.h"
#include "interchange/PrivateKeys.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace davu::RepairedCopyChanges {

std::optional<int> copyPageOf(const PdfDocument& document, const RepairedPages& repaired, int page)
{
    if (page < 0 || page >= document.pageCount())
        return std::nullopt;
    const PdfPage shown = document.isReadablePage(page) ? document.page(page) : PdfPage();
    const int object = shown.isNull() ? 0 : PdfObject::pageDictionary(shown).objectNumber();
    qsizetype place = object > 0 ? repaired.objects.indexOf(object) : -1;
    // A page the document cannot read is told only by its place.
    if (place < 0 && object <= 0 && repaired.objects.size() == document.pageCount())
        place = page;
    if (place < 0 || place >= repaired.copyPage.size() || repaired.emptied.contains(int(place)))
        return std::nullopt;
    const int copy = repaired.copyPage[place];
    return copy >= 0 ? std::optional<int>(copy) : std::nullopt;
}

SaveStatus put(const EditorDocumentSession& session, const RepairedPages& repaired, const QString& copyPath,
               QList<int>& notPlaced)
{
    notPlaced.clear();
    PdfResult<PdfDocument> opened = PdfDocument::openFile(copyPath);
    if (!opened.ok())
        return SaveStatus::failure({SaveErrorReason::EncodeFailed, opened.error().message});
    PdfDocument copy = opened.value();
    if (copy.isLocked() && !(session.currentUserPassword && copy.unlock(*session.currentUserPassword)))
        return SaveStatus::failure({SaveErrorReason::DocumentLocked, QStringLiteral("the repaired copy is locked")});

    // The annotations on the copy's pages, and where each came from.
    std::vector<AnyAnnotation> placed;
    QHash<int, int> pageOfCopyPage;
    QSet<int> left;
    for (const AnyAnnotation& model : session.store->annotations()) {
        const int page = int(model.pageIndex());
        const std::optional<int> at = copyPageOf(session.pdfDocument, repaired, page);
        if (!at) {
            if (page >= 0 && page < session.pdfDocument.pageCount())
                left.insert(page);
            continue;
        }
        AnyAnnotation moved = model;
        moved.base().pageIndex = *at;
        placed.push_back(std::move(moved));
        pageOfCopyPage.insert(*at, page);
    }

    // The copy as the editor would hold it with these annotations: ours an
    // earlier save wrote paired with their models, and taken off the pages
    // (each written again from its model, or left off as deleted) with those
    // the document's load made models of. Another program's annotation on a
    // page the document could not read stays as Repair read it.
    EditorDocumentSession carried;
    carried.storageService = session.storageService;
    carried.imageService = session.imageService;
    carried.audioService = session.audioService;
    carried.attachmentService = session.attachmentService;
    carried.pdfFileURL = copyPath;
    carried.pdfDocument = copy;
    carried.currentUserPassword = session.currentUserPassword;
    carried.keptEntries = session.keptEntries;
    carried.originals = NativeOriginals::fromMarked(copy, placed);
    NativePDFAnnotationConverter::removeManagedAnnotations(carried.pdfDocument, [&session](const PdfAnnotation& a) {
        return a.value(PrivateKeys::modelId).typeId() == QMetaType::QString || session.loadTook(a);
    });
    carried.store->setDocumentMeasureScale(session.store->documentMeasureScale(), {});
    carried.store->replaceAllAnnotations(std::move(placed));

    QList<int> unwritten;
    const SaveStatus written = carried.exportPDFFile(copyPath, true, EditorDocumentSession::ExportInto::replacement,
                                                     PdfLostPages::writtenEmpty, nullptr, &unwritten);
    if (!written.ok())
        return written;
    for (int page : unwritten)
        left.insert(pageOfCopyPage.value(page, page));
    notPlaced = QList<int>(left.begin(), left.end());
    std::sort(notPlaced.begin(), notPlaced.end());
    davuLog("[Editor]", "Changes put on the repaired copy; those of %d page(s) Repair could not read either are not",
            int(notPlaced.size()));
    return {};
}

} // namespace davu::RepairedCopyChanges
