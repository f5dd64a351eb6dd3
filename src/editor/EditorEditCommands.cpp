// Edit commands on annotations: the selection as the menus see it, delete,
// select all, copy, cut, paste and duplicate through the system clipboard.
#include "editor/EditorEditCommands.h"
#include "tools/state/EditorToolState.h"
#include "platform/ui/PageView.h"


#include "editor/EditorDocumentSession.h"

#include "editor/AnnotationClip.h"
#include "editor/ClipboardChangeCount.h"
#include "model/AnnotationDuplicate.h"
#include "model/AnnotationStore.h"
#include "model/AnnotationTransforms.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace davu {

// Carries out the edit commands by reading the selection from the session's AnnotationStore,
// handing ids or finished copies back to it, and then naming the undo step that change made. Copy
// encodes the annotations into a clip on the system clipboard and paste decodes it again; paste
// and duplicate differ only in how they choose page and offset, and both end in insertCopies.
// Tools are not switched here but asked for through toolWanted, ahead of the selection that goes
// with them. The session and the page view are held by reference, so both must outlive this
// object.
EditorEditCommands::EditorEditCommands(EditorDocumentSession& session,
                                       std::shared_ptr<const EditorToolState> toolState, const PageView& pages)
    : m_session(session)
    , m_toolState(std::move(toolState))
    , m_pages(pages)
{
}

AnnotationStore& EditorEditCommands::store() const
{
    // Looked up through the session at each call, so no reference to a store is kept here.
    return *m_session.store;
}

namespace {
int pageRotation(const PdfDocument& document, qint64 pageIndex)
{
    // The range is checked on the 64-bit index before it is cast to int; without a document or
    // such a page the rotation counts as 0.
    if (document.isNull() || pageIndex < 0 || pageIndex >= document.pageCount())
        return 0;
    return document.page(int(pageIndex)).rotation();
}

std::vector<QUuid> idsOf(const std::vector<AnyAnnotation>& list)
{
    std::vector<QUuid> ids;
    ids.reserve(list.size());
    for (const AnyAnnotation& a : list)
        ids.push_back(a.id());
    return ids;
}
} // namespace

std::vector<AnyAnnotation> EditorEditCommands::selectedAnnotations() const
{
    const AnnotationStore& s = store();
    // A multiple selection wins over the single one. An id that the store no longer resolves gives
    // an empty list, as no selection does.
    if (!s.multiSelectedIDs().isEmpty())
        return s.multiSelectedAnnotations();
    if (const auto& id = s.selectedAnnotationID()) {
        if (auto one = s.annotationWithID(*id))
            return {std::move(*one)};
    }
    return {};
}

bool EditorEditCommands::hasUnlockedSelection() const
{
    const auto list = selectedAnnotations();
    return std::any_of(list.begin(), list.end(), [](const AnyAnnotation& a) { return !a.isLocked(); });
}

SelectionActions::State EditorEditCommands::currentSelectionContext() const
{
    const AnnotationStore& s = store();
    if (!s.multiSelectedIDs().isEmpty())
        return SelectionActions::multiSelectionState(s.multiSelectedAnnotations());
    // Held in a local because primaryAction takes a pointer, which must stay valid through the
    // call; null stands for nothing selected.
    std::optional<AnyAnnotation> one;
    if (const auto& id = s.selectedAnnotationID())
        one = s.annotationWithID(*id);
    return SelectionActions::primaryAction(one ? &*one : nullptr, s.selectedVertexIndex());
}

qint64 EditorEditCommands::deleteAnnotations(const std::vector<AnyAnnotation>& list, const QString& actionName)
{
    if (list.empty())
        return 0;
    const qint64 removed = store().deleteAnnotations(idsOf(list));
    // The name goes on after the deletion and only if something went: a list of locked annotations
    // alone makes no step for it to name.
    if (removed > 0)
        store().undoManager().setActionName(actionName);
    return removed;
}

void EditorEditCommands::selectAllOnPage()
{
    const std::optional<int> page = m_pages.currentPage();
    if (m_session.pdfDocument.isNull() || !page)
        return;
    QSet<QUuid> ids;
    for (const AnyAnnotation& a : store().annotationsOnPage(*page))
        ids.insert(a.id());
    // An empty page leaves the tool and the present selection as they were.
    if (ids.isEmpty()) {
        QApplication::beep();
        return;
    }
    emit toolWanted(EditorTool(EditorTool::Kind::multiSelect));
    store().setMultiSelection(ids);
}

