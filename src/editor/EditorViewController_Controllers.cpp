// The window's controllers, built in the order they need each other, each
// tied to the window by the signals it sends.
#include "editor/EditorViewController.h"

#include "editor/EditorAnnotationDialogs.h"
#include "editor/EditorBanners.h"
#include "editor/EditorCallbackHandlers.h"
#include "editor/EditorContextMenus.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorEditCommands.h"
#include "editor/EditorFreeTextController.h"
#include "editor/EditorInsertsController.h"
#include "editor/EditorMeasurement.h"
#include "editor/EditorChrome.h"
#include "editor/EditorDisplayController.h"
#include "editor/EditorReadingCommands.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorZoomControls.h"
#include "editor/EditorPageEditController.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorSecurityController.h"
#include "editor/EditorSelectionImage.h"
#include "editor/EditorShareExportController.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorToolActivation.h"
#include "inspector/SwatchInspectorView.h"
#include "pages/EditorNavigatorViewController.h"
#include "platform/ui/PageView.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/controllers/ToolContext.h"
#include "tools/geometry/PageViewGeometry.h"
#include "tools/controllers/InteractionView.h"

#include <QMetaMethod>
#include <QPointer>

namespace davu {

// The free-text controller takes a reference to the dialogs, so they are made first. It also
// receives the geometry, the canvas, the interaction view and the inspector, which ties this step
// to buildViews and buildPageLayers having run.
void EditorViewController::buildDialogs()
{
    m_dialogs = std::make_unique<EditorAnnotationDialogs>(m_session, m_toolState, this);
    connect(m_dialogs.get(), &EditorAnnotationDialogs::sheetShown, this, &EditorViewController::sheetShown);
    connect(m_dialogs.get(), &EditorAnnotationDialogs::toastRequested, this, &EditorViewController::showToast);
    // The session's document is looked up when a link is followed, so links act on the document
    // held then and not on the one present at build time.
    m_dialogs->followLink = [this](const LinkAnnotation& link) {
        return EditorCallbackHandlers::followLink(m_session.pdfDocument, *m_pageView, link);
    };
    m_freeText = std::make_unique<EditorFreeTextController>(
        m_session, m_toolState, m_geometry, *m_dialogs,
        EditorFreeTextController::Views{this, m_canvas, m_interaction, m_panels->inspector()});
    connect(m_freeText.get(), &EditorFreeTextController::toastRequested, this, &EditorViewController::showToast);
}

// The loader reports in two stages: documentAdopted, when the pages can be shown, and
// documentLoaded, after which the canvas is painted again and the signed-document banner is
// checked. Several handlers use controllers that are built later, so loading must not start before
// the constructor has finished.
void EditorViewController::buildLoader()
{
    m_loader = new EditorDocumentLoader(m_session, *m_pageView, this);
    // The views follow the adopted document before its annotations come.
    connect(m_loader, &EditorDocumentLoader::documentAdopted, this, [this] {
        m_pageEdits->rememberLoadedFile();
        m_display->restoreDisplayDefaults();
        // The canvas is attached again after the display defaults are restored, so it follows the
        // new pages as they are now laid out.
        m_canvas->attach(m_geometry);
        m_canvas->update();
        m_zoomControls->refresh();
    });
    connect(m_loader, &EditorDocumentLoader::documentLoaded, this, [this] {
        m_canvas->update();
        m_banners->refreshSignedDocumentBanner();
    });
    // This and the next two connections pass on what the loader asks for: the page manager, a tool
    // or the signature sheet. Their targets are looked up on arrival, as m_pages and m_activation
    // do not exist yet.
    connect(m_loader, &EditorDocumentLoader::pageManagerWanted, this, [this] { m_pages->openPageManager(); });
    connect(m_loader, &EditorDocumentLoader::toolWanted, this,
            [this](const EditorTool& tool) { m_activation->selectTool(tool); });
    connect(m_loader, &EditorDocumentLoader::signatureSheetWanted, this,
            [this] { m_inserts->presentSignatureSheet(); });
    // An empty path leaves nothing to save over and clears the name in the title bar too.
    connect(m_loader, &EditorDocumentLoader::fileUnreadable, this, [this] { setPdfFileURL(QString()); });
    connect(m_loader, &EditorDocumentLoader::undoStateChanged, this, &EditorViewController::refreshUndoRedoButtons);
    // Passing the signal on as the window's own lets the page count and the navigator listen in
    // one place, whether the loader, the pages controller or installFlattenedDocument brought the
    // new document.
    connect(m_loader, &EditorDocumentLoader::documentReplaced, this, &EditorViewController::documentReplaced);
    connect(m_loader, &EditorDocumentLoader::pagesChangedInPlace, this, &EditorViewController::pagesChangedInPlace);
}

void EditorViewController::buildBanners()
{
    m_banners = new EditorBanners(m_session, m_toolState, m_pageView->viewport());
    // The viewport is passed in as the place for the banners, while the window becomes the parent,
    // so the object is deleted with the window.
    m_banners->setParent(this);
    connect(m_banners, &EditorBanners::toastRequested, this, &EditorViewController::showToast);
    // Focus goes to the interaction view, so key presses reach the layer over the pages again once
    // a banner gives it up.
    connect(m_banners, &EditorBanners::pagesFocusWanted, this, [this] {
        if (window())
            m_interaction->setFocus(Qt::OtherFocusReason);
    });
}

// Runs after buildBanners, because the paste-style connection below names m_banners as its
// receiver, and a receiver has to exist when connect is called. The tool requests go through
// lambdas instead, since the activation is made later.
void EditorViewController::buildInsertsAndEdits()
{
    m_inserts = std::make_unique<EditorInsertsController>(m_session, m_toolState, this, *m_pageView);
    connect(m_inserts.get(), &EditorInsertsController::toolWanted, this,
            [this](const EditorTool& tool) { m_activation->activate(tool); });
    connect(m_inserts.get(), &EditorInsertsController::toastRequested, this, &EditorViewController::showToast);
    m_edits = std::make_unique<EditorEditCommands>(m_session, m_toolState, *m_pageView);
    connect(m_edits.get(), &EditorEditCommands::toolWanted, this,
            [this](const EditorTool& tool) { m_activation->activate(tool); });
    connect(m_edits.get(), &EditorEditCommands::toastRequested, this, &EditorViewController::showToast);
    connect(m_edits.get(), &EditorEditCommands::pasteStyleModeWanted, m_banners, &EditorBanners::beginPasteStyleMode);
    m_selectionImage = std::make_unique<EditorSelectionImage>(m_session, this);
    connect(m_selectionImage.get(), &EditorSelectionImage::toastRequested, this, &EditorViewController::showToast);
    // The selection is asked from the edit commands each time, so the picture export and the edit
    // commands work on the same set of annotations.
    m_selectionImage->selectedAnnotations = [this] { return m_edits->selectedAnnotations(); };
}

void EditorViewController::buildShareExport()
{
    m_shareExport = new EditorShareExportController(m_session, this);
    m_shareExport->setParent(this);
    // Both calls run inside the emit, as sender and receiver live in the same thread, so the share
    // controller can go on with finished work. The load is completed first, and the text box still
    // open for typing is closed after it.
    connect(m_shareExport, &EditorShareExportController::pendingWorkFinishRequested, this, [this] {
        m_loader->completeLoad();
        m_freeText->finishFreeTextEditor();
    });
    // Without a launcher listening, the desktop's default program opens it.
    connect(m_shareExport, &EditorShareExportController::openRequested, this, [this](const QString& path) {
        // The check is made for each request, so a listener that connects later is respected. A
        // single connection to the signal is enough to keep the default program from being used.
        if (isSignalConnected(QMetaMethod::fromSignal(&EditorViewController::openPDFRequested)))
            emit openPDFRequested(path);
        else
            EditorShareExportController::openWithDefaultOpener(path);
    });
}

// Needs the loader, which is connected directly as a receiver. A replaced document goes through
// installFlattenedDocument, so an in-page edit keeps the zoom and the scroll position.
void EditorViewController::buildPageEdits()
{
    m_pageEdits = new EditorPageEditController(m_session, this);
    m_pageEdits->setParent(this);
    connect(m_pageEdits, &EditorPageEditController::pendingLoadFinishRequested, m_loader,
            &EditorDocumentLoader::completeLoad);
    connect(m_pageEdits, &EditorPageEditController::documentReplaced, this,
            &EditorViewController::installFlattenedDocument);
    connect(m_pageEdits, &EditorPageEditController::edited, this, &EditorViewController::markEdited);
    connect(m_pageEdits, &EditorPageEditController::toastRequested, this, &EditorViewController::showToast);
    // The text-edit controller is null until it has been made, so a function is handed over and
    // asked each time; a pointer stored here would stay null.
    m_pageEdits->textEditController = [this] { return textEditController(); };
}

// Has to come before wireStore, which connects the store's scale changes to m_measurement.
void EditorViewController::buildMeasurement()
{
    m_measurement = new EditorMeasurement(m_session, this);
    // The inspector is loaded again so that values it shows follow the newly applied scale.
    connect(m_measurement, &EditorMeasurement::scaleApplied, this, [this] {
        if (SwatchInspectorView* panel = inspector())
            panel->reload();
    });
    m_measurement->installMeasureHUD(m_pageView);
}

void EditorViewController::buildNavigator()
{
    // The navigator is created by this call, so the connections below, which use
    // m_pages->navigator() as receiver, have to follow it.
    m_pages->buildNavigator();
    // The navigator works on its own copy of the document: it reads it again
    // when the pages show another one or their annotations left them.
    connect(this, &EditorViewController::documentReplaced, m_pages->navigator(),
            &EditorNavigatorViewController::reloadDocument);
    // Pages changed in place need just new thumbnails, so this path schedules a redraw and spares
    // the navigator a full reload.
    connect(this, &EditorViewController::pagesChangedInPlace, m_pages->navigator(),
            &EditorNavigatorViewController::scheduleThumbnailRefresh);
}

// Dereferences the save, activation, reading and tool-context objects, so the wiring steps that
// provide them must be done by now. The context menus are made after the registrations and share
// the same command table.
void EditorViewController::buildCommands()
{
    // Each controller answers its own commands of the table (the chrome's
    // and the password's where they are built).
    m_save->registerCommands(m_commands, this);
    m_shareExport->registerCommands(m_commands);
    m_activation->registerCommands(m_commands, m_session, *this);
    m_edits->registerCommands(m_commands);
    m_reading->registerCommands(m_commands);
    m_selectionImage->registerCommands(m_commands);
    m_pages->registerCommands(m_commands, *m_reading);
    m_zoomControls->registerCommands(m_commands, m_session);
    // Text still being typed in an open box is not yet an annotation in the store. Finishing the
    // editor when the table asks for it lets a command that reads the store find that text.
    connect(&m_commands, &EditorCommands::openTextBoxToStore, this, [this] { m_freeText->finishFreeTextEditor(); });
    m_contextMenus = new EditorContextMenus(
        EditorContextMenus::Pieces{m_session, *m_pageView, *m_toolContext, *m_activation, m_commands, *m_edits,
                                   *m_reading},
        this);
    wireContextMenus();
    wireChromeCommands();
}

// Each menu signal goes to the controller that also serves the same action elsewhere: charts, for
// example, open through m_inserts here just as they do from the inspector. Controllers named
// directly as receivers must already exist, and their connections end when they are destroyed.
void EditorViewController::wireContextMenus()
{
    EditorContextMenus* menus = m_contextMenus;
    using Menus = EditorContextMenus;
    connect(menus, &Menus::toastRequested, this, &EditorViewController::showToast);
    connect(menus, &Menus::textEditWanted, m_freeText.get(), &EditorFreeTextController::requestTextEditor);
    connect(menus, &Menus::noteEditWanted, m_dialogs.get(), &EditorAnnotationDialogs::requestNoteEditor);
    connect(menus, &Menus::linkEditWanted, this, [this](const LinkAnnotation& link, int page, QRectF rect) {
        m_dialogs->requestLinkEditor(link, page, rect);
    });
    connect(menus, &Menus::chartEditWanted, this,
            [this](const ChartAnnotation& chart) { m_inserts->openChartEditor(chart); });
    connect(menus, &Menus::attachmentOpenWanted, this,
            [this](const FileAttachAnnotation& attachment) { m_inserts->openFileMarker(attachment); });
    connect(menus, &Menus::imageInsertWanted, this,
            [this](QPointF point, int page) { m_inserts->insertImage(point, page, false); });
    connect(menus, &Menus::imageReplaceWanted, m_selectionImage.get(), &EditorSelectionImage::replaceImage);
    connect(menus, &Menus::measureScaleWanted, m_measurement, [this] { m_measurement->showMeasureScaleSheet(true); });
}

// The last step of the constructor. The security controller registers its own commands here
// because it does not exist yet when buildCommands runs.
void EditorViewController::buildSecurity()
{
    m_security = std::make_unique<EditorSecurityController>(m_session, this);
    m_security->registerCommands(m_commands);
    connect(m_security.get(), &EditorSecurityController::sheetShown, this, &EditorViewController::sheetShown);
    connect(m_security.get(), &EditorSecurityController::edited, this, &EditorViewController::markEdited);
    // Messages are shown through the shared dialogs object, whose sheets are announced through the
    // window's sheetShown signal.
    connect(m_security.get(), &EditorSecurityController::messageRequested, this,
            [this](const QString& title, const QString& message, const QString& iconID) {
                m_dialogs->showMessageSheet(title, message, iconID);
            });
    // The session may outlive the editor: the password is asked only while it is there.
    QPointer<EditorViewController> self(this);
    // The unlock function is passed through to the security controller, which can try a password
    // with it and learn from the bool whether it worked. Once the editor is gone the answer is
    // nullopt, which differs from an empty password.
    m_session.requestPassword = [self](const std::function<bool(const QString&)>& unlock) -> std::optional<QString> {
        return self ? self->security().askForOpenPassword(unlock) : std::nullopt;
    };
}

} // namespace davu
