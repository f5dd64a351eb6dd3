#pragma once
// The library browser page: the library home (Documents, the added folders,
// the recently edited documents) or one folder, as cards or rows, with
// breadcrumbs, search, sort order, grid/list switch and the folder commands.
#include "doctools/FlattenedExport.h"
#include "home/BrowserCollectionView.h"
#include "home/library/LibraryListing.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;

class QHBoxLayout;

namespace davu {

class ChromeIconButton;
class DSButton;
class DSInputField;
class DSLabel;
class DSMenuButton;
class DSSegmentedView;
class DSStackView;
class PdfDocument;

class FileBrowserViewController : public QWidget, private BrowserCollectionDataSource {
    Q_OBJECT
public:
    enum class ViewMode { grid = 0, list = 1 };
    using SortKey = LibrarySortKey;
    // Folders of thousands of files take longer to list than a frame, so the
    // page lists on a worker and shows the result when it is ready; tests
    // list in place.
    enum class ListingMode { background, synchronous };

    explicit FileBrowserViewController(QWidget* parent = nullptr);
    ~FileBrowserViewController() override;

    // How the page opens a PDF; set by the home window.
    std::function<void(const QString& path)> onOpenPDF;
    // After a rename: the item's old and new path, so that an editor showing
    // it (or a file in the renamed folder) follows it; set by the home window.
    std::function<void(const QString& from, const QString& to)> onItemRenamed;
    // The recent documents, most recent first; set by the home window.
    std::function<QStringList()> recentDocuments;
    // What the page asks the user; the defaults show the real prompts. Tests
    // answer them directly.
    std::function<std::optional<QString>(const QString& title, const QString& caption, const QString& text)>
        textPrompt;
    std::function<std::optional<QString>()> chooseFolder;
    std::function<void(const QString& message)> showError;
    // Files that are not PDFs; none shows nothing yet.
    std::function<void(const BrowserEntry&)> previewFile;

    ListingMode listingMode = ListingMode::background;

    void reload();
    void goBack();
    void goToDepth(int depth);
    void pushFolder(const QString& folder);
    void selectSortKey(int index);
    void selectViewMode(int index);

    std::optional<BrowserEntry> entryAt(BrowserIndexPath index) const;
    BrowserGridItem::Style cellStyle(int section) const;
    QSizeF itemSize(BrowserIndexPath index) const override;
    // An item's size in a collection of that width.
    static QSizeF itemSizeFor(BrowserGridItem::Style style, qreal viewWidth);
    void handleDoubleClick(BrowserIndexPath index);
    QMenu* contextMenu(std::optional<BrowserIndexPath> index);
    void openEntry(const BrowserEntry& entry);
    // The item menu's file commands: Get Info, Share…, Export Flattened….
    void addFileMenuItems(QMenu* menu, const BrowserEntry& entry, std::optional<BrowserIndexPath> anchor = {});
    void showInfo(const BrowserEntry& entry);
    void share(const QString& path, QWidget* anchor);
    void exportFlattened(const QString& path);
    void storeExportedCopy(const std::optional<QString>& destination, FlattenedExport::Output copy);
    QWidget* anchorView(BrowserIndexPath index) const;
    // Asked while exporting: a locked file's password (none: cancelled, an
    // empty text: not needed), and where the copy goes. The defaults show
    // the sheets; tests answer directly.
    std::function<std::optional<QString>(const PdfDocument& document, const QString& fileName)> unlockPassword;
    std::function<std::optional<QString>(const QString& suggestedPath)> chooseSavePath;

    // Folder commands.
    // selectedLength: how much of the text, from its start, is selected first
    // (all of it when absent).
    std::optional<QString> promptForText(const QString& title, const QString& caption, const QString& text,
                                         std::optional<qsizetype> selectedLength = std::nullopt);
    void newFolder();
    void addFolder();
    void renameEntry(const BrowserEntry& entry);
    void duplicateEntry(const QString& path);
    void moveToTrash(const QString& path);
    void removeFromLibrary(const QString& folder);
    void newDocument();
    void revealInFinder(const QString& path);

    const QStringList& trail() const { return m_trail; }
    const std::vector<BrowserSection>& sections() const { return m_sections; }
    ViewMode viewMode() const { return m_viewMode; }
    SortKey sortKey() const { return m_sortKey; }
    QString titleText() const;
    QStringList crumbTitles() const;
    BrowserCollectionView* collectionView() const { return m_collection; }
    DSInputField* searchField() const { return m_searchField; }
    DSLabel* emptyLabel() const { return m_emptyLabel; }
    ChromeIconButton* backButton() const { return m_backButton; }
    DSButton* newFolderButton() const { return m_newFolderButton; }
    DSButton* addFolderButton() const { return m_addFolderButton; }
    DSButton* newDocumentButton() const { return m_newDocumentButton; }
    DSMenuButton* sortMenu() const { return m_sortMenu; }

    static ViewMode storedViewMode();
    static SortKey storedSortKey();

signals:
    // A listing was computed and is now shown.
    void listingApplied();
    // A flattened export ended (stored, cancelled or failed).
    void exportFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Collection data source.
    int numberOfSections() const override;
    int numberOfItems(int section) const override;
    void configureItem(BrowserGridItem* item, BrowserIndexPath index) const override;
    void configureHeader(BrowserSectionHeader* header, int section) const override;
    qreal interitemSpacing(int section) const override;
    qreal lineSpacing(int section) const override;
    QSizeF headerSize(int section) const override;

    void applyListing(LibraryListing::Listing listing);
    void buildView();
    QWidget* buildHeaderBar();
    void refreshCrumbs();
    // Makes the header row fit the page's width: the search field narrows,
    // buttons show only their icons, crumbs fold, and last long names are cut.
    void fitHeader();
    void setTrail(QStringList trail);
    void openPDF(const QString& path);
    void reportError(const QString& message);
    bool isDocumentsFolder(const QString& path) const;

    QStringList m_trail;
    quint64 m_listingGeneration = 0;
    std::vector<BrowserSection> m_sections;
    ViewMode m_viewMode;
    SortKey m_sortKey;
    BrowserCollectionView* m_collection = nullptr;
    DSLabel* m_titleLabel = nullptr;
    DSStackView* m_crumbs = nullptr;
    // The trail's buttons and their whole titles, for folding them when narrow.
    QList<QPointer<DSButton>> m_crumbButtons;
    QStringList m_crumbTitles;
    QList<QPointer<DSLabel>> m_crumbSeparators;
    // The trail's last part, the current folder's name.
    QPointer<DSLabel> m_crumbCurrent;
    ChromeIconButton* m_backButton = nullptr;
    DSButton* m_newFolderButton = nullptr;
    DSButton* m_addFolderButton = nullptr;
    DSButton* m_newDocumentButton = nullptr;
    DSInputField* m_searchField = nullptr;
    QHBoxLayout* m_headerRow = nullptr;
    DSSegmentedView* m_modeTabs = nullptr;
    DSMenuButton* m_sortMenu = nullptr;
    DSLabel* m_emptyLabel = nullptr;
};

} // namespace davu
