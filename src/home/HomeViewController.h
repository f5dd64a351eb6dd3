#pragma once
// The home window's content: a sidebar on the left and one page at a time on
// the right (dashboard, library, tools, settings). Pages are made on first
// use and kept.
#include "design/ViewLayer.h"
#include "model/EditorLaunchAction.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

namespace davu {

class DashboardViewController;
class FileBrowserViewController;
class SidebarItemView;

// What the home window needs from the rest of the application.
struct HomeServices {
    std::function<void(const QString& path, std::optional<EditorLaunchAction> action)> openPDF;
    std::function<QStringList()> recentDocuments;
    // The library renamed a file or folder: the open documents follow it.
    std::function<void(const QString& from, const QString& to)> itemRenamed;
    // When a recent document was last opened; none when unknown.
    std::function<std::optional<QDateTime>(const QString& path)> recentOpenedDate;
    // Another Tools page and another Settings page than the home's own.
    std::function<QWidget*()> makeToolsPage;
    std::function<QWidget*()> makeSettingsPage;
};

class HomeViewController : public DSLayerView {
    Q_OBJECT
public:
    enum class Section { dashboard = 0, documents = 1, tools = 2, recent = 3, starred = 4, security = 5, settings = 6 };
    static std::optional<Section> sectionFromRawValue(int raw);

    explicit HomeViewController(HomeServices services, QWidget* parent = nullptr);

    void select(Section section);
    void showPage(QWidget* page);
    // An editor window closed: the dashboard's list may have changed.
    void editorDidClose();

    QWidget* current() const { return m_current; }
    std::optional<Section> selectedSection() const { return m_selected; }
    SidebarItemView* itemView(Section section) const;
    DashboardViewController* dashboard();
    FileBrowserViewController* fileBrowser();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSidebar();
    QWidget* pageFor(Section section);
    QWidget* makeToolsPage();

    HomeServices m_services;
    QWidget* m_contentContainer = nullptr;
    std::map<Section, SidebarItemView*> m_itemViews;
    QPointer<QWidget> m_current;
    std::optional<Section> m_selected;
    DashboardViewController* m_dashboard = nullptr;
    FileBrowserViewController* m_fileBrowser = nullptr;
    QWidget* m_tools = nullptr;
    QWidget* m_settings = nullptr;
    QPointer<QWidget> m_placeholder;
    bool m_didClearInitialFocus = false;
};

} // namespace davu
