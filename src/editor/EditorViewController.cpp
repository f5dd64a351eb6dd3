/*
 * Lays out a window with the chrome above the side panels and page view, puts an annotation canvas
 * and an interaction view over the pages, and then carries signals between the controllers that
 * share m_session and m_toolState. An annotation change comes from the store, repaints the canvas,
 * refreshes the inspector and may end in markEdited, which lights the save button and announces
 * the first unsaved edit. Pointer, wheel and resize events come in through the interaction view,
 * the viewport's event filter and resizeEvent. The build steps run in a fixed order, because later
 * ones connect to or dereference objects made by earlier ones.
 */
#include "editor/EditorViewController.h"

#include "editor/panels/PasteStyleBannerView.h"

#include "editor/EditorAnnotationDialogs.h"
#include "editor/EditorBanners.h"
#include "editor/EditorCallbackHandlers.h"
#include "editor/EditorChrome.h"
#include "editor/EditorChromeCommands.h"
#include "editor/EditorContextMenus.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorEditCommands.h"
#include "editor/EditorFreeTextController.h"
#include "editor/EditorInsertsController.h"
#include "editor/EditorPageEditController.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorReadingCommands.h"
#include "editor/EditorSecurityController.h"
#include "editor/EditorSelectionImage.h"
#include "editor/EditorShareExportController.h"
#include "editor/EditorZoomControls.h"
#include "pages/EditorNavigatorViewController.h"
#include "editor/SVProgressLite.h"
#include "editor/EditorMeasurement.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorToolbar.h"
#include "editor/EditorToolActivation.h"
#include "design/ChromeIconButton.h"
#include "design/ChromeSaveButton.h"
#include "design/DSPalette.h"
#include "design/DocumentStatusView.h"
#include "inspector/SwatchInspectorView.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/ui/PageView.h"
#include "strings/Strings.h"
#include "tools/state/EditorToolState.h"
#include "tools/controllers/InteractionView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include "tools/geometry/PageViewGeometry.h"
#include "tools/controllers/ToolContext.h"
#include "tools/canvas/AnnotationCanvasView.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace davu {

// The order of the steps matters where a step hands a pointer to connect or dereferences it:
// buildPageEdits connects to the loader, wireStore to the measurement object and the inspector,
// and buildNavigator calls into m_pages, which wirePages creates. Lambdas that capture this read
// the members when the signal arrives, so they may name a controller built further down, as the
// loader's do with m_pageEdits.
EditorViewController::EditorViewController(QWidget* parent)
    : QWidget(parent)
    , m_toolState(std::make_shared<EditorToolState>())
{
    // The widget is still hidden here, so Qt holds the resize event back until it is shown. That
    // matters because resizeEvent uses m_display, m_measurement and m_chromeCommands, which are
    // still null at this point.
    resize(1200, 820);
    buildViews();
    buildPageLayers();
    buildDialogs();
    buildLoader();
    buildBanners();
    buildInsertsAndEdits();
    buildShareExport();
    buildPageEdits();
    buildMeasurement();
    wireStore();
    wirePages();
    wireTools();
    wireSave();
    wireReading();
    buildNavigator();
    buildCommands();
    buildSecurity();
}

// Makes the widgets the other steps build on. The display controller needs the page view, the zoom
// controls need both, and the chrome takes the zoom controls, so they are created in that order.
void EditorViewController::buildViews()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pageView = new PageView;
    m_pageView->setAutoScales(true);
    m_pageView->setBackgroundColor(DSPalette::canvas().current());
    m_pageView->setPageNotices({Strings::readerPageUnreadable(), Strings::readerPageStopped()});
    m_display = new EditorDisplayController(m_pageView, this);
    m_zoomControls = new EditorZoomControls(m_display, m_pageView, this);
    connect(m_display, &EditorDisplayController::zoomControlsNeedRefresh, m_zoomControls,
            &EditorZoomControls::refresh);
    m_chrome = new EditorChrome(m_zoomControls, this);
    m_panels = new EditorSidePanels(m_pageView, this);
    // The count is taken from the document the signal carries. The panels are the context object,
    // so the connection ends with them and the captured pointer is not used after they are gone.
    connect(this, &EditorViewController::documentReplaced, m_panels,
            [panels = m_panels](const PdfDocument& document) { panels->showPageCount(document.pageCount()); });
    layout->addWidget(m_chrome);
    // The stretch of 1 gives the panels the height left over, while the chrome above keeps its
    // own.
    layout->addWidget(m_panels, 1);
}

