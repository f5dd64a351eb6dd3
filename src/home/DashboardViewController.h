#pragma once
// The home window's first page: a greeting with a search field, a drop zone
// that opens PDF files, five quick tools and the recently opened documents,
// which the search turns into a search over recents and Documents.
#include "model/EditorLaunchAction.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace davu {

class AdaptiveCardGrid;
class DSInputField;
class DSLabel;
class DSStackView;

class DashboardViewController : public QWidget {
    Q_OBJECT
public:
    using OpenPDF = std::function<void(const QString& path, std::optional<EditorLaunchAction> action)>;

    explicit DashboardViewController(QWidget* parent = nullptr);

    OpenPDF onOpenPDF;
    std::function<QStringList()> recentDocuments;
    // When a recent document was last opened; none when unknown.
    std::function<std::optional<QDateTime>(const QString& path)> recentOpenedDate;
    // Picks one PDF; the default shows the open panel. Tests answer directly.
    std::function<std::optional<QString>()> choosePDFPath;

    void reloadRecents(const QString& query);
    void choosePDF(std::optional<EditorLaunchAction> action = std::nullopt);
    void createNewDocument();
    void openDroppedFiles(const QStringList& paths);

    DSInputField* searchField() const { return m_searchField; }
    DSLabel* recentTitle() const { return m_recentTitle; }
    DSStackView* recentStack() const { return m_recentStack; }
    AdaptiveCardGrid* toolsGrid() const { return m_toolsGrid; }
    // The paths the list shows now, in order (empty with the empty-state row).
    const QStringList& shownPaths() const { return m_shownPaths; }
    QString greetingText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeDropZone();
    AdaptiveCardGrid* makeQuickTools();
    QWidget* makeRecentsCard();
    QWidget* makeRecentRow(const QString& path, bool searching);
    void open(const QString& path, std::optional<EditorLaunchAction> action);

    DSInputField* m_searchField = nullptr;
    DSLabel* m_greeting = nullptr;
    DSLabel* m_recentTitle = nullptr;
    DSStackView* m_recentStack = nullptr;
    AdaptiveCardGrid* m_toolsGrid = nullptr;
    QStringList m_shownPaths;
};

// One row of the recent-documents list; a press opens it at once.
class RecentRowView : public QWidget {
public:
    RecentRowView(std::function<void()> onClick, QWidget* parent = nullptr);
    std::function<void()> onClick;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hovering = false;
};

} // namespace davu
