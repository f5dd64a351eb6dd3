#pragma once
// The controller of one editor window and the hub of one open document. It
// builds the window's views, owns the controllers that do the work (loading,
// pages, saving and closing, tool activation, inserts, edits, in-page edits,
// share and export, menus, display and measurement, ...) and connects them;
// panels follow the shown document through its signals.
#include "editor/EditorDisplayController.h"
#include "editor/EditorDocumentSession.h"
#include "editor/EditorCommands.h"
#include "editor/MenuResponder.h"
#include "platform/pdf/PdfDocument.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace davu {

class AnnotationCanvasView;
class DSSheetController;
class EditorAnnotationDialogs;
class EditorBanners;
class EditorChrome;
class EditorChromeCommands;
class EditorContextMenus;
class EditorDocumentLoader;
class EditorEditCommands;
class EditorFreeTextController;
class EditorInsertsController;
class EditorSecurityController;
class EditorSelectionImage;
class EditorShareExportController;
class EditorMeasurement;
class EditorSaveController;
class EditorSidePanels;
class EditorToolActivation;
class EditorZoomControls;
class EditorToolState;
class EditorPageEditController;
class EditorPagesController;
class EditorReadingCommands;
class TextEditToolController;
class InteractionView;
class PageView;
class PageViewGeometry;
class SwatchInspectorView;
class ToolContext;
struct ToolServices;

class EditorViewController : public QWidget, public MenuResponder {
    Q_OBJECT
public:
    explicit EditorViewController(QWidget* parent = nullptr);
    ~EditorViewController() override;

    // ---- document ------------------------------------------------------------
    // The file the editor shows and saves to; empty when the file could not
    // be opened, so nothing is ever written over an unreadable file.
    QString pdfFileURL() const { return m_session.pdfFileURL; }
    void setPdfFileURL(const QString& path);
    // Loading the document (pages first, annotations once page 1 shows) and
    // the launch action that waits for it.
    EditorDocumentLoader& loader() const { return *m_loader; }
    PdfDocument document() const { return m_session.pdfDocument; }
    EditorDocumentSession& session() { return m_session; }
    AnnotationStore& store() const { return *m_session.store; }

    // ---- edited state, toast -------------------------------------------------
    bool hasEdits() const { return m_session.hasEdits; }
    void markEdited();
    void markSaved();
    void refreshUndoRedoButtons();
    void showToast(const QString& message);
    std::optional<QString> lastToastText() const { return m_lastToastText; }

    // ---- saving and closing --------------------------------------------------
    // Saving, closing, quitting and printing (the window's commands finish
    // a load still waiting first).
    EditorSaveController& saveController() const { return *m_save; }

    // ---- tools ---------------------------------------------------------------
    // Choosing tools and tabs, one-shot tools, and Undo and Redo.
    EditorToolActivation& activation() const { return *m_activation; }
    // Shows a document that replaced the loaded one (redactions applied).
    void installFlattenedDocument(const PdfDocument& document);
    ToolContext& toolContext() const { return *m_toolContext; }
    // The current tool, gesture state and tool defaults the tools, canvas and inspector share.
    EditorToolState& toolState() const { return *m_toolState; }
    // Pictures, files, stamps, dates, signatures, charts and voice notes.
    EditorInsertsController& inserts() const { return *m_inserts; }
    // The navigator, the page manager, and moving through the pages.
    EditorPagesController& pages() const { return *m_pages; }

    // ---- in-page edits (run one at a time, each one undo step) ----------------
    EditorPageEditController& pageEdits() const { return *m_pageEdits; }
    // Free-text boxes typed in place (upright) or in the dialog (turned).
    EditorFreeTextController& freeText() const { return *m_freeText; }
    // The text-edit tool's controller once it was made; null before.
    TextEditToolController* textEditController() const;

    // ---- reading ---------------------------------------------------------------
    // The page text selection, Copy, and links to the outside.
    EditorReadingCommands& reading() const { return *m_reading; }

    // ---- edit commands on annotations ------------------------------------------
    EditorEditCommands& edits() const { return *m_edits; }
    // The menus of a secondary click over the pages.
    EditorContextMenus& contextMenus() const { return *m_contextMenus; }
    // ---- dialogs (EditorViewController_Dialogs.cpp) ---------------------------
    // The note, link, text-box and message dialogs.
    EditorAnnotationDialogs& dialogs() const { return *m_dialogs; }
    // The document password (asked for on open, set, changed or removed).
    EditorSecurityController& security() const { return *m_security; }