// The unique_ptr members, m_activation among them, are destroyed right after this body, but child
// widgets live on until the QWidget base destructor runs. Clearing the controller here covers the
// time in between.
EditorViewController::~EditorViewController()
{
    // The interaction view must not reach controllers that go with the activation.
    if (m_interaction)
        m_interaction->setController(nullptr);
}

void EditorViewController::wirePages()
{
    m_pages = std::make_unique<EditorPagesController>(m_session, m_pageView, m_panels, this);
    connect(m_pages.get(), &EditorPagesController::outlineEdited, this, [this] {
        // Outline changes reported while the document is still loading are part of reading the
        // file, so they do not mark it as edited.
        if (m_loader->initialLoadDone())
            markEdited();
    });
    connect(m_pages.get(), &EditorPagesController::toolWanted, this,
            [this](const EditorTool& tool) { m_activation->activate(tool); });
    connect(m_pages.get(), &EditorPagesController::edited, this, &EditorViewController::markEdited);
    // This runs ahead of the replacement, so bytes kept from editing the outgoing document are not
    // taken for those of the next one.
    connect(m_pages.get(), &EditorPagesController::documentAboutToBeReplaced, this,
            [this] { m_pageEdits->forgetEditedBytes(); });
    // The geometry object stays the same for the life of the window. The canvas is attached to it
    // again because the pages behind it have changed.
    connect(m_pages.get(), &EditorPagesController::pagesShowNewDocument, this,
            [this] { m_canvas->attach(m_geometry); });
    connect(m_pages.get(), &EditorPagesController::documentReplaced, this, &EditorViewController::documentReplaced);
    connect(m_pages.get(), &EditorPagesController::pageManagerOpening, this, [this] {
        if (m_loader)
            m_loader->settleTakeIn();
    });
    connect(m_pages.get(), &EditorPagesController::pageManagerApplied, this, [this] {
        m_canvas->update();
        refreshUndoRedoButtons();
    });
}

// Called at the end of buildCommands, when the activation, the pages and the share controller
// exist. The last of these is dereferenced here to receive its anchor button.
void EditorViewController::wireChromeCommands()
{
    m_chromeCommands = new EditorChromeCommands(*m_chrome, *m_panels, *m_zoomControls, this);
    m_chromeCommands->connectTo(m_commands, m_toolState);
    m_chromeCommands->registerCommands(m_commands, m_session);
    connect(m_chromeCommands, &EditorChromeCommands::undoWanted, this, [this] { m_activation->undo(); });
    connect(m_chromeCommands, &EditorChromeCommands::redoWanted, this, [this] { m_activation->redo(); });
    connect(m_chromeCommands, &EditorChromeCommands::tabChosen, this,
            [this](EditorTab tab) { m_activation->chooseTab(tab); });
    connect(m_chromeCommands, &EditorChromeCommands::toolChosen, this,
            [this](const EditorTool& tool) { m_activation->selectTool(tool); });
    connect(m_chromeCommands, &EditorChromeCommands::pageManagerWanted, this, [this] { m_pages->openPageManager(); });
    // The signals above are connected first, so anything sent from inside wire() already has its
    // receiver.
    m_chromeCommands->wire();
    // The share menu opens under the title bar's share button.
    m_shareExport->shareAnchorButton = m_chrome->toolbar()->shareAnchorButton();
}

// Both menu calls are answered from m_commands, the table filled by buildCommands,
// wireChromeCommands and buildSecurity. A new menu command therefore needs a registration there
// and no case here.
bool EditorViewController::validateMenuCommand(MenuCommand& command)
{
    return m_commands.validateMenuCommand(command);
}

bool EditorViewController::performMenuCommand(const MenuCommand& command)
{
    return m_commands.performMenuCommand(command);
}

SwatchInspectorView* EditorViewController::inspector() const { return m_panels->inspector(); }

