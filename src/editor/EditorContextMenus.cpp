#include "editor/EditorContextMenus.h"
#include "editor/EditorReadingCommands.h"
#include "editor/EditorSelectionImage.h"
#include "editor/EditorFreeTextController.h"

#include "editor/CommandMenuItems.h"
#include "editor/EditorAnnotationDialogs.h"
#include "editor/EditorCallbackHandlers.h"
#include "editor/EditorContextMenu.h"
#include "editor/EditorEditCommands.h"
#include "editor/EditorInsertsController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorMeasurement.h"
#include "editor/EditorViewController.h"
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

// An item that runs handler while the editor still exists.
void addClosureItem(QMenu& menu, EditorViewController* editor, const QString& title,
                    std::function<void(EditorViewController&)> handler, const QKeySequence& key = {})
{
    QAction* item = menu.addAction(mnemonicSafe(title));
    item->setShortcut(key);
    QPointer<EditorViewController> self(editor);
    QObject::connect(item, &QAction::triggered, item, [self, handler = std::move(handler)] {
        if (self)
            handler(*self);
    });
}

QString deleteTitle(const std::vector<AnyAnnotation>& list, qint64 count)
{
    if (count == 0)
        return Strings::commonDelete();
    const auto unlocked = std::count_if(list.begin(), list.end(), [](const AnyAnnotation& a) { return !a.isLocked(); });
    return Strings::format(unlocked == 1 ? Strings::ctxDeleteCountOne() : Strings::ctxDeleteCountFormat(),
                           qint64(unlocked));
}

// The page text under a markup, onto the clipboard with a toast.
void copyMarkupText(EditorViewController& e, const TextMarkupAnnotation& markup)
{
    const PdfDocument doc = e.document();
    if (doc.isNull() || markup.pageIndex < 0 || markup.pageIndex >= doc.pageCount())
        return;
    const PdfPage page = doc.page(int(markup.pageIndex));
    if (page.isNull())
        return;
    const QString text = textUnderQuads(page, markup.quads, true);
    if (text.isEmpty()) {
        e.showToast(Strings::selectionNoText());
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    e.showToast(Strings::selectionTextCopied());
}
} // namespace

EditorContextMenus::EditorContextMenus(EditorViewController& editor) : m_editor(editor) {}

std::unique_ptr<QMenu> EditorContextMenus::contextMenuAt(QPoint globalPoint)
{
    if (m_editor.document().isNull() || !m_editor.pageView())
        return nullptr;
    const QPointF viewPoint = m_editor.pageView()->mapFromGlobal(globalPoint);
    const auto page = m_editor.pageView()->pageForPoint(viewPoint, true);
    if (!page)
        return nullptr;
    return contextMenu(m_editor.pageView()->convertPointToPage(*page, viewPoint), *page);
}

std::unique_ptr<QMenu> EditorContextMenus::contextMenu(QPointF point, int pageIndex)
{
    using ToolKind = EditorTool::Kind;
    std::optional<AnyAnnotation> hit;
    if (m_editor.activation().currentTool().kind != ToolKind::editText)
        hit = SelectToolController(m_editor.toolContext()).hitAnnotation(pageIndex, point);

    if (m_editor.activation().currentTool().kind == ToolKind::multiSelect
        && !m_editor.store().multiSelectedIDs().isEmpty()) {
        const std::vector<AnyAnnotation> group = m_editor.store().multiSelectedAnnotations();
        const bool nearGroup = !group.empty() && group.front().pageIndex() == pageIndex
            && boundsUnionOfAnnotations(group).adjusted(-10, -10, 10, 10).contains(point);
        if (nearGroup || (hit && m_editor.store().multiSelectedIDs().contains(hit->id())))
            return selectionContextMenu(group, SelectionActions::multiSelectionState(group));
    }
    if (!hit)
        return pageContextMenu(point, pageIndex);
    if (m_editor.activation().currentTool().kind != ToolKind::select)
        m_editor.activation().activate(EditorTool(ToolKind::select));
    if (m_editor.store().selectedAnnotationID() != hit->id())
        m_editor.store().select(hit->id());
    const auto current = m_editor.store().annotationWithID(hit->id()).value_or(*hit);
    return selectionContextMenu({current},
                                SelectionActions::primaryAction(&current, m_editor.store().selectedVertexIndex()));
}

