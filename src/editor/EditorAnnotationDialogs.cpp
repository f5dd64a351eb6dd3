/*
 * Runs modal sheets over the host's window and turns their answers into changes of the session's
 * annotation store. The three editing methods share one path: fill a sheet from the existing
 * annotation or from defaults, announce it with sheetShown, run it and read its result. A delete
 * or remove answer takes the stored annotation away, a save changes it by id or adds a fresh one,
 * and any other answer leaves the store alone. openLinkSheet comes before the link editor and
 * either follows the link or passes it on for editing.
 */
#include "editor/EditorAnnotationDialogs.h"

#include "editor/CommentAuthorSheet.h"
#include "editor/EditorDocumentSession.h"
#include "editor/sheets/DSMessageSheet.h"
#include "editor/sheets/LinkEditSheet.h"
#include "editor/sheets/LinkOpenSheet.h"
#include "editor/sheets/NoteEntrySheet.h"
#include "editor/sheets/TextEntrySheet.h"
#include "model/AnnotationStore.h"
#include "model/CommentAuthor.h"
#include "model/FreeTextAnnotation.h"
#include "model/LinkAnnotation.h"
#include "model/StickyNoteAnnotation.h"
#include "strings/Strings.h"
#include "tools/state/EditorToolState.h"

#include <QPointer>
#include <QWidget>
#include <QUrl>

