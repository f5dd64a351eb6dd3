// Commands on the selected annotations: copy and paste of styles, drawing
// order, locking, aligning and distributing.
#include "editor/EditorEditCommands.h"
#include "platform/ui/PageView.h"

#include "editor/EditorDocumentSession.h"

#include "model/AnnotationClipboard.h"
#include "model/AnnotationStore.h"
#include "model/AnnotationStyle.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"
#include "tools/state/EditorToolState.h"


#include <cmath>

namespace davu {

namespace {
// The axis-aligned box of the annotation's rotated outline.
QRectF rotatedBox(const AnyAnnotation& a)
{
    const QRectF b = a.bounds();
    // An unturned box is returned as it is, free of rounding from the trigonometry.
    if (a.rotation() == 0)
        return b;
    const double t = a.rotation() * M_PI / 180.0;
    // Half the width and height of the upright box around the turned one, about the same centre. A
    // box 100 wide and 20 high turned by 90 degrees gives hw = 10 and hh = 50, so 20 by 100. The
    // absolute values make it hold for angles in every quadrant.
    const double hw = (std::fabs(std::cos(t)) * b.width() + std::fabs(std::sin(t)) * b.height()) / 2;
    const double hh = (std::fabs(std::sin(t)) * b.width() + std::fabs(std::cos(t)) * b.height()) / 2;
    return QRectF(b.center().x() - hw, b.center().y() - hh, 2 * hw, 2 * hh);
}

std::vector<QUuid> idsOf(const std::vector<AnyAnnotation>& list)
{
    std::vector<QUuid> ids;
    for (const AnyAnnotation& a : list)
        ids.push_back(a.id());
    return ids;
}

const QString& alignmentName(GroupTransform::Align alignment)
{
    using A = GroupTransform::Align;
    switch (alignment) {
    case A::left: return Strings::selectionAlignLeft();
    case A::centerH: return Strings::selectionAlignCenterH();
    case A::right: return Strings::selectionAlignRight();
    case A::top: return Strings::selectionAlignTop();
    case A::centerV: return Strings::selectionAlignCenterV();
    // Leaves the switch for the return below, so that every path returns a name.
    case A::bottom: break;
    }
    return Strings::selectionAlignBottom();
}
// The turned boxes of a group and the rotation of the page they stand on,
// which aligning and distributing read their edges against.
struct GroupGeometry {
    // In the order of the list, as idsOf is too, so that box n and id n belong to the same
    // annotation.
    std::vector<QRectF> boxes;
    int pageRotation = 0;
};

GroupGeometry groupGeometry(const std::vector<AnyAnnotation>& list, const PdfDocument& doc)
{
    GroupGeometry g;
    for (const AnyAnnotation& a : list)
        g.boxes.push_back(rotatedBox(a));
    // The first annotation's page stands for the whole group; the -1 of an empty list fails the
    // range check and leaves the rotation at 0.
    const qint64 page = list.empty() ? -1 : list.front().pageIndex();
    if (!doc.isNull() && page >= 0 && page < doc.pageCount())
        g.pageRotation = doc.page(int(page)).rotation();
    return g;
}

} // namespace

void EditorEditCommands::copyAnnotationStyle()
{
    // A style is taken from one annotation only, so a multiple selection copies nothing.
    if (!store().multiSelectedIDs().isEmpty() || !store().selectedAnnotationID())
        return;
    const auto one = store().annotationWithID(*store().selectedAnnotationID());
    if (!one)
        return;
    AnnotationClipboard::shared().copyStyle(AnnotationStyle::capture(one));
    emit toastRequested(Strings::selectionStyleCopied());
}

void EditorEditCommands::pasteAnnotationStyle()
{
    const auto style = AnnotationClipboard::shared().pasteStyle();
    if (!style)
        return;
    // With nothing selected the list of ids is empty; the mode is still asked for below, so the
    // style can go to annotations tapped later.
    const bool changed = store().applyStyle(idsOf(selectedAnnotations()), *style);
    if (changed)
        store().undoManager().setActionName(Strings::selectionPasteStyle());
    if (m_toolState->currentTool().kind != EditorTool::Kind::select)
        emit toolWanted(EditorTool(EditorTool::Kind::select));
    emit pasteStyleModeWanted(changed);
}

bool EditorEditCommands::reorderSelection(bool toFront)
{
    const auto ids = idsOf(selectedAnnotations());
    if (ids.empty())
        return false;
    const auto order = store().zOrderedAnnotations(ids, toFront);
    // Without an order to set, neither the store nor the undo name is touched.
    if (!order)
        return false;
    store().setAnnotationOrder(*order);
    store().undoManager().setActionName(toFront ? Strings::selectionBringToFront() : Strings::selectionSendToBack());
    return true;
}

void EditorEditCommands::toggleSelectionLock()
{
    const auto list = selectedAnnotations();
    if (list.empty())
        return;
    // A mixed selection is locked, and only one that is locked throughout is unlocked: with two of
    // three locked the first call locks all, the next unlocks them. The empty list was turned away
    // above because all_of is true for it.
    const bool lock = !std::all_of(list.begin(), list.end(), [](const AnyAnnotation& a) { return a.isLocked(); });
    if (store().setLocked(idsOf(list), lock))
        store().undoManager().setActionName(lock ? Strings::selectionLock() : Strings::selectionUnlock());
}

void EditorEditCommands::alignSelection(GroupTransform::Align alignment)
{
    const auto list = store().multiSelectedAnnotations();
    // Locked annotations stay in the list, so their boxes count when the edges are worked out;
    // only a group locked throughout is refused.
    if (list.size() < 2 || std::all_of(list.begin(), list.end(), [](const AnyAnnotation& a) { return a.isLocked(); }))
        return;
    const GroupGeometry g = groupGeometry(list, m_session.pdfDocument);
    if (store().moveAnnotations(idsOf(list), GroupTransform::align(g.boxes, alignment, g.pageRotation)) > 0)
        store().undoManager().setActionName(alignmentName(alignment));
}

void EditorEditCommands::distributeSelection(bool horizontal)
{
    std::vector<AnyAnnotation> list;
    for (const AnyAnnotation& a : store().multiSelectedAnnotations()) {
        // Unlike in aligning, locked annotations are left out before the spacing is worked out, so
        // their boxes have no part in it.
        if (!a.isLocked())
            list.push_back(a);
    }
    // Counted after the locked ones are gone: four selected with two locked leave two, which have
    // nothing between them to space out.
    if (list.size() < 3)
        return;
    const GroupGeometry g = groupGeometry(list, m_session.pdfDocument);
    if (store().moveAnnotations(idsOf(list), GroupTransform::distribute(g.boxes, horizontal, g.pageRotation)) > 0)
        store().undoManager().setActionName(horizontal ? Strings::selectionDistributeH() : Strings::selectionDistributeV());
}

bool EditorEditCommands::deleteSelectedVertex()
{
    const auto& id = store().selectedAnnotationID();
    // A negative index means that no point is selected. The annotation is looked up as well, since
    // the id may outlast it.
    if (!id || !store().annotationWithID(*id) || store().selectedVertexIndex() < 0)
        return false;
    // A refused deletion returns before the naming, as there is no step of its own to name.
    if (!store().deleteVertex(*id, store().selectedVertexIndex()))
        return false;
    store().undoManager().setActionName(Strings::selectionDeletePoint());
    return true;
}

} // namespace davu