// Canvas and interaction view get the same geometry and the same store, so what is drawn and what
// is hit by the pointer agree on where an annotation lies. buildDialogs passes these objects on
// and has to run after this.
void EditorViewController::buildPageLayers()
{
    // The canvas and the interaction view live in the page view's viewport,
    // so they scroll-clip with the pages and take the pointer over them.
    m_geometry = std::make_shared<PageViewGeometry>(m_pageView);
    QWidget* viewport = m_pageView->viewport();
    m_canvas = new AnnotationCanvasView(viewport);
    m_canvas->setStore(m_session.store);
    m_canvas->setToolState(m_toolState);
    m_canvas->setImageService(m_session.imageService);
    m_canvas->setBlendModes(m_session.blendModes);
    m_canvas->setShowing(m_session.showing);
    m_canvas->attach(m_geometry);
    // Created after the canvas on the same parent, so Qt stacks it above the canvas and it meets
    // pointer events first.
    m_interaction = new InteractionView(viewport);
    m_interaction->setPdfView(m_geometry);
    m_interaction->setCanvas(m_canvas);
    m_interaction->setStore(m_session.store);
    // These callbacks are plain function objects without a connection that Qt could end, so each
    // checks a QPointer, which turns null when the editor is destroyed.
    QPointer<EditorViewController> self(this);
    m_interaction->onCommandScroll = [self](QWheelEvent* wheel) {
        if (!self)
            return;
        const bool precise = !wheel->pixelDelta().isNull();
        // A touchpad that reports pixels passes them on unchanged, so a pixel delta of (0, 30)
        // gives 30 with precise set. A wheel reports 120 per notch, so 240 gives 2.0 and a half
        // step of 60 gives 0.5. The precise flag tells the zoom code which of the two units it has
        // received.
        const double delta = precise ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 120.0;
        self->m_display->zoomByCommandScroll(delta, precise, wheel->inverted(), wheel->position());
    };
    m_interaction->onMagnify = [self](QNativeGestureEvent* gesture) {
        if (self)
            self->m_display->magnify(gesture->value(), gesture->position());
    };
    viewport->installEventFilter(this);
    m_canvas->setGeometry(viewport->rect());
    // The position arrives in the interaction view's coordinates and is mapped to the screen,
    // while the page view's event below already carries a global one. The menu is handed over as a
    // unique_ptr, so the caller owns it. m_contextMenus is made later, in buildCommands, and is
    // read when the menu is asked for.
    m_interaction->contextMenuProvider = [self](const QPoint& pos, Qt::KeyboardModifiers) -> std::unique_ptr<QMenu> {
        return self ? self->m_contextMenus->contextMenuAt(self->m_interaction->mapToGlobal(pos)) : nullptr;
    };
    // Without a tool the interaction view lets clicks through to the pages.
    m_pageView->setContextMenuProvider([self](QContextMenuEvent* event) -> std::unique_ptr<QMenu> {
        return self ? self->m_contextMenus->contextMenuAt(event->globalPos()) : nullptr;
    });
    // This is just the starting size; eventFilter keeps both layers equal to the viewport from
    // then on.
    m_interaction->setGeometry(viewport->rect());
    m_canvas->show();
    m_interaction->show();
    connect(m_display, &EditorDisplayController::canvasNeedsDisplay, m_canvas, qOverload<>(&QWidget::update));
}

// The connections belong to the store object held at this moment. If m_session were given another
// store, the canvas, the inspector and the undo buttons would go on listening to the old one.
void EditorViewController::wireStore()
{
    const AnnotationStore* store = m_session.store.get();
    SwatchInspectorView* panel = inspector();
    AnnotationCanvasView* canvas = m_canvas;
    const auto redraw = [canvas] { canvas->update(); };
    // Each receiver hears the store for as long as it lives.
    connect(store, &AnnotationStore::changed, canvas, redraw);
    connect(store, &AnnotationStore::changed, this, [this] {
        // Two kinds of change do not count as edits: annotations arriving during the initial load,
        // and a change of selection alone. The undo buttons are refreshed in either case, since
        // the call below stands outside the condition.
        if (m_loader->initialLoadDone() && !m_session.store->isSelectionOnlyChange())
            markEdited();
        refreshUndoRedoButtons();
    });
    connect(store, &AnnotationStore::changed, panel, &SwatchInspectorView::refreshSelectionCards);
    connect(store, &AnnotationStore::selectionChanged, canvas, redraw);
    connect(store, &AnnotationStore::selectionChanged, panel, &SwatchInspectorView::reload);
    connect(store, &AnnotationStore::measureScaleChanged, m_measurement, &EditorMeasurement::refreshMeasureScaleChip);
    connect(store, &AnnotationStore::measureScaleChanged, panel, &SwatchInspectorView::reload);
    connect(store, &AnnotationStore::measureScaleChanged, canvas, redraw);
    connect(store, &AnnotationStore::measureScaleChanged, m_measurement, &EditorMeasurement::refreshMeasureHUD);
    panel->setStore(m_session.store);
    panel->setToolState(m_toolState);
    connect(panel, &SwatchInspectorView::changed, canvas, redraw);
    connect(panel, &SwatchInspectorView::measureScaleWanted, m_measurement, &EditorMeasurement::showMeasureScaleSheet);
    connect(panel, &SwatchInspectorView::chartEditWanted, this,
            [this](const ChartAnnotation& chart) { m_inserts->openChartEditor(chart); });
}