namespace davu {

namespace {
// Puts an edited value in place of the stored one as one undo step that
// restores it (inside a running gesture the gesture's step covers it).
template <typename K>
void replaceEdited(AnnotationStore& store, const QUuid& id, const std::function<void(K&)>& edit)
{
    store.modifyAnnotation<K>(id, edit);
}
} // namespace

EditorAnnotationDialogs::EditorAnnotationDialogs(EditorDocumentSession& session,
                                                 std::shared_ptr<EditorToolState> toolState, QWidget* host)
    : m_session(session), m_toolState(std::move(toolState)), m_host(host)
{
}

AnnotationStore& EditorAnnotationDialogs::store() const
{
    // Looked up on each call instead of being kept, so the store is the one the session holds at
    // that moment. The session must have one whenever a dialog stores its answer.
    return *m_session.store;
}

QWidget* EditorAnnotationDialogs::sheetWindow() const
{
    return m_host->window();
}

void EditorAnnotationDialogs::editFreeTextInSheet(const std::optional<FreeTextAnnotation>& existing, int pageIndex,
                                               QPointF point)
{
    TextEntrySheet sheet(existing ? existing->text : QString(), existing.has_value());
    emit sheetShown(sheet);
    sheet.runModal(sheetWindow());
    const auto& result = sheet.result();
    if (std::holds_alternative<TextEntrySheet::Delete>(result)) {
        // A box that was never stored has nothing to remove, so deleting it just closes the
        // dialog.
        if (existing)
            store().removeAnnotation(existing->id);
        return;
    }
    const auto* save = std::get_if<TextEntrySheet::Save>(&result);
    if (!save)
        return;
    if (existing) {
        const QString text = save->text;
        // Only an auto-sized box is refitted to the new text; any other box keeps its bounds.
        replaceEdited<FreeTextAnnotation>(store(), existing->id, [text](FreeTextAnnotation& box) {
            box.text = text;
            if (box.autoSize)
                box.bounds = box.fittedBounds();
        });
        return;
    }
    // An empty text creates no new box, while an existing box, handled above, does take an empty
    // text.
    if (save->text.isEmpty())
        return;
    const ToolDefaults d = m_toolState->toolDefaultsForKey(EditorTool(EditorTool::Kind::text));
    FreeTextAnnotation box;
    // Page space counts upwards, so the box hangs below the point: at y = 700 it spans 672 to 700.
    // The size is provisional until fittedBounds() replaces it. The cast assigns just the shared
    // base part and leaves the text box's own fields as they were.
    static_cast<AnnotationBase&>(box) = AnnotationBase::fresh(pageIndex, QRectF(point.x(), point.y() - 28, 120, 28));
    box.text = save->text;
    box.applyTextDefaults(d);
    // Set after applyTextDefaults so that these two values win over the defaults; the fit comes
    // last because it depends on the finished box.
    box.borderWidth = 1;
    box.autoSize = true;
    box.bounds = box.fittedBounds();
    store().addAnnotation(AnyAnnotation(box));
}

void EditorAnnotationDialogs::requestNoteEditor(const std::optional<StickyNoteAnnotation>& existing, int pageIndex,
                                             QPointF point)
{
    if (existing && existing->isLocked) {
        emit toastRequested(Strings::selectionLockedHint());
        return;
    }
    // Asked before the note sheet opens, so the answer is stored before the note is created. It is
    // asked even if the note is then cancelled, and a skip is remembered through wasAsked().
    if (!existing && !CommentAuthor::currentName() && !CommentAuthor::wasAsked())
        CommentAuthor::askForName(sheetWindow());
    const ToolDefaults d = m_toolState->toolDefaultsForKey(EditorTool(EditorTool::Kind::stickyNote));
    std::optional<QString> byline;
    if (existing)
        byline = CommentAuthor::bylineText(existing->author, existing->modifiedAt, QDateTime::currentDateTimeUtc());
    NoteEntrySheet sheet(existing ? existing->text : QString(), existing ? existing->iconType : d.noteIcon,
                         existing.has_value(), byline);
    emit sheetShown(sheet);
    sheet.runModal(sheetWindow());
    const auto& result = sheet.result();
    if (std::holds_alternative<NoteEntrySheet::Delete>(result)) {
        if (existing)
            store().removeAnnotation(existing->id);
        return;
    }
    const auto* save = std::get_if<NoteEntrySheet::Save>(&result);
    if (!save)
        return;
    if (existing) {
        const NoteEntrySheet::Save values = *save;
        replaceEdited<StickyNoteAnnotation>(store(), existing->id, [values](StickyNoteAnnotation& note) {
            note.text = values.text;
            note.iconType = values.icon;
        });
        return;
    }
    // The icon picked for a new note becomes the default for the next one; editing an existing
    // note returns earlier and leaves the default alone.
    m_toolState->setDefaultNoteIcon(save->icon);
    StickyNoteAnnotation note;
    static_cast<AnnotationBase&>(note) = AnnotationBase::fresh(pageIndex, QRectF(point, QSizeF(40, 40)));
    note.color = d.color;
    note.opacity = d.opacity;
    note.text = save->text;
    note.iconType = save->icon;
    store().addAnnotation(AnyAnnotation(note));
}

void EditorAnnotationDialogs::requestLinkEditor(const std::optional<LinkAnnotation>& existing, int pageIndex,
                                             QRectF rect)
{
    if (existing && existing->isLocked) {
        emit toastRequested(Strings::selectionLockedHint());
        return;
    }
    LinkEditSheet::Setup setup;
    // The sheet is told of at least one page, even when no document is loaded.
    setup.pageCount = m_session.pdfDocument.isNull() ? 1 : std::max(1, m_session.pdfDocument.pageCount());
    setup.existing = existing.has_value();
    // A new link starts as a web address; only an existing page link opens on the page choice.
    setup.isURL = !existing || existing->linkType != LinkType::page;
    setup.urlText = existing ? existing->urlString.value_or(QString()) : QString();
    // The stored target is 64 bits wide and is capped before narrowing: 5000000000 becomes INT_MAX
    // instead of wrapping. Without a target the link's own page is offered.
    setup.pageIndex = existing && existing->targetPageIndex ? int(std::min<qint64>(*existing->targetPageIndex, INT_MAX))
                                                            : pageIndex;
    LinkEditSheet sheet(setup);
    emit sheetShown(sheet);
    sheet.runModal(sheetWindow());
    const auto& result = sheet.result();
    if (std::holds_alternative<LinkEditSheet::Remove>(result)) {
        if (existing)
            store().removeAnnotation(existing->id);
        return;
    }
    const auto* url = std::get_if<LinkEditSheet::Url>(&result);
    const auto* page = std::get_if<LinkEditSheet::Page>(&result);
    if (!url && !page)
        return;
    // Setting one kind of target clears the other, so a link never keeps both an address and a
    // page. The captured pointers refer to the sheet's result, so this must run before the method
    // returns.
    const auto target = [url, page](LinkAnnotation& link) {
        link.linkType = url ? LinkType::url : LinkType::page;
        link.urlString = url ? std::optional<QString>(url->text) : std::nullopt;
        link.targetPageIndex = page ? std::optional<qint64>(page->index) : std::nullopt;
    };
    if (existing) {
        replaceEdited<LinkAnnotation>(store(), existing->id, target);
        return;
    }
    const ToolDefaults d = m_toolState->toolDefaultsForKey(EditorTool(EditorTool::Kind::link));
    LinkAnnotation link;
    static_cast<AnnotationBase&>(link) = AnnotationBase::fresh(pageIndex, rect);
    link.color = d.color;
    link.opacity = d.opacity;
    target(link);
    store().addAnnotation(AnyAnnotation(link));
}

void EditorAnnotationDialogs::openLinkSheet(const LinkAnnotation& link)
{
    // A web link shows the address exactly as it would be opened.
    const std::optional<QUrl> url = link.normalizedURL();
    LinkOpenSheet sheet(url ? url->toDisplayString() : link.summaryText());
    emit sheetShown(sheet);
    sheet.runModal(sheetWindow());
    switch (sheet.result()) {
    case LinkOpenSheet::Result::open:
        // An unset followLink counts as not followed. A web link that was not opened shows its
        // stored address as a toast; a page link that leads nowhere stays silent.
        if (!(followLink && followLink(link)) && link.linkType == LinkType::url)
            emit toastRequested(link.urlString.value_or(QString()));
        break;
    case LinkOpenSheet::Result::edit:
        // Passing the link makes this an edit: its bounds are not used, and its page serves only
        // as the fallback target. A locked link gets the hint instead of the editor.
        requestLinkEditor(link, int(link.pageIndex), link.bounds);
        break;
    case LinkOpenSheet::Result::cancel: break;
    }
}

void EditorAnnotationDialogs::showMessageSheet(const QString& title, const QString& message, const QString& iconID)
{
    DSMessageSheet sheet(title, message, iconID);
    emit sheetShown(sheet);
    sheet.runModal(sheetWindow());
}

} // namespace davu
