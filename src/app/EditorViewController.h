#pragma once
// The controller of one editor window and the hub of one open document. It
// builds the window's views and connects them; the work is done by its
// collaborators: the document session (load and export), the chrome (title
// bar and tool row), the side panels, tool activation, saving and closing,
// zoom and display, and measurement.
#include "app/EditorDisplayController.h"
#include "app/EditorDocumentSession.h"
#include "model/EditorLaunchAction.h"
#include "app/EditorTab.h"
#include "app/MenuResponder.h"
#include "editor/AllToolsPopover.h"
#include "editor/NavigatorSearchHooks.h"
#include "model/AnyAnnotation.h"
#include "tools/SelectionActions.h"
#include "platform/pdf/PdfDocument.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace davu {

class AnnotationCanvasView;
class DSSheetController;
class GoToPageSheetController;
class EditorAnnotationDialogs;
class EditorBanners;
class EditorChrome;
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
class TextEditToolController;
class InteractionView;
class EditorNavigatorViewController;
class PageManagerViewController;
struct PageManagerResult;
class PageView;
class PageViewGeometry;
class SwatchInspectorView;
class ToolContext;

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

    // Opens a result file in an editor (set by the launcher).
    std::function<void(const QString&)> onOpenPDF;

    // ---- edited state, toast -------------------------------------------------
    bool hasEdits() const { return m_hasEdits; }
    void markEdited();
    void markSaved();
    void refreshUndoRedoButtons();
    void showToast(const QString& message);
    std::optional<QString> lastToastText() const { return m_lastToastText; }

    // ---- saving and closing --------------------------------------------------
    EditorSaveController& saveController() const { return *m_save; }
    void saveCommand();
    bool saveInPlace();
    // The window's close check: true when it may close (an edited document
    // is saved first; a failed save keeps the window open).
    bool closeCheck();
    bool confirmClose() { return closeCheck(); }
    // Quitting with unsaved edits saves without asking.
    void saveOnQuit();
    void printDocument();
    // The document now lives at path (window title and chip follow).
    void adoptFileURL(const QString& path);

    // ---- tools ---------------------------------------------------------------
    EditorToolActivation& activation() const { return *m_activation; }
    // Undo and Redo wait while a gesture holds a change open.
    bool undoBlockedByGesture() const;
    // Shows a document that replaced the loaded one (redactions applied).
    void installFlattenedDocument(const PdfDocument& document);
    ToolContext& toolContext() const { return *m_toolContext; }
    // The current tool, gesture state and tool defaults the tools, canvas and inspector share.
    EditorToolState& toolState() const { return *m_toolState; }
    const EditorTool& currentTool() const;
    // A tile, a popover entry or a command chose a tool: one-shot tools run
    // their command, others become current.
    void selectTool(const EditorTool& tool);
    void activateTool(const EditorTool& tool);
    // Runs the tool's one-shot command; false when it has none.
    bool runOneShot(const EditorTool& tool);
    // Pictures, files, stamps, dates, signatures, charts and voice notes.
    EditorInsertsController& inserts() const { return *m_inserts; }
    void chooseTab(EditorTab tab);
    EditorTab currentTab() const;
    void undo();
    void redo();
    // Opens the page manager over the editor (nothing without a document).
    void openPageManager();
    PageManagerViewController* pageManager() const;
    // Shows the page manager's new document with its annotations; not undoable.
    void applyPageManagerResult(const PageManagerResult& result);
    // Index clamped into the document's pages.
    void goToPage(int index);
    EditorNavigatorViewController* navigator() const { return m_navigator; }

    // ---- in-page edits (run one at a time, each one undo step) ----------------
    EditorPageEditController& pageEdits() const { return *m_pageEdits; }
    // Free-text boxes typed in place (upright) or in the dialog (turned).
    EditorFreeTextController& freeText() const { return *m_freeText; }
    // The text-edit tool's controller once it was made; null before.
    TextEditToolController* textEditController() const;

    // ---- reading ---------------------------------------------------------------
    // The text selected on the pages, trimmed; none when nothing is left.
    std::optional<QString> selectedPageText() const;
    // The body of Copy: the selected annotations, else the selected page text
    // as plain text, replacing what the clipboard held.
    void copySelection();
    // A document link leading outside: web and mail addresses open in the
    // user's applications, any other address is only shown.
    void openExternalLink(const QString& uri);

    // ---- edit commands on annotations ------------------------------------------
    EditorEditCommands& edits() const { return *m_edits; }
    // ---- context menus (EditorViewController_ContextMenu.cpp) ----------------
    // The menu of a secondary click at a point of the screen, whichever of the
    // page view and the interaction view took it; none without a document or
    // a page near it.
    std::unique_ptr<QMenu> contextMenuAt(QPoint globalPoint);
    // The menu for a click at point (page space) of pageIndex; may select the
    // clicked annotation with the select tool first.
    std::unique_ptr<QMenu> contextMenu(QPointF point, int pageIndex);
    std::unique_ptr<QMenu> pageContextMenu(QPointF point, int pageIndex);
    // The menu of one clicked annotation (multiCount 0) or of the multiple selection.
    std::unique_ptr<QMenu> selectionContextMenu(const std::vector<AnyAnnotation>& list,
                                                const SelectionActions::State& context);
    void addPrimaryActionItems(QMenu& menu, SelectionActions::Primary primary, const AnyAnnotation& annotation);
    // ---- dialogs (EditorViewController_Dialogs.cpp) ---------------------------
    // The note, link, text-box and message dialogs.
    EditorAnnotationDialogs& dialogs() const { return *m_dialogs; }
    // The document password (asked for on open, set, changed or removed).
    EditorSecurityController& security() const { return *m_security; }
    // Navigation (EditorViewController_Navigation.cpp): the go-to-page sheet,
    // shown without blocking; none without pages.
    GoToPageSheetController* showGoToPageSheet();
    // Selects the annotation with the select tool and centres it in view.
    void revealAnnotation(const QUuid& id);
    void scrollPageRectIntoView(int pageIndex, const QRectF& rect);
    // Called with every modal sheet just before it runs (tests drive sheets).
    std::function<void(DSSheetController&)> onSheetShown;

    // The paste-style and signed-document banners over the pages.
    EditorBanners& banners() const { return *m_banners; }
    // The selection saved as a PNG picture; a new picture for an image annotation.
    EditorSelectionImage& selectionImage() const { return *m_selectionImage; }
    // The navigator's search, filled in by the navigator.
    NavigatorSearchHooks navigatorSearch;

    // ---- title bar, More menu, all tools ----------------------------------------
    // (EditorViewController_Toolbar.cpp, _More.cpp, _AllTools.cpp)
    // Adapts tab labels, name cap, tool labels and zoom controls to the width.
    void fitChromeToWidth();
    QString toolbarItemLabel(const QString& identifier) const;
    // The entry standing for a title-bar item in its overflow menu; none for
    // the document chip.
    QAction* toolbarMenuFormItem(const QString& identifier, QObject* parent);
    void selectCategoryTab(EditorTab tab);
    void toggleNavigator();
    // Shows or hides the right-hand panel and remembers the choice.
    void toggleInspector();
    // The navigator on its search tab, the field focused.
    void showSearch();
    // Runs a command of the table as if its item were chosen (unvalidated:
    // each command checks for itself); false when the editor has no answer.
    bool runCommand(CommandId id);
    std::unique_ptr<QMenu> makeMoreMenu();
    // Pops a new More menu up under anchor; it deletes itself when closed.
    QMenu* showMoreMenu(QWidget* anchor);
    QMenu* moreMenu() const;
    void toggleAnnotationList();
    std::vector<AllToolsPopover::Section> allToolSections();
    AllToolsPopover* showAllToolsPopover(QWidget* anchor);
    AllToolsPopover* allToolsPopover() const { return m_allToolsPopover; }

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

    bool validateMenuCommand(MenuCommand& command) override;
    bool performMenuCommand(const MenuCommand& command) override;
    // Whether the editor has a handler for the command.
    static bool answersCommand(CommandId id);

signals:
    void editedChanged(bool edited);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildPageLayers();
    void wireStore();
    void wireTools();
    void wireReading();
    void wireAnnotationList();
    void wireToolbar();
    void buildNavigator();

    EditorDocumentSession m_session;
    std::shared_ptr<EditorToolState> m_toolState;
    bool m_hasEdits = false;
    EditorBanners* m_banners = nullptr;
    std::optional<QString> m_lastToastText;

    PageView* m_pageView = nullptr;
    std::shared_ptr<PageViewGeometry> m_geometry;
    AnnotationCanvasView* m_canvas = nullptr;
    InteractionView* m_interaction = nullptr;
    EditorChrome* m_chrome = nullptr;
    EditorSidePanels* m_panels = nullptr;
    EditorNavigatorViewController* m_navigator = nullptr;
    QPointer<PageManagerViewController> m_pageManager;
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
    QPointer<QMenu> m_moreMenu;
    QPointer<AllToolsPopover> m_allToolsPopover;
};

} // namespace davu
