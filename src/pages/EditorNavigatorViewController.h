#pragma once
// The editor's left panel: Pages, Outline and Search tabs over the document
// of the editor's page view. The editor sets the callbacks, attaches its
// page view and calls reloadDocument whenever it replaces or re-reads the
// document; annotation changes reach it through scheduleThumbnailRefresh.
#include "pages/NavigatorContext.h"

#include <QWidget>

#include <functional>
#include <memory>

class QStackedWidget;

namespace davu {

class DSSegmentedView;
class NavigatorOutlineTab;
class NavigatorPagesTab;
class NavigatorSearchTab;

class EditorNavigatorViewController : public QWidget {
    Q_OBJECT
public:
    enum Tab { pagesTab = 0, outlineTab = 1, searchTab = 2 };

    explicit EditorNavigatorViewController(QWidget* parent = nullptr);
    ~EditorNavigatorViewController() override;

    // The annotations drawn into thumbnails; `images` resolves image annotations.
    void setAnnotationsProvider(std::function<std::vector<AnyAnnotation>(int)> provider,
                                std::shared_ptr<ImageStorageService> images,
                                std::weak_ptr<const BlendModes> blendModes = {});
    std::function<void()> onOutlineChanged;
    std::function<void()> onOpenPageManager;

    void attach(PageView* pageView);
    void reloadDocument();
    void scheduleThumbnailRefresh();

    void selectTab(int index);
    int currentTab() const;
    bool hasSearchText() const;
    void stepSearchResult(int delta);
    void setSearchText(const QString& text);

    NavigatorPagesTab* pages() const { return m_pages; }
    NavigatorOutlineTab* outline() const { return m_outline; }
    NavigatorSearchTab* search() const { return m_search; }
    DSSegmentedView* tabs() const { return m_tabs; }

private:
    NavigatorContext m_context;
    DSSegmentedView* m_tabs;
    QStackedWidget* m_stack;
    NavigatorPagesTab* m_pages;
    NavigatorOutlineTab* m_outline;
    NavigatorSearchTab* m_search;
    QMetaObject::Connection m_pageConnection;
};

} // namespace davu
