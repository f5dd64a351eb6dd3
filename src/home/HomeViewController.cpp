/*
 * Builds the sidebar and the content area beside it, and swaps pages in that area. A press on a
 * sidebar entry calls select, which updates the entries' look, gets the page from pageFor and
 * hands it to showPage. The dashboard, file browser, tools and settings pages are held in members
 * and reused, while the starred and security pages are built anew each time. The callbacks in
 * HomeServices are copied into the pages as they are made.
 */
#include "home/HomeViewController.h"

#include "editor/panels/FilePreviewViewController.h"

#include "design/DSCardView.h"
#include "design/DSInputField.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "design/LayerHelpers.h"
#include "design/Theme.h"
#include "doctools_ui/ToolsRouter.h"
#include "doctools_ui/ToolsViewController.h"
#include "home/brand/BrandLogoView.h"
#include "home/DashboardViewController.h"
#include "home/FileBrowserViewController.h"
#include "home/PlaceholderViewController.h"
#include "home/SidebarItemView.h"
#include "home/settings/SettingsViewController.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace davu {

namespace {

struct SectionTraits {
    const char* symbol;
    QString title;
};

SectionTraits traitsOf(HomeViewController::Section section)
{
    using S = HomeViewController::Section;
    switch (section) {
    case S::dashboard: return {"house", Strings::homeDashboard()};
    case S::documents: return {"folder", Strings::fmMyFiles()};
    case S::tools: return {"square.grid.2x2", Strings::homeTools()};
    case S::recent: return {"clock", Strings::homeRecent()};
    case S::starred: return {"star", Strings::homeStarred()};
    case S::security: return {"checkmark.shield", Strings::homeSecurity()};
    case S::settings: return {"gearshape", Strings::stTitle()};
    }
    return {"", QString()};
}

QWidget* captionRow(const QString& text)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // The left inset of 10 matches the row margin in SidebarItemView, so captions line up with the
    // entries' icons.
    layout->setContentsMargins(10, 0, 0, 0);
    layout->addWidget(makeCaptionLabel(text));
    return row;
}

} // namespace

// Accepts 0 to 6, the values of Section: 6 gives settings, while -1 or 7 gives nullopt. The upper
// bound must grow with the enum, or a new section is refused here.
std::optional<HomeViewController::Section> HomeViewController::sectionFromRawValue(int raw)
{
    if (raw < 0 || raw > 6)
        return std::nullopt;
    return Section(raw);
}

HomeViewController::HomeViewController(HomeServices services, QWidget* parent)
    : DSLayerView(parent), m_services(std::move(services))
{
    ThemeCenter::shared().registerView(this, QStringLiteral("bg"), &applyCanvasBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildSidebar());
    auto* divider = new DSLayerView;
    divider->setFixedWidth(1);
    ThemeCenter::shared().registerView(divider, QStringLiteral("bg"), &applyDividerColor);
    row->addWidget(divider);
    m_contentContainer = new QWidget;
    auto* content = new QVBoxLayout(m_contentContainer);
    content->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_contentContainer, 1);
    // Must come last: select marks the entries made by buildSidebar, and showPage puts the first
    // page into the layout of m_contentContainer.
    select(Section::dashboard);
}

QWidget* HomeViewController::buildSidebar()
{
    auto* sidebar = new DSLayerView;
    sidebar->setFixedWidth(232);
    ThemeCenter::shared().registerView(sidebar, QStringLiteral("bg"),
                                       [](QWidget* v) { applyLayerBackground(v, DSPalette::panel()); });
    auto* stack = new QVBoxLayout(sidebar);
    stack->setContentsMargins(12, 20, 12, 12);
    stack->setSpacing(0);
    auto* logoRow = new QHBoxLayout;
    logoRow->setContentsMargins(4, 0, 0, 0);
    logoRow->addWidget(new BrandLogoView(28, 16));
    stack->addLayout(logoRow);
    stack->addSpacing(24);
    // Makes an entry, records it in m_itemViews for select and itemView, and adds the gap below
    // it. The click callback holds a weak pointer, so a press does nothing once this view is gone.
    const auto addEntry = [this, stack](Section section, int spaceBelow) {
        const SectionTraits traits = traitsOf(section);
        auto* item = new SidebarItemView(QString::fromLatin1(traits.symbol), traits.title,
                                         [weak = QPointer(this), section] {
                                             if (weak)
                                                 weak->select(section);
                                         });
        m_itemViews[section] = item;
        stack->addWidget(item);
        stack->addSpacing(spaceBelow);
    };
    stack->addWidget(captionRow(Strings::homeMenuMain()));
    stack->addSpacing(6);
    addEntry(Section::dashboard, 2);
    addEntry(Section::documents, 2);
    addEntry(Section::tools, 20);
    stack->addWidget(captionRow(Strings::homeQuickAccess()));
    stack->addSpacing(6);
    addEntry(Section::recent, 2);
    addEntry(Section::settings, 0);
    stack->addStretch(1);
    return sidebar;
}

// Gives null for a section without a sidebar entry, which is the case for starred and security.
SidebarItemView* HomeViewController::itemView(Section section) const
{
    auto it = m_itemViews.find(section);
    return it == m_itemViews.end() ? nullptr : it->second;
}

