/*
 * Drives one editor window through its own controllers: it opens the file, draws with the pen,
 * deletes a page, shortens text and saves. Once a step has acted it runs settle(), which lets page
 * edits and queued events finish before the result is read. The steps other than a plain save
 * judge success by what they find afterwards, such as a new annotation id, a smaller page count or
 * a file on disk. What alerts say is gathered in m_alerts.
 */
#include "SweepEditor.h"
#include "SweepWait.h"

#include "editor/EditorCommands.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorDocumentOpener.h"
#include "editor/EditorPageEditController.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorShareExportController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorViewController.h"
#include "editor/EditorWindowController.h"
#include "model/AnnotationStore.h"
#include "model/AnyAnnotation.h"
#include "model/EditorTool.h"
#include "pageedit/InPageEditRunner.h"
#include "pageedit/InlineTextEditor.h"
#include "pageedit/TextEditToolController.h"
#include "pages/PageItem.h"
#include "pages/PageManagerModel.h"
#include "pages/PageManagerViewController.h"
#include "platform/pdf/PdfPage.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolController.h"
#include "tools/geometry/PageGeometryProvider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTextEdit>
#include <QThread>

#include <set>

namespace davu::sweep {

namespace {

// One pointer event at a page point, as the interaction view hands it to a tool.
ToolMouse mouseAt(EditorViewController& editor, int page, QPointF pagePoint, qint64 time, int clicks)
{
    ToolMouse mouse;
    mouse.pdfPoint = pagePoint;
    mouse.pageIndex = page;
    mouse.event.timestamp = time;
    mouse.event.clickCount = clicks;
    // Drag moves pass 0 clicks and so carry no button; presses and releases pass 1.
    mouse.event.button = clicks > 0 ? Qt::LeftButton : Qt::NoButton;
    const std::shared_ptr<PageGeometryProvider> view = editor.toolContext().pdfView();
    if (!view)
        return mouse;
    mouse.page = view->pageGeometry(page);
    mouse.viewPoint = view->pageToViewTransform(page).map(pagePoint);
    mouse.canvasPoint = mouse.viewPoint;
    QWidget* viewWidget = view->viewWidget();
    // The canvas can be another widget than the page view, with its own origin, so the point goes
    // through global coordinates. Otherwise the view point serves for both.
    if (AnnotationCanvasView* canvas = editor.canvas(); canvas && viewWidget && canvas != viewWidget)
        mouse.canvasPoint = canvas->mapFromGlobal(viewWidget->mapToGlobal(mouse.viewPoint));
    return mouse;
}

std::set<QUuid> storeIds(const AnnotationStore& store)
{
    std::set<QUuid> ids;
    for (const AnyAnnotation& a : store.annotations())
        ids.insert(a.id());
    return ids;
}

// The block's text less its last word (less its last character when it is
// one word): nothing the font must draw anew.
QString shortened(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Trimming first keeps a trailing space from counting as the last break: "Total due " becomes
    // "Total", and "Total" alone becomes "Tota".
    const qsizetype space = trimmed.lastIndexOf(QRegularExpression(QStringLiteral("\\s")));
    return space > 0 ? trimmed.left(space) : trimmed.chopped(1);
}

} // namespace

// The caller passes a pointer to an empty string: emptiness afterwards is how an open that showed
// no error is told from one that did.
std::unique_ptr<SweepEditor> SweepEditor::open(const QString& path, QString* failure)
{
    EditorDocumentOpener opener;
    opener.showError = [failure](const QString& message) { *failure = message; };
    auto opened = opener.open(path);
    if (!opened) {
        if (failure->isEmpty())
            *failure = QStringLiteral("does not open (a password is asked)");
        return nullptr;
    }
    auto* window =
        new EditorWindowController(QFileInfo(path).absoluteFilePath(), std::move(opened).value(), std::nullopt);
    std::unique_ptr<SweepEditor> editor(new SweepEditor(window));
    window->show();
    // drawStroke() finds its stroke by comparing the store before and after, so annotations of the
    // file that arrived late would pass for new ones.
    if (!waitFor([&] { return editor->editor().loader().isLoaded(); })) {
        *failure = QStringLiteral("the annotations did not load in time");
        return nullptr;
    }
    editor->settle();
    return editor;
}

SweepEditor::SweepEditor(EditorWindowController* window) : m_window(window)
{
    // Owned here, not by its close.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
}

SweepEditor::~SweepEditor() = default;

EditorViewController& SweepEditor::editor() const
{
    return *m_window->editor();
}

PdfDocument SweepEditor::document() const
{
    return editor().document();
}

bool SweepEditor::hasEdits() const
{
    return editor().hasEdits();
}

const std::vector<AnyAnnotation>& SweepEditor::annotations() const
{
    return editor().store().annotations();
}

void SweepEditor::settle()
{
    EditorPageEditController& edits = editor().pageEdits();
    edits.runner().waitForDone();
    waitFor([&] { return edits.runner().pendingCount() == 0; });
    // A handled event can queue another, so a single pass could stop halfway; five passes let
    // short chains run out.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Returns the id of the annotation the stroke added, or nothing when the pen, the view or the page
// is missing or the store gained none. The page must not be negative, since only the upper bound
// is checked here.
std::optional<QUuid> SweepEditor::drawStroke(int page, int nth)
{
    EditorViewController& e = editor();
    e.activation().selectTool(EditorTool(EditorTool::Kind::pen));
    ToolController* pen = e.activation().installed();
    const std::shared_ptr<PageGeometryProvider> view = e.toolContext().pdfView();
    if (!pen || !view || page >= view->pageCount())
        return std::nullopt;
    const std::set<QUuid> before = storeIds(e.store());
    // The box the page view shows, also for a page the document cannot read.
    const QRectF box = view->pageGeometry(page).box;
    // With a box from 0 to 800, stroke 0 runs from y 360 to 392 and stroke 1 from 320 to 352, so
    // the two do not overlap.
    const double y = box.top() + box.height() * (0.45 - 0.05 * nth);
    const QPointF from(box.left() + box.width() * 0.3, y);
    const QPointF to(box.left() + box.width() * 0.7, y + box.height() * 0.04);
    qint64 time = 1000;
    pen->mouseDown(mouseAt(e, page, from, time, 1));
    // Six moves 16 ms apart, at 1016 to 1096, the last one on the end point; the release follows
    // there at 1112.
    for (int step = 1; step <= 6; ++step)
        pen->mouseDragged(mouseAt(e, page, from + (to - from) * step / 6.0, time += 16, 0));
    pen->mouseUp(mouseAt(e, page, to, time += 16, 1));
    e.activation().selectTool(EditorTool(EditorTool::Kind::select));
    settle();
    for (const AnyAnnotation& a : e.store().annotations()) {
        if (!before.count(a.id()))
            return a.id();
    }
    return std::nullopt;
}

SaveStatus SweepEditor::save()
{
    const SaveStatus saved = editor().saveController().saveCommandAfterLoad();
    settle();
    return saved;
}

bool SweepEditor::saveCopy(const QString& path)
{
    EditorShareExportController& share = editor().shareExport();
    // The closures stay in the prompts after this returns: the path is therefore copied, while
    // showAlert needs this object to be alive.
    share.exportPrompts.chooseSavePath = [path](const QString&, const QString&) -> std::optional<QString> {
        return path;
    };
    share.exportPrompts.showAlert = [this](const EditorAlert& alert) {
        m_alerts.note(
            (QStringLiteral("alert: ") + alert.message + QStringLiteral(" | ") + alert.informativeText).simplified());
        return -1;
    };
    editor().commands().runCommand(CommandId::saveAsCopy);
    settle();
    // Tells only that a file is there, so the path must be free before the call.
    return QFileInfo::exists(path);
}

bool SweepEditor::deletePage(int page)
{
    EditorPagesController& pages = editor().pages();
    const int count = document().pageCount();
    pages.openPageManager();
    PageManagerViewController* manager = pages.pageManager();
    if (!manager)
        return false;
    // Must come before events run again, or the alert timer would reject the manager like any
    // other modal dialog.
    m_alerts.keepOpen(manager);
    // Its Delete button asks first; the user answers Delete.
    manager->confirmDeleteOverride = true;
    for (const PageItem& item : manager->model().items()) {
        // Items count from 1 and the sweep from 0, so page 4 is the item numbered 5.
        if (item.originalNumber == page + 1) {
            manager->toggleSelection(item.id);
            break;
        }
    }
    manager->deleteSelected();
    manager->applyAndClose();
    settle();
    // A refused or failed deletion leaves the count as it was and gives false.
    return document().pageCount() == count - 1;
}

bool SweepEditor::editText(int page)
{
    EditorViewController& e = editor();
    e.activation().selectTool(EditorTool(EditorTool::Kind::editText));
    TextEditToolController* tool = e.textEditController();
    if (!tool)
        return false;
    const QList<PageTextBlock> blocks = tool->blocksForPage(page);
    bool changed = false;
    // A few blocks: one the editor cannot write says so and the next is tried.
    for (int i = 0; i < blocks.size() && i < 3 && !changed; ++i) {
        const PageTextBlock& block = blocks[i];
        // Two characters at least, so that a one-word block still has text left after losing one.
        if (block.lineRects.isEmpty() || block.text.trimmed().size() < 2)
            continue;
        const QPointF at = block.lineRects.first().center();
        tool->mouseDown(mouseAt(e, page, at, 5000 + 1000 * i, 1));
        tool->mouseUp(mouseAt(e, page, at, 5010 + 1000 * i, 1));
        // No editor means the click opened nothing for this block, and the next one is tried.
        InlineTextEditor* open = tool->textEditor();
        if (!open)
            continue;
        QTextEdit* text = open->textView();
        text->setPlainText(shortened(text->toPlainText()));
        // Ctrl+Return is sent straight to the text view and handled before sendEvent() returns, so
        // the event can live on the stack.
        QKeyEvent commit(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
        QApplication::sendEvent(text, &commit);
        settle();
        // This asks about the whole document, so it proves a change here only if nothing was
        // edited before the call.
        changed = e.hasEdits();
    }
    e.activation().selectTool(EditorTool(EditorTool::Kind::select));
    settle();
    return changed;
}

} // namespace davu::sweep
