#pragma once
// The editor's body: the navigator on the left, the pages in the middle and
// the inspector on the right, each side panel with a drag handle whose width
// is kept in the settings.
#include <QWidget>

class QLabel;

namespace davu {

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

    SwatchInspectorView* inspector() const { return m_inspector; }
    QWidget* navContainer() const { return m_navContainer; }
    PanelResizeHandle* navigatorHandle() const { return m_navigatorHandle; }
    PanelResizeHandle* inspectorHandle() const { return m_inspectorHandle; }

    bool navigatorVisible() const { return m_navigatorVisible; }
    void setNavigatorVisible(bool visible);
    bool inspectorVisible() const { return m_inspectorVisible; }
    void setInspectorVisible(bool visible);
    double preferredNavigatorWidth() const { return m_navigatorWidth; }
    double preferredInspectorWidth() const { return m_inspectorWidth; }
    // Clamped to the panel's range; stored when `store` is set.
    void setNavigatorWidth(double width, bool store);
    void setInspectorWidth(double width, bool store);

    // The navigator's place until the page navigator exists: the page count.
    void showPageCount(int pages);
    // Puts the navigator in the left panel in place of the page count.
    void setNavigator(QWidget* navigator);

private:
    QWidget* m_navContainer;
    QLabel* m_navigatorPlaceholder;
    PanelResizeHandle* m_navigatorHandle;
    PanelResizeHandle* m_inspectorHandle;
    SwatchInspectorView* m_inspector;
    bool m_navigatorVisible = true;
    bool m_inspectorVisible = true;
    double m_navigatorWidth;
    double m_inspectorWidth;
};

} // namespace davu
