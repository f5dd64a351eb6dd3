/*
 * Builds the menus of a secondary click over the pages. contextMenuAt turns a screen point into a
 * page and a point on it; contextMenu then looks for an annotation there, settles the selection
 * and chooses the menu for a group, a single annotation or the bare page. Items come in two kinds:
 * commands answered by the shared command table, and handlers added with addItem that call the
 * editor's pieces or emit a signal. Those handlers carry copies of the id, annotation or point
 * they need. The finished menu belongs to the caller.
 */
#include "editor/EditorContextMenus.h"
#include "editor/EditorReadingCommands.h"

#include "editor/CommandMenuItems.h"
#include "editor/EditorCallbackHandlers.h"
#include "editor/EditorContextMenu.h"
#include "editor/EditorEditCommands.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorDocumentSession.h"
#include "editor/MenuResponder.h"
#include "design/WidgetText.h"
#include "interchange/MarkupText.h"
#include "model/AnnotationDuplicate.h"
#include "model/AnnotationStore.h"
#include "model/AudioAnnotation.h"
#include "model/ChartAnnotation.h"
#include "model/FileAttachAnnotation.h"
#include "model/FreeTextAnnotation.h"
#include "model/ImageAnnotation.h"
#include "model/LinkAnnotation.h"
#include "model/MeasureAnnotation.h"
#include "model/StickyNoteAnnotation.h"
#include "model/TextMarkupAnnotation.h"
#include "platform/ui/PageView.h"
#include "strings/Strings.h"
#include "tools/controllers/InteractionView.h"
#include "tools/controllers/SelectToolController.h"
#include "tools/controllers/ToolContext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QPointer>