DashboardViewController* HomeViewController::dashboard()
{
    if (!m_dashboard) {
        m_dashboard = new DashboardViewController;
        m_dashboard->onOpenPDF = m_services.openPDF;
        m_dashboard->recentDocuments = m_services.recentDocuments;
        m_dashboard->recentOpenedDate = m_services.recentOpenedDate;
    }
    return m_dashboard;
}

FileBrowserViewController* HomeViewController::fileBrowser()
{
    if (!m_fileBrowser) {
        m_fileBrowser = new FileBrowserViewController;
        // Adapts the two-argument service to the browser's one-argument callback; nullopt means
        // that no launch action is passed on.
        m_fileBrowser->onOpenPDF = [open = m_services.openPDF](const QString& path) {
            if (open)
                open(path, std::nullopt);
        };
        m_fileBrowser->recentDocuments = m_services.recentDocuments;
        m_fileBrowser->onItemRenamed = m_services.itemRenamed;
        QPointer<FileBrowserViewController> browser(m_fileBrowser);
        m_fileBrowser->previewFile = [browser](const BrowserEntry& entry) {
            if (!browser)
                return;
            auto* sheet = new FilePreviewViewController(entry.url, entry.displayName(), std::nullopt, browser);
            // The sheet deletes itself once dismissed. deleteLater puts this off to the event
            // loop, because the callback is stored in the very sheet being deleted.
            sheet->onDismiss = [sheet](int) { sheet->deleteLater(); };
            sheet->present(browser->window());
        };
    }
    return m_fileBrowser;
}

QWidget* HomeViewController::makeToolsPage()
{
    // The page owns its router; the router opens results through the editor.
    auto* page = new ToolsViewController;
    // As a child of the page the router is destroyed with it, so the raw router pointer captured
    // for onRunTool stays valid while the page exists.
    auto* router = new ToolsRouter(page);
    router->onOpenEditor = [open = m_services.openPDF](const QString& path,
                                                        const std::optional<EditorLaunchAction>& action) {
        if (open)
            open(path, action);
    };
    page->onRunTool = [router](const ToolTask& task) { router->run(task); };
    return page;
}

// Finds or makes the page of a section. Documents and recent share one file browser. For tools and
// settings a factory in HomeServices takes precedence over the built-in page; its result is kept,
// so it is called again only if it returned null.
QWidget* HomeViewController::pageFor(Section section)
{
    switch (section) {
    case Section::dashboard:
        return dashboard();
    case Section::documents:
    case Section::recent:
        return fileBrowser();
    case Section::tools:
        if (!m_tools)
            m_tools = m_services.makeToolsPage ? m_services.makeToolsPage() : makeToolsPage();
        return m_tools;
    case Section::settings:
        if (!m_settings)
            m_settings = m_services.makeSettingsPage ? m_services.makeSettingsPage() : new SettingsViewController(true);
        return m_settings;
    case Section::starred:
        return new PlaceholderViewController(QStringLiteral("star"), Strings::homeStarred(), Strings::homeStarredMsg());
    case Section::security:
        return new PlaceholderViewController(QStringLiteral("checkmark.shield"), Strings::homeSecurity(),
                                             Strings::homeSecurityMsg());
    }
    return nullptr;
}

// Sets the look of every sidebar entry, then shows the page. A section without an entry, such as
// starred, leaves all of them unselected. Going from documents to recent moves the highlight, but
// showPage returns early because the page is the same.
void HomeViewController::select(Section section)
{
    for (auto& [key, item] : m_itemViews) {
        item->isSelected = key == section;
        item->refreshLook();
    }
    m_selected = section;
    showPage(pageFor(section));
}

// Replaces the page in the content area; null or the page already shown changes nothing.
// removeWidget takes the old page out of the layout but leaves the container as its parent, so a
// kept page stays owned while hidden.
void HomeViewController::showPage(QWidget* page)
{
    if (!page || page == m_current)
        return;
    if (m_current) {
        m_current->hide();
        m_contentContainer->layout()->removeWidget(m_current);
        // Placeholders live only while shown; the other pages are kept.
        if (m_current == m_placeholder)
            m_current->deleteLater();
    }
    // A page that matches none of the four kept members counts as a placeholder. That includes one
    // passed in by an outside caller, which is therefore deleted when the next page replaces it.
    const bool placeholder = page != m_dashboard && page != m_fileBrowser && page != m_tools && page != m_settings;
    m_placeholder = placeholder ? page : nullptr;
    m_contentContainer->layout()->addWidget(page);
    page->show();
    m_current = page;
}

void HomeViewController::editorDidClose()
{
    // The dashboard reloads even while another page is shown.
    DashboardViewController* page = dashboard();
    // Hands over the text now in the search field, so the reload works with the current search;
    // without a field it passes an empty string.
    page->reloadRecents(page->searchField() ? page->searchField()->text() : QString());
}

void HomeViewController::showEvent(QShowEvent* event)
{
    DSLayerView::showEvent(event);
    // Runs on the first show only, so showing the window again later does not take the focus from
    // a control in use.
    if (!m_didClearInitialFocus) {
        m_didClearInitialFocus = true;
        // No control starts with the keyboard focus; the window gives it out
        // once shown, so it is taken back on the next turn.
        QTimer::singleShot(0, this, [this] {
            if (QWidget* focused = window()->focusWidget())
                focused->clearFocus();
        });
    }
}

} // namespace davu
