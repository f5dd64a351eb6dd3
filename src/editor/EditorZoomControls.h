#pragma once
// The tool strip's view controls: zoom out, the zoom percentage, zoom in and
// the display options button. They follow the editor's display controller
// and hide their zoom part when the window is too narrow.
#include <QWidget>

namespace davu {

class ChromeIconButton;
class EditorCommands;
class EditorDisplayController;
class EditorDocumentSession;
class EditorDisplayOptionsPopover;
class PageView;
class RoundIconButton;
class ZoomPercentField;

class EditorZoomControls : public QWidget {
    Q_OBJECT
public:
    EditorZoomControls(EditorDisplayController* display, PageView* pageView, QWidget* parent = nullptr);
    // Registers the View menu's zoom, fit, scroll direction, page colour and
    // display options commands (EditorZoomControls_Commands.cpp); fitting and
    // zooming need session's document.
    void registerCommands(EditorCommands& commands, const EditorDocumentSession& session);

    // The percentage shown and the buttons enabled within the zoom limits.
    void refresh();
    void setZoomShown(bool shown);
    // The width the zoom part takes when shown.
    double zoomWidth() const;
    // Opens the display options below anchor (the display button when null).
    EditorDisplayOptionsPopover* showDisplayOptions(QWidget* anchor = nullptr);

    ZoomPercentField* zoomField() const { return m_zoomField; }
    RoundIconButton* zoomOutButton() const { return m_zoomOutButton; }
    RoundIconButton* zoomInButton() const { return m_zoomInButton; }
    ChromeIconButton* displayButton() const { return m_displayButton; }

private:
    EditorDisplayController* m_display = nullptr;
    PageView* m_pageView = nullptr;
    ZoomPercentField* m_zoomField = nullptr;
    RoundIconButton* m_zoomOutButton = nullptr;
    RoundIconButton* m_zoomInButton = nullptr;
    ChromeIconButton* m_displayButton = nullptr;
};

} // namespace davu
