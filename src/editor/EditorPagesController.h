#pragma once
// The pages of one editor and moving through them: the navigator in the left
// panel (thumbnails, outline, search), the page manager over the editor, the
// go-to-page sheet, and a page or an annotation brought into view.
#include "platform/pdf/PdfDocument.h"
#include "platform/ui/PageDestination.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUuid>

#include <functional>

class QWidget;

namespace davu {

class EditorCommands;
class EditorDocumentSession;
class EditorReadingCommands;
class EditorNavigatorViewController;
class EditorSidePanels;
struct EditorTool;
class GoToPageSheetController;
class PageManagerViewController;
struct PageManagerResult;
class PageView;

class EditorPagesController : public QObject {
    Q_OBJECT
public:
    // host: the editor's view; the sheets run over its window.
    EditorPagesController(EditorDocumentSession& session, PageView* pageView, EditorSidePanels* panels,
                          QWidget* host);

    // Registers the commands it answers (EditorPagesController_Commands.cpp):
    // Find (which takes the page text reading selects), the navigator's
    // tabs, the Go menu and the page manager.
    void registerCommands(EditorCommands& commands, const EditorReadingCommands& reading);

    // Builds the navigator into the left panel.
    void buildNavigator();
    // Null before it is built and once the side panels let it go.
    EditorNavigatorViewController* navigator() const;

    // Opens the page manager over the editor (nothing without a document).
    void openPageManager();
    PageManagerViewController* pageManager() const;
    // Shows the page manager's new document with its annotations; not undoable.
    void applyPageManagerResult(const PageManagerResult& result);

    // Index clamped into the document's pages.
    void goToPage(int index);
    // The go-to-page sheet, shown without blocking; none without pages.
    GoToPageSheetController* showGoToPageSheet();
    // Selects the annotation with the select tool and centres it in view.
    void revealAnnotation(const QUuid& id);
    void scrollPageRectIntoView(int pageIndex, const QRectF& rect);

signals:
    // The navigator's outline was edited; the window counts it as an edit
    // once the document's first load is done.
    void outlineEdited();
    void toolWanted(const EditorTool& tool);
    void edited();
    // The page manager's document is about to replace the shown one: the
    // bytes of earlier in-page edits belong to the old one.
    void documentAboutToBeReplaced();
    // The pages show the new document: the canvas follows them.
    void pagesShowNewDocument();
    // The pages show another document (panels take it).
    void documentReplaced(const PdfDocument& document);
    // The page manager's result is in place: the canvas and Undo draw again.
    void pageManagerApplied();
    // The page manager is about to read the document and its annotations:
    // a load under way finishes taking them in first.
    void pageManagerOpening();

private:
    void wireAnnotationList();
    int pageCount() const;
    // Once the page manager's document shows: the page that was shown
    // (`shownRotation` its turn then), where its pages went.
    void showAgain(const PageDestination& shown, int shownRotation, const QList<int>& sourcePages);

    EditorDocumentSession& m_session;
    PageView* m_pageView;
    EditorSidePanels* m_panels;
    QWidget* m_host;
    QPointer<EditorNavigatorViewController> m_navigator;
    QPointer<PageManagerViewController> m_pageManager;
};

} // namespace davu
