#pragma once
// The controller of one editor window: owns the open document and the views
// that show it. This first form shows the pages; annotation tools, panels
// and saving plug in here.
#include "app/EditorDisplayController.h"
#include "app/EditorLaunchAction.h"
#include "app/MenuResponder.h"
#include "platform/pdf/PdfDocument.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace davu {

class ChromeIconButton;
class EditorDisplayOptionsPopover;
class PageView;
class RoundIconButton;
class ZoomPercentField;

class EditorViewController : public QWidget, public MenuResponder {
    Q_OBJECT
public:
    explicit EditorViewController(QWidget* parent = nullptr);
    ~EditorViewController() override;

    // The file the editor shows and saves to; empty when the file could not
    // be opened, so nothing is ever written over an unreadable file.
    QString pdfFileURL() const { return m_pdfFileURL; }
    void setPdfFileURL(const QString& path) { m_pdfFileURL = path; }

    // The document opened for this editor, loaded when the view is built.
    // A null document means the file could not be read as a PDF.
    void setPendingDocument(PdfDocument document);
    void loadPendingDocument();
    PdfDocument document() const { return m_document; }
    bool isLoaded() const { return m_loaded; }

    std::optional<EditorLaunchAction> launchAction;
    // Runs an action on a later turn of the event loop.
    void applyLaunchAction(const EditorLaunchAction& action);

    // Opens a result file in an editor (set by the launcher).
    std::function<void(const QString&)> onOpenPDF;
    // Called with every launch action the editor carries out (tests, and the
    // panels that are not built yet).
    std::function<void(const EditorLaunchAction&)> onLaunchAction;

    bool hasEdits() const { return m_hasEdits; }
    void markEdited();
    void markSaved();

    // The window's close check: true when it may close.
    bool closeCheck();
    // Quitting with unsaved edits saves without asking.
    void saveOnQuit();

    PageView* pageView() const { return m_pageView; }
    EditorDisplayController* display() const { return m_display; }

    // Zoom controls of the title bar.
    void refreshZoomControls();
    void setZoomControlsHidden(bool visible);
    double viewControlsWidth() const;
    QWidget* viewControls() const { return m_viewControls; }
    ZoomPercentField* zoomField() const { return m_zoomField; }
    RoundIconButton* zoomOutButton() const { return m_zoomOutButton; }
    RoundIconButton* zoomInButton() const { return m_zoomInButton; }
    // Opens the display options below anchor (the display button when null).
    EditorDisplayOptionsPopover* showDisplayOptions(QWidget* anchor = nullptr);
    void menuZoomIn() { m_display->stepZoom(+1); }
    void menuZoomOut() { m_display->stepZoom(-1); }

    bool validateMenuCommand(MenuCommand& command) override;
    bool performMenuCommand(const MenuCommand& command) override;

signals:
    void editedChanged(bool edited);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildViewControls();
    void runLaunchAction(const EditorLaunchAction& action);

    QString m_pdfFileURL;
    PdfDocument m_pendingDocument;
    bool m_hasPending = false;
    PdfDocument m_document;
    bool m_loaded = false;
    bool m_hasEdits = false;
    PageView* m_pageView = nullptr;
    EditorDisplayController* m_display = nullptr;
    QWidget* m_viewControls = nullptr;
    ZoomPercentField* m_zoomField = nullptr;
    RoundIconButton* m_zoomOutButton = nullptr;
    RoundIconButton* m_zoomInButton = nullptr;
    ChromeIconButton* m_displayButton = nullptr;
    QLabel* m_emptyLabel = nullptr;
};

} // namespace davu