std::unique_ptr<QMenu> EditorContextMenus::selectionContextMenu(const std::vector<AnyAnnotation>& list,
                                                                const SelectionActions::State& context)
{
    auto menu = std::make_unique<EditorContextMenu>();
    const auto entries = SelectionActions::menuEntries(context);
    const bool hasPrimary = std::any_of(entries.begin(), entries.end(),
                                        [](const SelectionActions::MenuEntry& e) { return e.kind == Kind::primary; });
    if (context.multiCount == 0 && !list.empty() && !hasPrimary) {
        const int before = int(menu->actions().size());
        addPrimaryActionItems(*menu, SelectionActions::Primary::none, list.front());
        if (menu->actions().size() > before)
            menu->addSeparator();
    }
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
            CommandMenuItems::makeArrangeMenu(arrange, unlocked > 2);
            break;
        }
        case Kind::bringToFront: CommandMenuItems::addCommandItem(m, CommandId::bringToFront); break;
        case Kind::sendToBack: CommandMenuItems::addCommandItem(m, CommandId::sendToBack); break;
        case Kind::lock:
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
            item->setProperty(EditorContextMenu::destructiveProperty, true);
            break;
        }
        }
    }
    CommandMenuItems::setMissingMenuTargets(m, &m_editor);
    // Validation may retitle Lock from the current selection, the same list;
    // Delete keeps the count of this menu.
    for (QAction* item : m->actions())
        if (item->property(EditorContextMenu::destructiveProperty).toBool())
            item->setText(mnemonicSafe(deleteTitle(list, context.multiCount)));
    return menu;
}

