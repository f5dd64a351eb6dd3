// The document's file as another program may have left it: moved,
// replaced, appended to or rewritten while the document was open, and the
// document opened again from it as it is now.
#include "editor/EditorDocumentSession.h"

#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/PrivateKeys.h"
#include "model/PendingPictures.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfAnnotation.h"

#include <QFileInfo>

namespace davu {

bool EditorDocumentSession::fileChangedElsewhere(const QString& path) const
{
    if (!knownFile || knownFile->path != path)
        return false;
    const std::optional<FileStamp> now = FileStamp::of(path);
    return !now || !knownFile->stamp.unchangedIn(*now);
}

bool EditorDocumentSession::documentFileStands()
{
    if (pdfDocument.isNull() || pdfDocument.fileUnchanged())
        return true;
    bool proven = false;
    const PdfDocument document = pdfDocument;
    const auto prove = [&document, &proven] { proven = document.proveFileUnchanged(); };
    if (whileReadingFile)
        whileReadingFile(prove);
    else
        prove();
    davuLog("[Editor]", proven ? "The file was written into, and still holds every byte the document read"
                               : "The file was rewritten: it no longer holds what the document read");
    return proven;
}

SaveResult<EditorDocumentSession::FileAsItIsNow> EditorDocumentSession::openFileAsItIsNow() const
{
    using R = SaveResult<FileAsItIsNow>;
    const auto failed = [](const QString& why) {
        return R::failure({SaveErrorReason::SourceChanged, QStringLiteral("cannot open it again: ") + why});
    };
    if (pdfFileURL.isEmpty())
        return failed(QStringLiteral("no file"));
    std::optional<StampedPath> stamp = StampedPath::of(pdfFileURL);
    PdfResult<PdfDocument> opened = PdfDocument::openFile(pdfFileURL);
    if (!opened.ok())
        return failed(opened.error().message);
    PdfDocument document = opened.value();
    if (document.isLocked() && !(currentUserPassword && document.unlock(*currentUserPassword))
        && !(m_documentPassword && document.unlock(*m_documentPassword)))
        return R::failure(
            {SaveErrorReason::DocumentLocked, QStringLiteral("the file as it is now opens with another password")});
    if (document.pageCount() < 1)
        return failed(QStringLiteral("no pages"));
    return FileAsItIsNow{std::move(document), std::move(stamp)};
}

void EditorDocumentSession::reopenOn(FileAsItIsNow file)
{
    PdfDocument& document = file.document;
    // As a load leaves a document: only the canvas draws the editor's
    // annotations. Ours an earlier save wrote, and another program's the
    // load made models of, leave the pages; each goes back from its model.
    originals = NativeOriginals::fromMarked(document, store->annotations());
    NativePDFAnnotationConverter::removeManagedAnnotations(document, [this](const PdfAnnotation& a) {
        return a.value(PrivateKeys::modelId).typeId() == QMetaType::QString || loadTook(a);
    });
    *blendModes = originals.blendModes();
    pdfDocument = document;
    knownFile = std::move(file.stamp);
    // Its bytes are read off the UI thread below; the next save names them.
    knownFileKey.clear();
    // What the document held in itself stayed with the document before;
    // the password a save writes is the session's.
    documentChanges = {.password = documentChanges.password};
    // What it reads now is kept in mind for the next program that writes
    // into the file, off the UI thread.
    Dispatch::background([document] { document.readOwnFile(); });
    davuLog("[Editor]", "Opened again as another program left it, with %d annotation(s) to save on it",
            int(store->annotations().size()));
}

SaveStatus EditorDocumentSession::reopenFileAsItIsNow()
{
    SaveResult<FileAsItIsNow> opened = openFileAsItIsNow();
    if (!opened)
        return SaveStatus::failure(opened.error());
    reopenOn(std::move(opened).value());
    return {};
}

std::optional<EditorDocumentSession::KeptIn> EditorDocumentSession::keepAnnotationsInSidecar()
{
    if (pdfFileURL.isEmpty())
        return std::nullopt;
    // A file cut short, rewritten or removed gives no key the next opening
    // finds: the known bytes' key is found once the file holds them again.
    const bool asKnown =
        knownFileKey.isEmpty() || (!fileChangedElsewhere(pdfFileURL) && QFileInfo(pdfFileURL).isReadable());
    const QString key = asKnown ? storageService->documentKey(pdfFileURL) : knownFileKey;
    makePicturesForSidecar();
    if (const auto failed = storageService->saveSidecar(store->annotations(), store->documentMeasureScale(), key,
                                                        QFileInfo(pdfFileURL).fileName(), keptEntries)) {
        davuLog("[Editor]", "The changes could not be kept in the sidecar either: %s", qPrintable(failed->description));
        return std::nullopt;
    }
    davuLog("[Editor]", asKnown ? "Changes kept in the sidecar of the file (PDF untouched)"
                                : "Changes kept in the sidecar of the file as it was known (PDF untouched)");
    return asKnown ? KeptIn::sidecar : KeptIn::sidecarOfKnownBytes;
}

void EditorDocumentSession::makePicturesForSidecar()
{
    // Those models alone, taken now: the store may change while the window waits.
    std::vector<AnyAnnotation> waiting;
    for (const AnyAnnotation& model : store->annotations())
        if (const QString name = PendingPictures::pictureOf(model); !name.isEmpty() && PendingPictures::isPending(name))
            waiting.push_back(model);
    if (waiting.empty())
        return;
    const auto work = [&waiting, images = imageService] { PendingPictures::makeFor(waiting, *images); };
    if (whileMakingPictures)
        whileMakingPictures(work);
    else
        work();
}

} // namespace davu
