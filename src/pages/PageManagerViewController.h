#pragma once
// The page manager: a sheet over the editor in which a copy of the pages is
// reordered, added to, turned, duplicated, deleted and exported. Done hands a
// new document with the annotations moved along to onApply, and only when
// something changed; Cancel drops everything.
#include "interchange/SaveError.h"
#include "model/BlendMode.h"
#include "pages/PageManagerModel.h"
#include "platform/pdf/PdfOutputProtection.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QMenu;

namespace davu {

class DSButton;
class DSSegmentedView;
class ImageStorageService;
class PageGridModel;
class PageGridCollectionView;
class SerialRenderQueue;

class PageManagerViewController : public QDialog {
    Q_OBJECT
public:
    // `originals`: what the annotations read from `document` were read from.
    // `images` is shared with the sheet's workers, which may outlive it.
    PageManagerViewController(const PdfDocument& document, const std::vector<AnyAnnotation>& annotations,
                              const NativeOriginals& originals, std::shared_ptr<ImageStorageService> images,
                              QWidget* parent = nullptr);
    ~PageManagerViewController() override;

    std::function<void(const PageManagerResult&)> onApply;
    std::function<void(int pageIndex)> onOpenPage;
    // Whether the document's pages can still be read from its file, asked
    // before Done or an export reads them: another program may have
    // written into the file since, which the editor then proves still
    // starts with what the document read. False where it was rewritten:
    // the sheet says so and reads nothing. Unset, the pages are read.
    std::function<bool()> sourceStands;
    // What exported PDFs carry: as a rule the protection of the document the
    // sheet was opened on; the password opens them for their check.
    PdfOutputProtection exportProtection;
    std::optional<QString> exportPassword;
    // What the document handed back on apply carries: as a rule the
    // protection of the document the sheet was opened on.
    PdfOutputProtection resultProtection;
    // Answers the delete question without asking (tests).
    std::optional<bool> confirmDeleteOverride;
    // Where "→ My Documents" exports go; the user's Documents folder unless set.
    QString documentsFolder;

    PageManagerModel& model() { return m_model; }
    PageGridCollectionView* grid() const { return m_grid; }
    QWidget* selectionBar() const { return m_selectionBar; }
    QLabel* subtitle() const { return m_subtitle; }
    QLabel* emptyLabel() const { return m_empty; }
    bool hasThumbnail(const PageItem& item) const;
    // The item's card as drawn; null until it is (tests).
    QImage thumbnail(const PageItem& item) const;
    bool isBusy() const { return m_busy > 0; }

    // Brings the card of the document's page `pageIndex` (0-based) into the
    // middle of the grid's view, now or as the sheet shows; the selection
    // stays as it is.
    void revealPage(int pageIndex);

    void selectFilter(int index);
    void toggleSelection(const QUuid& id);
    void toggleSelectAll();
    void clearSelection();
    void applyAndClose();
    void openPageAndClose(const QUuid& id);

    void addBlankPage();
    void addImageFiles(const QStringList& paths);
    void addPdfFiles(const QStringList& paths);
    void rotateSelected();
    void duplicateSelected();
    void deleteSelected();

    // Export of the selected pages, or of all when none is selected. A
    // target of none asks the user; a folder of none means Documents.
    void exportPdf(bool toDocuments, const std::optional<QString>& target = std::nullopt);
    void exportPngs(bool toDocuments, const std::optional<QString>& folder = std::nullopt);
    void sharePdf(QWidget* anchor);
    void sharePngs(QWidget* anchor);
    QMenu* makeExportMenu(QWidget* anchor);
    QMenu* makeAddMenu();

    // The last message an alert or export showed (tests); alerts are not
    // shown while `quiet` is set.
    QString lastMessage() const { return m_lastMessage; }
    bool quiet = false;
    // The files the last share handed to the share menu.
    QStringList lastShared() const { return m_lastShared; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

signals:
    // An export finished (successfully or not).
    void exportFinished();

private:
    // Builds, protects and hands on the result when pages changed; false
    // (the failure shown, with its reason) when it could not be made.
    bool applyChanges();
    void showNotArranged(const PdfError& error);
    // Whether the document's file stands (sourceStands); where it does
    // not, says so under `title` and answers false.
    bool sourceReadable(const QString& title);
    // True (and said) when any of `positions` is a page that cannot be read.
    bool refuseUnreadable(const QList<int>& positions);
    // The positions an export takes: the selected ones, else all.
    QList<int> positionsToExport() const;
    void showAlert(const QString& title, const QString& message);
    // The sheet is built in these steps, in this order.
    void wireGridModel();
    void wireGrid();
    QHBoxLayout* buildHeader();
    QHBoxLayout* buildToolbar();
    QWidget* buildGridArea();
    void buildSelectionBar(QWidget* gridArea);
    void layOutSheet(QHBoxLayout* header, QHBoxLayout* toolbar, QWidget* divider, QWidget* gridArea);
    void followGridArea(QWidget* gridArea);

    QList<PageItem> itemsToExport() const;
    void reloadGrid();
    void updateSelectionUI();
    void loadThumbnail(const PageItem& item);
    void thumbnailReady(const QString& key, const QImage& image);
    void scrollToRevealedPage();
    void showFailure();
    // An export's failure, saying why.
    void showFailure(const SaveError& error);
    // The end of a share: the menu over the copies, or the failure.
    void finishShare(const QStringList& paths, const std::optional<SaveError>& failed, QWidget* anchor);
    void showDone(const QString& message, const QString& path);
    void setBusy(bool busy);

    PageManagerModel m_model;
    std::shared_ptr<ImageStorageService> m_images;
    BlendModes m_blendModes; // of the annotations read from the document
    PageGridModel* m_gridModel;
    PageGridCollectionView* m_grid;
    SerialRenderQueue* m_queue;
    QHash<QString, QImage> m_thumbs;
    struct SourceCopy;
    std::shared_ptr<SourceCopy> m_sourceCopy;
    QLabel* m_subtitle;
    QLabel* m_empty;
    DSSegmentedView* m_filter;
    DSButton* m_selectAll;
    QWidget* m_selectionBar;
    QLabel* m_selectionCount;
    DSButton* m_rotate;
    DSButton* m_duplicate;
    DSButton* m_delete;
    std::function<void()> m_placeSelectionBar;
    std::optional<int> m_revealedPage;
    int m_busy = 0;
    QString m_lastMessage;
    QStringList m_lastShared;
};

} // namespace davu
