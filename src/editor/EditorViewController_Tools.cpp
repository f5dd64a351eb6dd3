// Tool choice: the shared tool context, activation and the tool row.
#include "editor/EditorViewController.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorFreeTextController.h"
#include "editor/EditorSecurityController.h"
#include "editor/EditorBanners.h"
#include "editor/EditorInsertsController.h"
#include "editor/EditorPageEditController.h"

#include "platform/pdf/PdfPage.h"

#include "editor/EditorCallbackHandlers.h"
#include "editor/EditorChrome.h"
#include "editor/EditorMeasurement.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorToolActivation.h"
#include "inspector/SwatchInspectorView.h"
#include "model/AnnotationStore.h"
#include "pageedit/TextEditToolController.h"
#include "platform/core/Log.h"
#include "strings/Strings.h"
#include "tools/controllers/InteractionView.h"
#include "tools/measure/MeasureScaleSheetController.h"
#include "tools/geometry/PageViewGeometry.h"
#include "tools/controllers/ToolContext.h"
#include "tools/canvas/AnnotationCanvasView.h"

#include <QPointer>

namespace davu {

namespace {
// Ctrl+] and Ctrl+[ on the selection; handled when anything is selected,
// even when it is already in front (or at the back).
bool moveSelectionToLayer(AnnotationStore& store, bool toFront)
{
    // Takes in both forms of selection, the single selected annotation first and then the
    // multi-selection, so the shortcut works the same for one item or several.
    std::vector<QUuid> ids;
    if (store.selectedAnnotationID())
        ids.push_back(*store.selectedAnnotationID());
    for (const QUuid& id : store.multiSelectedIDs())
        ids.push_back(id);
    // False tells the caller that the shortcut was not handled, which here happens only when
    // nothing is selected.
    if (ids.empty())
        return false;
    // When the store has no new order to offer, nothing is written to it, yet the key still counts
    // as handled.
    if (auto order = store.zOrderedAnnotations(ids, toFront))
        store.setAnnotationOrder(*order);
    return true;
}
} // namespace

// The order of the steps matters. The tool context comes first because the activation takes a
// reference to it, and the measurement controller then gets a pointer to the activation. The
// signals are connected and the tool row built before the first tool is activated. m_chrome,
// m_inserts and m_measurement are used directly, so they must exist before this runs.
void EditorViewController::wireTools()
{
    buildToolContext();
    // toolServices() runs once, here; the factory keeps its own copy of the result and uses it for
    // each tool it makes later.
    m_activation = std::make_unique<EditorToolActivation>(
        *m_toolContext,
        [services = toolServices()](const EditorTool& tool, ToolContext& context) {
            return EditorToolFactory::make(tool, context, services);
        },
        EditorToolActivation::Editor{m_chrome, m_inserts.get(), &m_commands});
    m_measurement->setActivation(m_activation.get());
    wireActivation();
    QPointer<EditorViewController> self(this);
    m_interaction->onLayerShortcut = [self](bool toFront) { return self && moveSelectionToLayer(self->store(), toFront); };
    wireToolRow();
    // Comes last, so that what this first activation signals already reaches the chrome, the
    // inspector and the page interaction through wireActivation().
    m_activation->activate(EditorTool(EditorTool::Kind::select));
}

// Fills the context that the tools share: first the session's image, audio and attachment
// services, then the callbacks that lead back to the editor. Callbacks set here go through a
// QPointer, so one that runs after the editor is gone does nothing.
void EditorViewController::buildToolContext()
{
    m_toolContext = std::make_unique<ToolContext>(m_session.store, m_geometry, m_canvas, m_toolState);
    m_toolContext->imageService = m_session.imageService;
    m_toolContext->audioService = m_session.audioService;
    m_toolContext->attachmentService = m_session.attachmentService;
    // The targets are handed over as the pointers they are at this moment, so the free text,
    // dialog and insert controllers have to be made before this runs, and replacing one later
    // would not reach the handlers.
    EditorCallbackHandlers::install(*m_toolContext, EditorCallbackHandlers::Targets{m_freeText.get(), m_dialogs.get(),
                                                                                 m_inserts.get(), m_banners});
    QPointer<EditorViewController> self(this);
    m_toolContext->showLockedHint = [self] {
        if (self)
            self->showToast(Strings::selectionLockedHint());
    };
    // With no box, the point and page alone say where the text goes, and no caret position is
    // passed.
    m_toolContext->requestTextEditor = [self](const std::optional<FreeTextAnnotation>& box, QPointF point, int page) {
        // An existing box opened by a click gets the caret where the click landed.
        if (self)
            self->freeText().beginFreeTextEdit(box, point, page, box ? std::optional<QPointF>(point) : std::nullopt);
    };
    // There is no click to start from, so the box's own top left corner stands in for the point,
    // and the missing caret position leaves the caret to the text editor.
    m_toolContext->editTextAtEnd = [self](const FreeTextAnnotation& box) {
        if (self)
            self->freeText().beginFreeTextEdit(box, box.bounds.topLeft(), int(box.pageIndex), std::nullopt);
    };
}

// Builds the functions through which tools reach the document and the page edits. Each lambda
// checks the editor first and falls back to an empty value, such as a default PdfPage, or does
// nothing. measureDelegate is the exception: a plain pointer, without such a check.
ToolServices EditorViewController::toolServices()
{
    QPointer<EditorViewController> self(this);
    ToolServices services;
    // The document is looked up at each call rather than captured, so tools see the new one after
    // the session's document is replaced.
    services.pageAt = [self](int index) { return self ? self->m_session.pdfDocument.page(index) : PdfPage(); };
    services.measureDelegate = m_measurement;
    services.eraseText = [self](int page, const QRectF& rect) {
        if (self)
            self->m_pageEdits->eraseText(page, rect);
    };
    // Each call makes a new controller with a delegate of its own, which is moved into it. The
    // document, its bytes and the password are functions, not values, so the controller gets their
    // current state whenever it asks.
    services.makeTextEdit = [self](ToolContext& context) -> std::unique_ptr<ToolController> {
        TextEditToolControllerDelegate delegate;
        delegate.hostView = [self]() -> QWidget* { return self.data(); };
        delegate.document = [self] { return self ? self->m_session.pdfDocument : PdfDocument(); };
        delegate.documentBytes = [self] { return self ? self->m_pageEdits->documentBytes() : QByteArray(); };
        delegate.password = [self] { return self ? self->m_session.currentUserPassword : std::nullopt; };
        delegate.commitTextEdits = [self](const PageTextBlock& block, const TextEditCommitResult& result) {
            if (self)
                self->m_pageEdits->commitTextEdits(block, result);
        };
        delegate.commitImageEdit = [self](const PageImageEditAction& action,
                                          const PDFImageEditEngine::LocatedImage& image, int page) {
            if (self)
                self->m_pageEdits->commitImageEdit(action, image, page);
        };
        return std::make_unique<TextEditToolController>(context, std::move(delegate));
    };
    return services;
}

// Turns the activation's signals into work on the rest of the editor. An open free text edit is
// finished both before an undo or redo and before a tool change, so neither starts with the text
// editor still open.
void EditorViewController::wireActivation()
{
    EditorToolActivation* activation = m_activation.get();
    connect(activation, &EditorToolActivation::aboutToUndoOrRedo, this, [this] { m_freeText->finishFreeTextEditor(); });
    // An undo marks the document edited just as a redo does, since both change the store.
    connect(activation, &EditorToolActivation::storeUndoneOrRedone, this, [this] {
        m_canvas->update();
        markEdited();
        refreshUndoRedoButtons();
    });
    // Paste style mode outlasts only a change to the select tool; activating a tool of another
    // kind ends it.
    connect(activation, &EditorToolActivation::aboutToActivate, this, [this](const EditorTool& next) {
        m_freeText->finishFreeTextEditor();
        if (next.kind != EditorTool::Kind::select && m_banners->isPasteStyleMode())
            m_banners->exitPasteStyle();
    });
    connect(activation, &EditorToolActivation::measureScaleWanted, this, [this] {
        // The sheet starts from the document's scale and the measure annotations as they are when
        // it is asked for.
        auto* sheet = new MeasureScaleSheetController(
            MeasureScaleSheetController::DocumentMode{store().documentMeasureScale(),
                                                      m_measurement->measureAnnotations()},
            m_measurement);
        m_measurement->presentMeasureScaleSheet(sheet);
    });
    connect(activation, &EditorToolActivation::chartEditorWanted, this,
            [this] { m_inserts->openChartEditor(std::nullopt); });
    connect(activation, &EditorToolActivation::measureFamilyLeft, this,
            [this] { m_measurement->setCalibratingMeasure(false); });
    connect(activation, &EditorToolActivation::controllerInstalled, m_interaction, &InteractionView::setController);
    connect(activation, &EditorToolActivation::eraseTextHintWanted, this,
            [this] { showToast(Strings::eraseTextHint()); });
    connect(activation, &EditorToolActivation::dateInsertWanted, m_inserts.get(), &EditorInsertsController::insertDate);
    // Brings the surroundings in line with the new tool. The HUD is refreshed after calibration is
    // switched off, so it does not show a state that has just ended. Focus goes to the pages last,
    // so keys work there straight after a click in the tool row.
    connect(activation, &EditorToolActivation::activated, this, [this](const EditorTool& tool) {
        m_chrome->syncTabForTool(tool);
        m_chrome->refreshTileStates(tool);
        inspector()->reload();
        // Choosing a tool ends a calibration; starting one activates first.
        m_measurement->setCalibratingMeasure(false);
        m_measurement->refreshMeasureHUD();
        m_interaction->setFocus();
    });
}

void EditorViewController::wireToolRow()
{
    connect(m_chrome, &EditorChrome::toolChosen, this,
            [this](const EditorTool& tool) { m_activation->selectTool(tool); });
    connect(m_chrome, &EditorChrome::tabChosen, this, [this](EditorTab tab) { m_activation->chooseTab(tab); });
    connect(m_chrome, &EditorChrome::pageManagerWanted, this, [this] { pages().openPageManager(); });
    QPointer<EditorViewController> self(this);
    // Set before rebuildToolRow() below, so the row can already ask for the chip when it is built.
    // The result is null once the editor is gone, so the chrome has to allow for that.
    m_chrome->makeScaleChip = [self](const std::function<void()>& run) -> ToolTileButton* {
        return self ? self->m_measurement->makeMeasureScaleChip(run) : nullptr;
    };
    m_chrome->rebuildToolRow();
}

// Null before wireTools() has made the activation, and also when the text edit slot holds no
// controller or one of another type, so callers must check the result.
TextEditToolController* EditorViewController::textEditController() const
{
    return m_activation ? dynamic_cast<TextEditToolController*>(m_activation->controller(ToolSlot::textEdit)) : nullptr;
}

} // namespace davu
