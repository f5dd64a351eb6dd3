/*
 * Builds the navigator's tabs around one shared context and passes the editor's calls on to the
 * tab concerned. The tabs are handed m_context by reference, so a new page view or annotations
 * provider is stored here once and not in each tab. Attaching a page view reloads the tabs, while
 * its later page changes only move the Pages tab's mark. The segmented control and the stack share
 * one index, which selectTab() keeps in step.
 */
#include "pages/EditorNavigatorViewController.h"

#include "design/DSPalette.h"
#include "design/DSSegmentedView.h"
#include "design/Theme.h"
#include "pages/NavigatorOutlineTab.h"
#include "pages/NavigatorPagesTab.h"
#include "pages/NavigatorSearchTab.h"
#include "pages/PagesLook.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace davu {

// m_context is declared before the tabs, so it is already constructed when they receive it. The
// outline tab reads it in its own constructor and finds no page view, hence a null document.
EditorNavigatorViewController::EditorNavigatorViewController(QWidget* parent)
    : QWidget(parent)
    , m_tabs(new DSSegmentedView({{Strings::navPagesTab(), std::nullopt, QStringLiteral("nav-pages")},
                                  {Strings::navOutlineTab(), std::nullopt, QStringLiteral("nav-outline")},
                                  {Strings::navSearchTab(), std::nullopt, QStringLiteral("nav-search")}},
                                 true, true, this))
    , m_stack(new QStackedWidget(this))
    , m_pages(new NavigatorPagesTab(m_context, m_stack))
    , m_outline(new NavigatorOutlineTab(m_context, m_stack))
    , m_search(new NavigatorSearchTab(m_context, m_stack))
{
    PagesLook::background(this, DSPalette::panel());
    // The stack order must match both the Tab enum and the segments above, because one index
    // selects in all three.
    m_stack->addWidget(m_pages);
    m_stack->addWidget(m_outline);
    m_stack->addWidget(m_search);
    m_tabs->onSelect = [this](int index) { selectTab(index); };
    // The editor's callback is looked up at each click, so it may be set after construction or
    // left empty.
    m_pages->onManage = [this] {
        if (onOpenPageManager)
            onOpenPageManager();
    };
    m_outline->onChanged = [this] {
        if (onOutlineChanged)
            onOutlineChanged();
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(10);
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(12, 0, 12, 0);
    tabRow->addWidget(m_tabs);
    layout->addLayout(tabRow);
    layout->addWidget(m_stack, 1);
    setMinimumWidth(0);
    selectTab(pagesTab);
}

EditorNavigatorViewController::~EditorNavigatorViewController() = default;

// Only stores the values: thumbnails already drawn stay as they are until a reload or a scheduled
// refresh.
void EditorNavigatorViewController::setAnnotationsProvider(std::function<std::vector<AnyAnnotation>(int)> provider,
                                                           std::shared_ptr<ImageStorageService> images,
                                                           std::weak_ptr<const BlendModes> blendModes)
{
    m_context.annotationsProvider = std::move(provider);
    m_context.images = std::move(images);
    m_context.blendModes = std::move(blendModes);
}

void EditorNavigatorViewController::attach(PageView* pageView)
{
    // Without this a former page view that is still alive would go on moving the mark. A null
    // pageView detaches, and the reload below then empties the tabs.
    disconnect(m_pageConnection);
    m_context.pageView = pageView;
    if (pageView)
        m_pageConnection = connect(pageView, &PageView::currentPageChanged, this,
                                   [this] { m_pages->updateCurrentPage(false); });
    reloadDocument();
}

void EditorNavigatorViewController::reloadDocument()
{
    m_pages->reload();
    // Nothing was edited here, so onOutlineChanged must not fire.
    m_outline->reload(false);
    m_search->reload();
}

void EditorNavigatorViewController::scheduleThumbnailRefresh()
{
    m_pages->scheduleRefresh();
}

void EditorNavigatorViewController::selectTab(int index)
{
    // An index outside the enum, such as -1 or 7, selects the Pages tab.
    const int tab = index == searchTab ? searchTab : index == outlineTab ? outlineTab : pagesTab;
    m_tabs->setSelectedIndex(tab);
    m_stack->setCurrentIndex(tab);
    if (tab == searchTab)
        m_search->focusField();
}

int EditorNavigatorViewController::currentTab() const
{
    return m_stack->currentIndex();
}

bool EditorNavigatorViewController::hasSearchText() const
{
    return m_search->hasSearchText();
}

void EditorNavigatorViewController::stepSearchResult(int delta)
{
    m_search->stepSearchResult(delta);
}

void EditorNavigatorViewController::setSearchText(const QString& text)
{
    m_search->setSearchText(text);
}

} // namespace davu