namespace davu {

namespace {
using Kind = SelectionActions::MenuEntry::Kind;

// count only separates a group from a single annotation, for which it is 0 and the title is plain
// Delete. The number shown is that of the unlocked ones: three selected with one locked gives the
// plural form with 2, and two locked out of three gives the singular form.
QString deleteTitle(const std::vector<AnyAnnotation>& list, qint64 count)
{
    if (count == 0)
        return Strings::commonDelete();
    const auto unlocked = std::count_if(list.begin(), list.end(), [](const AnyAnnotation& a) { return !a.isLocked(); });
    return Strings::format(unlocked == 1 ? Strings::ctxDeleteCountOne() : Strings::ctxDeleteCountFormat(),
                           qint64(unlocked));
}

// The page text under a markup onto the clipboard; the toast to show.
std::optional<QString> copyMarkupText(const PdfDocument& doc, const TextMarkupAnnotation& markup)
{
    // The markup carries a page index from when the menu was built, so it is checked against the
    // document's present page count. No document or no such page gives nullopt, and the caller
    // then shows no toast.
    if (doc.isNull() || markup.pageIndex < 0 || markup.pageIndex >= doc.pageCount())
        return std::nullopt;
    const PdfPage page = doc.page(int(markup.pageIndex));
    if (page.isNull())
        return std::nullopt;
    const QString text = textUnderQuads(page, markup.quads, true);
    // Without text the clipboard keeps what it had, and the toast only says that there was none.
    if (text.isEmpty())
        return Strings::selectionNoText();
    QGuiApplication::clipboard()->setText(text);
    return Strings::selectionTextCopied();
}
} // namespace

EditorContextMenus::EditorContextMenus(const Pieces& pieces, QObject* parent)
    : QObject(parent)
    , m_pieces(pieces)
{
}

// Read through the session on each call, so it is the store the session holds at that moment. The
// session must hold one whenever this is called.
AnnotationStore& EditorContextMenus::store() const { return *m_pieces.session.store; }

PdfDocument EditorContextMenus::document() const { return m_pieces.session.pdfDocument; }

// Items run their handler while the editor still exists: an open menu never
// keeps a closed editor alive.
void EditorContextMenus::addItem(QMenu& menu, const QString& title, Handler handler, const QKeySequence& key)
{
    QAction* item = menu.addAction(mnemonicSafe(title));
    item->setShortcut(key);
    QPointer<EditorContextMenus> self(this);
    // The item is the connection's context, so the connection ends with the menu; the QPointer
    // covers the opposite case, a menu that outlives this object. The handler is passed the live
    // object, which is why the handlers in this class need not capture this.
    QObject::connect(item, &QAction::triggered, item, [self, handler = std::move(handler)] {
        if (self)
            handler(*self);
    });
}

// Returns null when there is no document or no page for the point, so the caller must test the
// result before showing it. The page has to be found before the second conversion, because page
// coordinates are relative to one page.
std::unique_ptr<QMenu> EditorContextMenus::contextMenuAt(QPoint globalPoint)
{
    if (document().isNull())
        return nullptr;
    const QPointF viewPoint = m_pieces.pageView.mapFromGlobal(globalPoint);
    const auto page = m_pieces.pageView.pageForPoint(viewPoint, true);
    if (!page)
        return nullptr;
    return contextMenu(m_pieces.pageView.convertPointToPage(*page, viewPoint), *page);
}

// The cases are tried in order: a multi-selection at the point, then no annotation there, then a
// single one. Only the last changes the editor's state, by switching the tool and selecting before
// the menu is built.
std::unique_ptr<QMenu> EditorContextMenus::contextMenu(QPointF point, int pageIndex)
{
    using ToolKind = EditorTool::Kind;
    std::optional<AnyAnnotation> hit;
    // While page text is being edited no annotation is looked for, so a click on top of one still
    // gets the page menu.
    if (m_pieces.activation.currentTool().kind != ToolKind::editText)
        hit = SelectToolController(m_pieces.toolContext).hitAnnotation(pageIndex, point);

    // Comes before the single-annotation case, because a click on a member of the group would
    // otherwise switch to the select tool and get a menu for that member alone.
    if (m_pieces.activation.currentTool().kind == ToolKind::multiSelect
        && !store().multiSelectedIDs().isEmpty()) {
        const std::vector<AnyAnnotation> group = store().multiSelectedAnnotations();
        // The point is near when the group's united bounds, widened by 10 on each side, contain
        // it: bounds from (100, 100) to (200, 150) accept (92, 155). The emptiness test must come
        // first, since front() on an empty vector is undefined. The first member's page stands for
        // the group's.
        const bool nearGroup = !group.empty() && group.front().pageIndex() == pageIndex
            && boundsUnionOfAnnotations(group).adjusted(-10, -10, 10, 10).contains(point);
        // A hit on a member counts even when the bounds test failed.
        if (nearGroup || (hit && store().multiSelectedIDs().contains(hit->id())))
            return selectionContextMenu(group, SelectionActions::multiSelectionState(group));
    }
    if (!hit)
        return pageContextMenu(point, pageIndex);
    if (m_pieces.activation.currentTool().kind != ToolKind::select)
        m_pieces.activation.activate(EditorTool(ToolKind::select));
    // Commands such as cut and deleteSelection are given no annotation, so the one clicked has to
    // be the store's selection. If it already is, select() is skipped and the chosen vertex that
    // primaryAction reads below is not disturbed here.
    if (store().selectedAnnotationID() != hit->id())
        store().select(hit->id());
    // Read again by id, because activating the tool or selecting could have changed the stored
    // annotation. The copy from the hit test serves if the id is no longer found.
    const auto current = store().annotationWithID(hit->id()).value_or(*hit);
    return selectionContextMenu({current},
                                SelectionActions::primaryAction(&current, store().selectedVertexIndex()));
}

// context decides which entries appear and in what order; list supplies the annotations behind the
// titles, the lock counts and the primary items. The primary items work on the first annotation of
// list.
std::unique_ptr<QMenu> EditorContextMenus::selectionContextMenu(const std::vector<AnyAnnotation>& list,
                                                                const SelectionActions::State& context)
{
    auto menu = std::make_unique<EditorContextMenu>();
    const auto entries = SelectionActions::menuEntries(context);
    const bool hasPrimary = std::any_of(entries.begin(), entries.end(),
                                        [](const SelectionActions::MenuEntry& e) { return e.kind == Kind::primary; });
    // A single annotation without a primary entry still goes through addPrimaryActionItems,
    // because that also adds the scale item of an unlocked measurement.
    if (context.multiCount == 0 && !list.empty() && !hasPrimary) {
        // Comparing the count before and after shows whether an item was added; otherwise the menu
        // would open with a separator.
        const int before = int(menu->actions().size());
        addPrimaryActionItems(*menu, SelectionActions::Primary::none, list.front());
        if (menu->actions().size() > before)
            menu->addSeparator();
    }
    // The emptiness test matters: all_of is true for an empty list, which would turn the lock
    // item's title into Unlock.
    const bool allLocked =
        !list.empty() && std::all_of(list.begin(), list.end(), [](const AnyAnnotation& a) { return a.isLocked(); });
    const auto unlocked = std::count_if(list.begin(), list.end(), [](const AnyAnnotation& a) { return !a.isLocked(); });
    QMenu* m = menu.get();
    for (const SelectionActions::MenuEntry& entry : entries) {
        switch (entry.kind) {
        case Kind::primary:
            if (!list.empty())
                addPrimaryActionItems(*m, entry.primaryAction, list.front());
            break;
        case Kind::separator: m->addSeparator(); break;
        // The standard keys where the platform has them.
        case Kind::cut: CommandMenuItems::addCommandItem(m, CommandId::cut, QKeySequence::Cut); break;
        case Kind::copy: CommandMenuItems::addCommandItem(m, CommandId::copy, QKeySequence::Copy); break;
        case Kind::paste: CommandMenuItems::addCommandItem(m, CommandId::paste, QKeySequence::Paste); break;
        case Kind::duplicate: CommandMenuItems::addCommandItem(m, CommandId::duplicateSelection); break;
        case Kind::copyStyle: CommandMenuItems::addCommandItem(m, CommandId::copyAnnotationStyle); break;
        case Kind::pasteStyle: CommandMenuItems::addCommandItem(m, CommandId::pasteAnnotationStyle); break;
        case Kind::align: {
            QMenu* arrange = m->addMenu(mnemonicSafe(Strings::selectionAlign()));
            // The flag is true from three unlocked annotations on. Locked ones do not count: four
            // selected with two locked leaves 2, and the flag is false.
            CommandMenuItems::makeArrangeMenu(arrange, unlocked > 2);
            break;
        }
        case Kind::bringToFront: CommandMenuItems::addCommandItem(m, CommandId::bringToFront); break;
        case Kind::sendToBack: CommandMenuItems::addCommandItem(m, CommandId::sendToBack); break;
        case Kind::lock:
            // Unlock is offered only when the whole list is locked; two locked and one unlocked
            // read Lock.
            CommandMenuItems::addCommandItem(m, CommandId::toggleLock)
                ->setText(mnemonicSafe(allLocked ? Strings::selectionUnlock() : Strings::selectionLock()));
            break;
        case Kind::saveImage:
            CommandMenuItems::addCommandItem(m, CommandId::saveAnnotationAsImage, {},
                                     Strings::selectionSaveImage() + QStringLiteral("…"));
            break;
        case Kind::deleteSelection: {
            QAction* item = CommandMenuItems::addCommandItem(m, CommandId::deleteSelection, QKeySequence(Qt::Key_Backspace),
                                                     deleteTitle(list, context.multiCount));
            // The property makes EditorContextMenu colour the title, and it is also how the loop
            // after the switch finds this item again.
            item->setProperty(EditorContextMenu::destructiveProperty, true);
            break;
        }
        }
    }
    // Comes after the loop, so that the command items are already in the menu when the table is
    // handed to it.
    CommandMenuItems::setMissingMenuTargets(m, &m_pieces.commands);
    // Validation may retitle Lock from the current selection, the same list;
    // Delete keeps the count of this menu.
    for (QAction* item : m->actions())
        if (item->property(EditorContextMenu::destructiveProperty).toBool())
            item->setText(mnemonicSafe(deleteTitle(list, context.multiCount)));
    return menu;
}

// Where an action needs a certain type, as<>() yields null for any other and no item is added. The
// handlers that capture an annotation hold a copy made now, so a change made to it while the menu
// is open does not reach them.
void EditorContextMenus::addPrimaryActionItems(QMenu& menu, SelectionActions::Primary primary,
                                               const AnyAnnotation& a)
{
    using P = SelectionActions::Primary;
    switch (primary) {
    case P::none: break;
    case P::editText:
        // The request carries the centre of the box as its point, not the place that was clicked.
        if (const auto* box = a.as<FreeTextAnnotation>())
            addItem(menu, Strings::ctxEditText(),
                           [box = *box](EditorContextMenus& c) {
                               emit c.textEditWanted(box, int(box.pageIndex), box.bounds.center());
                           },
                           QKeySequence(Qt::Key_Return));
        break;
    case P::editChart:
        if (const auto* chart = a.as<ChartAnnotation>())
            addItem(menu, Strings::ctxEditChart(),
                           [chart = *chart](EditorContextMenus& c) { emit c.chartEditWanted(chart); });
        break;
    case P::replaceImage:
        if (const auto* image = a.as<ImageAnnotation>())
            addItem(menu, Strings::selectionReplaceImage() + QStringLiteral("…"),
                           [image = *image](EditorContextMenus& c) { emit c.imageReplaceWanted(image); });
        break;
    case P::reverseArrow:
        // Only the id is captured, so the store reverses the arrow as it stands when the item is
        // chosen. The undo name is set only when reverseArrow returns true, so a call without
        // effect names nothing.
        addItem(menu, Strings::selectionReverse(), [id = a.id()](EditorContextMenus& c) {
            if (c.store().reverseArrow(id))
                c.store().undoManager().setActionName(Strings::selectionReverse());
        });
        break;
    case P::deleteVertex:
        // Nothing is captured: the vertex is the one selected when the item is chosen, not when
        // the menu was built.
        addItem(menu, Strings::selectionDeletePoint(),
                       [](EditorContextMenus& c) { c.m_pieces.edits.deleteSelectedVertex(); });
        break;
    case P::openNote:
        if (const auto* note = a.as<StickyNoteAnnotation>())
            addItem(menu, Strings::ctxEditNote(), [note = *note](EditorContextMenus& c) {
                emit c.noteEditWanted(note, int(note.pageIndex), note.bounds.center());
            });
        break;
    case P::playAudio:
        // The callback is tested when the item is chosen, not now; while it is unset the item
        // appears but does nothing.
        if (const auto* note = a.as<AudioAnnotation>())
            addItem(menu, Strings::ctxPlayRecording(), [note = *note](EditorContextMenus& c) {
                if (c.m_pieces.toolContext.openAudioMarker)
                    c.m_pieces.toolContext.openAudioMarker(note);
            });
        break;
    case P::viewFile:
        if (const auto* attachment = a.as<FileAttachAnnotation>())
            addItem(menu, Strings::ctxOpenAttachment(),
                           [attachment = *attachment](EditorContextMenus& c) { emit c.attachmentOpenWanted(attachment); });
        break;
    case P::openLink:
        if (const auto* link = a.as<LinkAnnotation>()) {
            // As the link sheet's Open: an address gains its scheme, only web
            // and mail addresses open, a page link needs a page that exists.
            addItem(menu, Strings::ctxOpenLink(), [link = *link](EditorContextMenus& c) {
                // When an address cannot be followed, the toast shows the address itself, or an
                // empty text if the link has none. A page link that cannot be followed stays
                // silent.
                if (!EditorCallbackHandlers::followLink(c.document(), c.m_pieces.pageView, link) && link.linkType == LinkType::url)
                    emit c.toastRequested(link.urlString.value_or(QString()));
            });
            addItem(menu, Strings::ctxEditLink(), [link = *link](EditorContextMenus& c) {
                emit c.linkEditWanted(link, int(link.pageIndex), link.bounds);
            });
        }
        break;
    case P::copyText:
        if (const auto* markup = a.as<TextMarkupAnnotation>())
            addItem(menu, Strings::selectionCopyText(),
                           [markup = *markup](EditorContextMenus& c) {
                               if (auto toast = copyMarkupText(c.document(), markup))
                                   emit c.toastRequested(*toast);
                           });
        break;
    case P::unlock:
        // The id goes in as a one-element list, so only this annotation is unlocked, whatever else
        // is selected by then.
        addItem(menu, Strings::selectionUnlock(),
                       [id = a.id()](EditorContextMenus& c) {
                           if (c.store().setLocked({id}, false))
                               c.store().undoManager().setActionName(Strings::selectionUnlock());
                       },
                       QKeySequence(QStringLiteral("Ctrl+L")));
        break;
    }
    // Stands outside the switch, so an unlocked measurement gets the item after those of its
    // primary action, and also for P::none, which adds nothing else.
    if (const auto* m = a.as<MeasureAnnotation>(); m && !a.isLocked())
        addItem(menu, Strings::toolMeasureScale() + QStringLiteral("…"), [](EditorContextMenus& c) {
            emit c.measureScaleWanted();
        });
}

// Paste and the three Add items capture the point and page of the click, so their result goes
// there even if the view has scrolled before the item is chosen.
std::unique_ptr<QMenu> EditorContextMenus::pageContextMenu(QPointF point, int pageIndex)
{
    auto menu = std::make_unique<EditorContextMenu>();
    QMenu* m = menu.get();
    // Records whether paste or copy was added; with neither, a separator here would be the first
    // thing in the menu.
    bool leading = false;
    if (m_pieces.edits.clipboardHasAnnotations()) {
        addItem(*m, Strings::ctxPasteHere(), [point, pageIndex](EditorContextMenus& c) {
            c.m_pieces.edits.pasteAnnotations(EditorEditCommands::PasteTarget{point, pageIndex});
        });
        leading = true;
    }
    if (m_pieces.reading.selectedPageText()) {
        addItem(*m, Strings::ctxCopyText(), [](EditorContextMenus& c) { c.m_pieces.reading.copySelection(); });
        leading = true;
    }
    if (leading)
        m->addSeparator();
    // The text-editing tool leaves out the Add items together with their separator, so two
    // separators do not meet.
    if (m_pieces.activation.currentTool().kind != EditorTool::Kind::editText) {
        addItem(*m, Strings::ctxAddTextHere(), [point, pageIndex](EditorContextMenus& c) {
            // An empty annotation asks for a new one at the point; the Edit items send an existing
            // one through these same signals.
            emit c.textEditWanted(std::nullopt, pageIndex, point);
        });
        addItem(*m, Strings::ctxAddNoteHere(), [point, pageIndex](EditorContextMenus& c) {
            emit c.noteEditWanted(std::nullopt, pageIndex, point);
        });
        addItem(*m, Strings::ctxAddImageHere(), [point, pageIndex](EditorContextMenus& c) {
            emit c.imageInsertWanted(point, pageIndex);
        });
        m->addSeparator();
    }
    // The view items show no keys here: the main menu has them.
    for (CommandId id : {CommandId::zoomIn, CommandId::zoomOut, CommandId::fitWidth, CommandId::fitPage})
        CommandMenuItems::addCommandItem(m, id, {});
    m->addSeparator();
    CommandMenuItems::addDisplayOptionsMenuItems(m);
    m->addSeparator();
    for (CommandId id : {CommandId::previousPage, CommandId::nextPage, CommandId::goToPage})
        CommandMenuItems::addCommandItem(m, id, {});
    m->addSeparator();
    CommandMenuItems::addCommandItem(m, CommandId::pageManager, {});
    // The last step here too, once the zoom, display and page items are all in the menu.
    CommandMenuItems::setMissingMenuTargets(m, &m_pieces.commands);
    return menu;
}

} // namespace davu