void EditorEditCommands::copyAnnotations(const std::vector<AnyAnnotation>& list)
{
    // Called for its effect alone: the shared count is reached before the clipboard changes below,
    // since a later paste reads it to advance its cascade.
    ClipboardChangeCount::shared();
    const QString file = m_session.pdfFileURL;
    // A document without a file is noted as nullopt; pasteAnnotations builds its side of the
    // comparison the same way, and the two must stay alike.
    const auto clip = AnnotationClip::make(list, file.isEmpty() ? std::nullopt : std::optional<QString>(file));
    if (!clip)
        return;
    const auto encoded = clip->encode();
    if (!encoded)
        return;
    QGuiApplication::clipboard()->setMimeData(AnnotationClip::mimeData(*encoded, plainTextOfAnnotations(list)));
}

void EditorEditCommands::cutSelection()
{
    const auto list = selectedAnnotations();
    // One unlocked annotation is enough to cut. With three selected and one locked, all three are
    // handed to the copy but only two are deleted.
    if (list.empty() || !hasUnlockedSelection())
        return;
    copyAnnotations(list);
    deleteAnnotations(list, Strings::menuCut());
}

bool EditorEditCommands::clipboardHasAnnotations() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(AnnotationClip::mimeType());
}

void EditorEditCommands::pasteAnnotations(const std::optional<PasteTarget>& target)
{
    if (m_session.pdfDocument.isNull())
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(AnnotationClip::mimeType()))
        return;
    const auto clip = AnnotationClip::decode(data->data(AnnotationClip::mimeType()));
    if (!clip)
        return;
    const std::vector<AnyAnnotation> pasted = clip->annotations();
    if (pasted.empty())
        return;
    int pageIndex = 0;
    QPointF offset;
    if (target) {
        pageIndex = target->pageIndex;
        // Brings the centre of the whole group onto the point: a centre at (100, 200) and a point
        // at (150, 260) give an offset of (50, 60), which insertCopies may still change to keep
        // the group on the page.
        offset = target->point - boundsUnionOfAnnotations(pasted).center();
    } else {
        pageIndex = m_pages.currentPage().value_or(0);
        const QString file = m_session.pdfFileURL;
        const std::optional<QString> here = file.isEmpty() ? std::nullopt : std::optional<QString>(file);
        // Only a paste onto the page it was copied from would cover its sources, so only that one
        // is shifted. On another page or in another file the offset stays zero and the copies keep
        // their coordinates.
        if (clip->sourcePage == pageIndex && clip->sourceFile == here) {
            const double distance = m_pasteCascade.advance(ClipboardChangeCount::shared().value());
            offset = PastePlacement::screenDownRight(distance, pageRotation(m_session.pdfDocument, pageIndex));
        }
    }
    insertCopies(pasted, pageIndex, Strings::menuPaste(), offset);
}

void EditorEditCommands::duplicateSelectedAnnotations()
{
    const auto list = selectedAnnotations();
    if (list.empty() || !currentSelectionContext().canDuplicate)
        return;
    // The first annotation decides the page for all the copies.
    const qint64 page = list.front().pageIndex();
    // A fixed distance is enough here because the copies become the selection: duplicating again
    // starts from them, so the second copy lies 32 from the first source unless the page edge
    // intervenes.
    insertCopies(list, int(page), Strings::fbDuplicate(),
                 PastePlacement::screenDownRight(16, pageRotation(m_session.pdfDocument, page)));
}

void EditorEditCommands::insertCopies(const std::vector<AnyAnnotation>& sources, int pageIndex,
                                        const QString& actionName, QPointF offset)
{
    const PdfDocument doc = m_session.pdfDocument;
    if (doc.isNull() || pageIndex < 0 || pageIndex >= doc.pageCount())
        return;
    const QRectF pageBox = doc.page(pageIndex).mediaBox();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<AnyAnnotation> copies;
    for (const AnyAnnotation& source : sources) {
        // A source that yields no copy is passed over and the others still go in.
        if (auto copy = AnnotationDuplicate::duplicate(source, pageIndex, now))
            copies.push_back(std::move(*copy));
    }
    if (copies.empty())
        return;
    // Worked out once from the union of all copies, so the group moves as a whole and keeps its
    // arrangement.
    offset = PastePlacement::keepOnPage(boundsUnionOfAnnotations(copies), offset, pageBox);
    if (!offset.isNull()) {
        for (AnyAnnotation& copy : copies)
            copy = translatedAnnotation(copy, offset.x(), offset.y());
    }
    // Taken before the copies are moved into the store, as the vector can't be read for them
    // afterwards.
    const std::vector<QUuid> ids = idsOf(copies);
    store().addAnnotations(std::move(copies));
    store().undoManager().setActionName(actionName);
    // A single copy is selected on its own, which allows the single-selection commands; several
    // need the multiple selection and its tool.
    if (ids.size() == 1) {
        if (m_toolState->currentTool().kind != EditorTool::Kind::select)
            emit toolWanted(EditorTool(EditorTool::Kind::select));
        store().select(ids.front());
    } else {
        emit toolWanted(EditorTool(EditorTool::Kind::multiSelect));
        store().setMultiSelection(QSet<QUuid>(ids.begin(), ids.end()));
    }
}

} // namespace davu