    // The paste-style and signed-document banners over the pages.
    EditorBanners& banners() const { return *m_banners; }
    // The selection saved as a PNG picture; a new picture for an image annotation.
    EditorSelectionImage& selectionImage() const { return *m_selectionImage; }

    // ---- title bar, More menu, all tools ----------------------------------------
    EditorChromeCommands& chromeCommands() const { return *m_chromeCommands; }

    // ---- share and export ------------------------------------------------------
    EditorShareExportController& shareExport() const { return *m_shareExport; }

    // ---- views ---------------------------------------------------------------
    PageView* pageView() const { return m_pageView; }
    AnnotationCanvasView* canvas() const { return m_canvas; }
    InteractionView* interaction() const { return m_interaction; }
    SwatchInspectorView* inspector() const;
    EditorChrome* chrome() const { return m_chrome; }
    EditorSidePanels* panels() const { return m_panels; }
    EditorMeasurement* measurement() const { return m_measurement; }
    EditorDisplayController* display() const { return m_display; }

    // Zoom and display controls of the tool strip.
    EditorZoomControls* zoomControls() const { return m_zoomControls; }

    // The editor's answers to the commands of the command table, which its
    // controllers register.
    EditorCommands& commands() { return m_commands; }
    bool validateMenuCommand(MenuCommand& command) override;
    bool performMenuCommand(const MenuCommand& command) override;

signals:
    void editedChanged(bool edited);
    // The pages show another document, or the shown one was read again once
    // its annotations left the pages for the canvas: panels that keep a copy
    // of it take it again.
    void documentReplaced(const PdfDocument& document);
    // The shown document's pages changed in place: thumbnails draw again.
    void pagesChangedInPlace();
    // A result file to open in an editor (the launcher listens; without a
    // listener the desktop's default program opens it).
    void openPDFRequested(const QString& path);
    // Every modal sheet just before it runs (tests drive sheets).
    void sheetShown(DSSheetController& sheet);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The steps of building the window, in order (the controllers' in
    // EditorViewController_Controllers.cpp).
    void buildViews();
    void buildPageLayers();
    void buildDialogs();
    void buildLoader();
    void buildBanners();
    void buildInsertsAndEdits();
    void buildShareExport();
    void buildPageEdits();
    void buildMeasurement();
    void buildNavigator();
    void buildCommands();
    void buildSecurity();
    void wireStore();
    // Tools (EditorViewController_Tools.cpp): the shared tool context, what
    // the tool controllers are made with, the activation's signals, the tool row.
    void wireTools();
    void buildToolContext();
    ToolServices toolServices();
    void wireActivation();
    void wireToolRow();
    void wireReading();
    void wirePages();
    // The save controller's ties to this window (EditorViewController_Save.cpp).
    void wireSave();
    void wireChromeCommands();
    void wireContextMenus();

    EditorDocumentSession m_session;
    EditorCommands m_commands;
    std::shared_ptr<EditorToolState> m_toolState;
    EditorBanners* m_banners = nullptr;
    std::optional<QString> m_lastToastText;

    PageView* m_pageView = nullptr;
    std::shared_ptr<PageViewGeometry> m_geometry;
    AnnotationCanvasView* m_canvas = nullptr;
    InteractionView* m_interaction = nullptr;
    EditorChrome* m_chrome = nullptr;
    EditorSidePanels* m_panels = nullptr;
    std::unique_ptr<EditorPagesController> m_pages;
    std::unique_ptr<EditorReadingCommands> m_reading;
    EditorMeasurement* m_measurement = nullptr;
    EditorDisplayController* m_display = nullptr;
    std::unique_ptr<ToolContext> m_toolContext;
    std::unique_ptr<EditorToolActivation> m_activation;
    std::unique_ptr<EditorSaveController> m_save;
    EditorDocumentLoader* m_loader = nullptr;
    std::unique_ptr<EditorInsertsController> m_inserts;
    std::unique_ptr<EditorSecurityController> m_security;
    std::unique_ptr<EditorEditCommands> m_edits;
    std::unique_ptr<EditorSelectionImage> m_selectionImage;
    EditorShareExportController* m_shareExport = nullptr;
    EditorPageEditController* m_pageEdits = nullptr;
    std::unique_ptr<EditorFreeTextController> m_freeText;
    EditorZoomControls* m_zoomControls = nullptr;
    std::unique_ptr<EditorAnnotationDialogs> m_dialogs;
    EditorChromeCommands* m_chromeCommands = nullptr;
    EditorContextMenus* m_contextMenus = nullptr;
};

} // namespace davu