// An empty path clears the title as well. Otherwise the title shows the last path component, so
// "/docs/plan.pdf" appears as "plan.pdf".
void EditorViewController::setPdfFileURL(const QString& path)
{
    m_session.pdfFileURL = path;
    m_chrome->setDocumentName(path.isEmpty() ? QString() : QFileInfo(path).fileName());
}

// Scale, origin and page are read before setDocument, because the view may lose them there. The
// scale is restored before the scroll position, which is measured at that scale, and goToPage
// comes before scrollToOrigin so that the exact origin has the last word. The page step is skipped
// when the view had no current page.
void EditorViewController::installFlattenedDocument(const PdfDocument& document)
{
    // Same pages, same sizes: the view stays where the user was reading.
    const double scale = m_pageView->scaleFactor();
    const QPointF origin = m_pageView->scrollOrigin();
    const std::optional<int> page = m_pageView->currentPage();
    m_pageView->setDocument(document);
    m_pageView->setScaleFactor(scale);
    if (page)
        m_pageView->navigator().goToPage(*page);
    m_pageView->scrollToOrigin(origin);
    emit documentReplaced(document);
    m_canvas->attach(m_geometry);
    m_canvas->update();
}

// The share controller and the title bar are told of each edit, but editedChanged is sent just on
// the step from saved to edited. Three edits in a row give three documentEdited calls and one
// signal.
void EditorViewController::markEdited()
{
    m_shareExport->documentEdited();
    m_chrome->docStatusView()->setEdited(true);
    m_chrome->docStatusView()->refresh();
    m_chrome->saveButton()->setHot(true);
    m_chrome->saveButton()->refreshLook();
    if (m_session.hasEdits)
        return;
    m_session.hasEdits = true;
    emit editedChanged(true);
}

// The counterpart of markEdited: the look is reset on each call, and the signal goes out if there
// were edits to clear. Saving an unchanged document therefore emits nothing.
void EditorViewController::markSaved()
{
    m_chrome->docStatusView()->setEdited(false);
    m_chrome->docStatusView()->refresh();
    m_chrome->saveButton()->setHot(false);
    m_chrome->saveButton()->refreshLook();
    if (!m_session.hasEdits)
        return;
    m_session.hasEdits = false;
    emit editedChanged(false);
}

void EditorViewController::refreshUndoRedoButtons()
{
    const UndoManager& manager = m_session.store->undoManager();
    const std::pair<ChromeIconButton*, bool> buttons[] = {{m_chrome->undoButton(), manager.canUndo()},
                                                          {m_chrome->redoButton(), manager.canRedo()}};
    for (const auto& [button, enabled] : buttons) {
        // The store's changed signal calls this for selection changes too, so a button already in
        // the right state is left alone and not restyled.
        if (!button || button->isEnabled() == enabled)
            continue;
        button->setEnabled(enabled);
        button->refreshLook();
    }
}

void EditorViewController::showToast(const QString& message)
{
    // Each panel goes 1.6 s after its own start; a newer one does not end it.
    m_lastToastText = message;
    SVProgressLite panel = SVProgressLite::show(this, message);
    // The lambda keeps its own copy of the panel handle, so each timer dismisses the panel it was
    // started for: toasts shown at 0 s and 1.0 s go at 1.6 s and 2.6 s. With this as context, the
    // timer does nothing once the editor is gone.
    QTimer::singleShot(1600, this, [panel]() mutable { panel.dismiss(); });
}

bool EditorViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pageView->viewport()) {
        // On Show too: a viewport resized while its view was hidden may
        // show at a size no resize event reported, and the canvas would
        // then leave the pages' far edge undrawn.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            const QRect area(QPoint(0, 0), m_pageView->viewport()->size());
            m_canvas->setGeometry(area);
            m_interaction->setGeometry(area);
            // The banners lie over the viewport as well, so they are placed again after the layers
            // have their new size.
            m_banners->placeBanners();
        } else if (event->type() == QEvent::Wheel) {
            // Wheel events over the interaction view arrive through onCommandScroll; this branch
            // takes those that reach the viewport itself and computes the same delta. Returning
            // true consumes the event, otherwise the pages would scroll while zooming. A wheel
            // turn without Control goes on to the viewport.
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                const bool precise = !wheel->pixelDelta().isNull();
                const double delta = precise ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 120.0;
                m_display->zoomByCommandScroll(delta, precise, wheel->inverted(), wheel->position());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The zoom is settled first and then held to its limits, so the zoom controls refreshed afterwards
// show the final value. The measurement display and the chrome are fitted to the new window size
// last.
void EditorViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_display->keepZoomOnResize();
    m_display->applyZoomLimits();
    m_zoomControls->refresh();
    m_measurement->placeHUD();
    m_chromeCommands->fitChromeToWidth();
}

} // namespace davu