void EditorContextMenus::addPrimaryActionItems(QMenu& menu, SelectionActions::Primary primary,
                                               const AnyAnnotation& a)
{
    using P = SelectionActions::Primary;
    switch (primary) {
    case P::none: break;
    case P::editText:
        if (const auto* box = a.as<FreeTextAnnotation>())
            addClosureItem(menu, &m_editor, Strings::ctxEditText(),
                           [box = *box](EditorViewController& e) {
                               e.freeText().requestTextEditor(box, int(box.pageIndex), box.bounds.center());
                           },
                           QKeySequence(Qt::Key_Return));
        break;
    case P::editChart:
        if (const auto* chart = a.as<ChartAnnotation>())
            addClosureItem(menu, &m_editor, Strings::ctxEditChart(),
                           [chart = *chart](EditorViewController& e) { e.inserts().openChartEditor(chart); });
        break;
    case P::replaceImage:
        if (const auto* image = a.as<ImageAnnotation>())
            addClosureItem(menu, &m_editor, Strings::selectionReplaceImage() + QStringLiteral("…"),
                           [image = *image](EditorViewController& e) { e.selectionImage().replaceImage(image); });
        break;
    case P::reverseArrow:
        addClosureItem(menu, &m_editor, Strings::selectionReverse(), [id = a.id()](EditorViewController& e) {
            if (e.store().reverseArrow(id))
                e.store().undoManager().setActionName(Strings::selectionReverse());
        });
        break;
    case P::deleteVertex:
        addClosureItem(menu, &m_editor, Strings::selectionDeletePoint(),
                       [](EditorViewController& e) { e.edits().deleteSelectedVertex(); });
        break;
    case P::openNote:
        if (const auto* note = a.as<StickyNoteAnnotation>())
            addClosureItem(menu, &m_editor, Strings::ctxEditNote(), [note = *note](EditorViewController& e) {
                e.dialogs().requestNoteEditor(note, int(note.pageIndex), note.bounds.center());
            });
        break;
    case P::playAudio:
        if (const auto* note = a.as<AudioAnnotation>())
            addClosureItem(menu, &m_editor, Strings::ctxPlayRecording(), [note = *note](EditorViewController& e) {
                if (e.toolContext().openAudioMarker)
                    e.toolContext().openAudioMarker(note);
            });
        break;
    case P::viewFile:
        if (const auto* attachment = a.as<FileAttachAnnotation>())
            addClosureItem(menu, &m_editor, Strings::ctxOpenAttachment(),
                           [attachment = *attachment](EditorViewController& e) { e.inserts().openFileMarker(attachment); });
        break;
    case P::openLink:
        if (const auto* link = a.as<LinkAnnotation>()) {
            // As the link sheet's Open: an address gains its scheme, only web
            // and mail addresses open, a page link needs a page that exists.
            addClosureItem(menu, &m_editor, Strings::ctxOpenLink(), [link = *link](EditorViewController& e) {
                if (!EditorCallbackHandlers::followLink(e.document(), *e.pageView(), link) && link.linkType == LinkType::url)
                    e.showToast(link.urlString.value_or(QString()));
            });
            addClosureItem(menu, &m_editor, Strings::ctxEditLink(), [link = *link](EditorViewController& e) {
                e.dialogs().requestLinkEditor(link, int(link.pageIndex), link.bounds);
            });
        }
        break;
    case P::copyText:
        if (const auto* markup = a.as<TextMarkupAnnotation>())
            addClosureItem(menu, &m_editor, Strings::selectionCopyText(),
                           [markup = *markup](EditorViewController& e) { copyMarkupText(e, markup); });
        break;
    case P::unlock:
        addClosureItem(menu, &m_editor, Strings::selectionUnlock(),
                       [id = a.id()](EditorViewController& e) {
                           if (e.store().setLocked({id}, false))
                               e.store().undoManager().setActionName(Strings::selectionUnlock());
                       },
                       QKeySequence(QStringLiteral("Ctrl+L")));
        break;
    }
    if (const auto* m = a.as<MeasureAnnotation>(); m && !a.isLocked())
        addClosureItem(menu, &m_editor, Strings::toolMeasureScale() + QStringLiteral("…"), [](EditorViewController& e) {
            if (e.measurement())
                e.measurement()->showMeasureScaleSheet(true);
        });
}

std::unique_ptr<QMenu> EditorContextMenus::pageContextMenu(QPointF point, int pageIndex)
{
    auto menu = std::make_unique<EditorContextMenu>();
    QMenu* m = menu.get();
    bool leading = false;
    if (m_editor.edits().clipboardHasAnnotations()) {
        addClosureItem(*m, &m_editor, Strings::ctxPasteHere(), [point, pageIndex](EditorViewController& e) {
            e.edits().pasteAnnotations(EditorEditCommands::PasteTarget{point, pageIndex});
        });
        leading = true;
    }
    if (m_editor.reading().selectedPageText()) {
        addClosureItem(*m, &m_editor, Strings::ctxCopyText(), [](EditorViewController& e) { e.reading().copySelection(); });
        leading = true;
    }
    if (leading)
        m->addSeparator();
    if (m_editor.activation().currentTool().kind != EditorTool::Kind::editText) {
        addClosureItem(*m, &m_editor, Strings::ctxAddTextHere(), [point, pageIndex](EditorViewController& e) {
            e.freeText().requestTextEditor(std::nullopt, pageIndex, point);
        });
        addClosureItem(*m, &m_editor, Strings::ctxAddNoteHere(), [point, pageIndex](EditorViewController& e) {
            e.dialogs().requestNoteEditor(std::nullopt, pageIndex, point);
        });
        addClosureItem(*m, &m_editor, Strings::ctxAddImageHere(), [point, pageIndex](EditorViewController& e) {
            e.inserts().insertImage(point, pageIndex, false);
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
    CommandMenuItems::setMissingMenuTargets(m, &m_editor);
    return menu;
}

} // namespace davu
