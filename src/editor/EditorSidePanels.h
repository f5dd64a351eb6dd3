#pragma once
// The editor's body: the navigator on the left, the pages in the middle and
// the inspector on the right, each side panel with a drag handle whose width
// is kept in the settings. Panels give way to the pages: a drag or a reset
// leaves them at least `minimumPageWidth` of the window.
#include <QWidget>

class QLabel;

namespace davu {

class AnnotationListPanelView;
class PanelResizeHandle;
class SwatchInspectorView;

class EditorSidePanels : public QWidget {
    Q_OBJECT
public:
    EditorSidePanels(QWidget* center, QWidget* parent = nullptr);

    static constexpr const char* navigatorWidthKey = "editor.navigatorWidth";
    static constexpr const char* inspectorWidthKey = "editor.inspectorWidth";
    static constexpr double navigatorDefault = 232, navigatorMin = 200, navigatorMax = 400;
    static constexpr double inspectorDefault = 240, inspectorMin = 230, inspectorMax = 420;
    static constexpr double minimumPageWidth = 320;
    static constexpr const char* inspectorVisibleKey = "editor.inspectorVisible";

    SwatchInspectorView* inspector() const { return m_inspector; }
    // Shown in the inspector's place while the right panel is open and the
    // list is asked for.
    AnnotationListPanelView* annotationList() const { return m_annotationList; }
    bool annotationListVisible() const { return m_annotationListVisible; }
    void setAnnotationListVisible(bool visible);
    // The list command: opens the right panel with the list when the panel
    // is hidden, otherwise switches between list and inspector.
    void toggleAnnotationList();
    QWidget* navContainer() const { return m_navContainer; }
    PanelResizeHandle* navigatorHandle() const { return m_navigatorHandle; }
    PanelResizeHandle* inspectorHandle() const { return m_inspectorHandle; }

    bool navigatorVisible() const { return m_navigatorVisible; }
    void setNavigatorVisible(bool visible);
    bool inspectorVisible() const { return m_inspectorVisible; }
    // A command that shows or hides the inspector persists the choice; the
    // stored choice restored at start does not write it again.
    void setInspectorVisible(bool visible, bool persist = false);
    double preferredNavigatorWidth() const { return m_navigatorWidth; }
    double preferredInspectorWidth() const { return m_inspectorWidth; }

    // What the handles do. A drag asks for a width; the result stays within
    // the panel's range and, above its minimum, within the room the window
    // leaves beside the other panel and the pages. The width is stored when
    // a drag ends (the store functions), not while it runs.
    void resizeNavigator(double requested);
    void resetNavigatorWidth();
    void resizeInspector(double requested);
    void storeNavigatorWidth() const;
    void storeInspectorWidth() const;

    // The navigator's place until the page navigator exists: the page count.
    void showPageCount(int pages);
    // Puts the navigator in the left panel in place of the page count.
    void setNavigator(QWidget* navigator);

private:
    void applyNavigatorWidth(double width);
    void applyInspectorWidth(double width);
    double navigatorRoom() const;
    double inspectorRoom() const;

    QWidget* m_navContainer;
    QLabel* m_navigatorPlaceholder;
    PanelResizeHandle* m_navigatorHandle;
    PanelResizeHandle* m_inspectorHandle;
    SwatchInspectorView* m_inspector;
    AnnotationListPanelView* m_annotationList;
    bool m_annotationListVisible = false;
    void refreshRightPanel();
    bool m_navigatorVisible = true;
    bool m_inspectorVisible = true;
    double m_navigatorWidth;
    double m_inspectorWidth;
};

} // namespace davu
