/*
 * Runs the page manager's dialog: user actions become changes to the model, and the grid, counts
 * and buttons are then refreshed from it. The model sends no signals here, so a method that
 * changes it must call reloadGrid(), or updateSelectionUI() when only the selection moved.
 * Thumbnails are drawn by jobs on a queue and cached under the model's key, which names the item's
 * present look. Leaving with changes goes through applyChanges(), which checks the source, builds
 * the result, protects it and only then hands it to onApply; a failure at any step leaves the
 * dialog open.
 */
#include "pages/PageManagerViewController.h"

#include "design/DSButton.h"
#include "design/DSSegmentButton.h"
#include "design/DSSegmentedView.h"
#include "design/Theme.h"
#include "design/WidgetText.h"
#include "interchange/SaveErrorText.h"
#include "pages/PageExport.h"
#include "pages/PageGridCollectionView.h"
#include "pages/SerialRenderQueue.h"
#include "strings/Strings.h"
#include "tools/export/PDFExportService.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>

#include <utility>

namespace davu {

// The open document's own pages are drawn from a copy made on the worker, so
// thumbnails never wait on (or hold up) the editor's document.
struct PageManagerViewController::SourceCopy {
    // The document to clone. The jobs share this struct by pointer, so it lives as long as one of
    // them still needs it.
    PdfDocument source;
    // Null until the first job for one of the document's own pages makes it.
    PdfDocument copy;
};

namespace {
// The grid's card turned by the item's own quarter turns on top of the page's.
QImage turned(const QImage& image, int degrees)
{
    // Degrees may be negative: an item at 0 on a page stored at 90 gives -90. Whole turns return
    // the image as it is.
    if (image.isNull() || degrees % 360 == 0)
        return image;
    QImage out = image.transformed(QTransform().rotate(degrees));
    // Set on the result so that the turned image is shown at the same scale as the unturned one.
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}
} // namespace

PageManagerViewController::~PageManagerViewController() = default;

bool PageManagerViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The placing callback may not be set yet, so it is tested first. The event is only observed
    // and still goes on to the base class.
    if (event->type() == QEvent::Resize && m_placeSelectionBar)
        m_placeSelectionBar();
    return QDialog::eventFilter(watched, event);
}

void PageManagerViewController::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event); // the grid has its size by now
    scrollToRevealedPage();
}

void PageManagerViewController::revealPage(int pageIndex)
{
    // Kept until the dialog is visible, since scrolling needs a grid that has its size;
    // showEvent() then picks it up. The index is 0-based.
    m_revealedPage = pageIndex;
    if (isVisible())
        scrollToRevealedPage();
}

// Once: a sheet shown again later keeps where the user scrolled it.
void PageManagerViewController::scrollToRevealedPage()
{
    // Taken and cleared in one step, so the request is used up even when the page turns out to be
    // deleted or hidden by the filter.
    const std::optional<int> page = std::exchange(m_revealedPage, std::nullopt);
    if (!page)
        return;
    // Found by its number in the document alone: a page the document cannot
    // read holds no page to say whose it is, and only the document's own
    // pages have a number.
    const QList<int> visible = m_model.visibleIndexes();
    for (int row = 0; row < visible.size(); ++row) {
        const PageItem& item = m_model.items()[visible[row]];
        // Numbers are 1-based, so page 0 looks for number 1. An item without a number compares
        // unequal to any value and is passed over.
        if (item.originalNumber == *page + 1) {
            m_grid->scrollTo(m_gridModel->index(row), QAbstractItemView::PositionAtCenter);
            return;
        }
    }
}

bool PageManagerViewController::hasThumbnail(const PageItem& item) const
{
    return m_thumbs.contains(PageManagerModel::thumbnailKey(item));
}

// Gives a null image while the thumbnail has not been delivered yet.
QImage PageManagerViewController::thumbnail(const PageItem& item) const
{
    return m_thumbs.value(PageManagerModel::thumbnailKey(item));
}

void PageManagerViewController::reloadGrid()
{
    m_gridModel->reload();
    const int all = int(m_model.items().size()), annotated = m_model.annotatedCount();
    const auto& buttons = m_filter->buttons();
    // Counts are set only when the filter has both its buttons, the first for all pages and the
    // second for annotated ones.
    if (buttons.size() == 2) {
        buttons[0]->setCount(all);
        buttons[1]->setCount(annotated);
    }
    // The hint belongs to the annotated filter alone.
    m_empty->setVisible(m_model.filter() == PageFilter::annotated && m_model.visibleIndexes().isEmpty());
    updateSelectionUI();
}

void PageManagerViewController::updateSelectionUI()
{
    // Counts ids, so selected items hidden by the filter are included.
    const int n = int(m_model.selectedIDs().size());
    m_rotate->setEnabled(n > 0);
    m_duplicate->setEnabled(n > 0);
    // Stays enabled even with every page selected; deleteSelected() then explains why that is
    // refused.
    m_delete->setEnabled(n > 0);
    m_selectionBar->setVisible(n > 0);
    m_selectionCount->setText(
        Strings::countText(n, Strings::pageManagerSelectedCountOne(), Strings::pageManagerSelectedCountFormat()));
    const int count = int(m_model.items().size());
    if (n > 0)
        m_subtitle->setText(Strings::format(Strings::pageManagerSelectedFormat(), n));
    else
        m_subtitle->setText(Strings::format(count == 1 ? Strings::pageManagerPageCountSingularFormat()
                                                       : Strings::pageManagerPageCountPluralFormat(),
                                            count));
    const QString selectTitle =
        m_model.allVisibleSelected() ? Strings::pageManagerDeselectAll() : Strings::pageManagerSelectAll();
    m_selectAll->setTitle(selectTitle);
    m_selectAll->setToolTip(selectTitle);
    m_selectAll->setAccessibleName(selectTitle);
    // Comes last because the new count text can change the bar's width.
    if (m_placeSelectionBar)
        m_placeSelectionBar();
}

void PageManagerViewController::loadThumbnail(const PageItem& item)
{
    const QString key = PageManagerModel::thumbnailKey(item);
    // A card may ask again before its image arrives; a key already drawn or waiting is not queued
    // twice.
    if (m_thumbs.contains(key) || m_queue->isQueued(key))
        return;
    const int order = m_model.indexOf(item.id);
    std::shared_ptr<ImageStorageService> images = m_images;
    // Created with the first request and shared by the later ones, so one clone serves all
    // thumbnails.
    if (!m_sourceCopy)
        m_sourceCopy = std::make_shared<SourceCopy>(SourceCopy{m_model.source(), {}});
    // Only pages of the open document are read from the copy; the others
    // belong to documents only the sheet uses.
    const bool fromSource = item.page.document() == m_model.source() && item.originalNumber.has_value();
    // Number 1 gives index 0. An item without a number gives -1, which the job does not use, as
    // fromSource is then false.
    const int sourceIndex = item.originalNumber.value_or(0) - 1;
    // The item's page is never changed while the sheet runs (a turn is kept
    // in the item), so the worker reads it safely under the document's lock.
    m_queue->enqueue(key, order,
                     [page = item.page, annotations = m_model.shownAnnotations(item), images, rotation = item.rotation,
                      copy = m_sourceCopy, fromSource, sourceIndex, blendModes = m_blendModes] {
                         PdfPage drawn = page;
                         // One job at a time, so the copy is made once, here.
                         if (fromSource) {
                             // If cloning fails the copy stays null: this job draws from the
                             // item's own page, and the next one tries again.
                             if (copy->copy.isNull())
                                 if (auto made = copy->source.clone(); made.ok())
                                     copy->copy = made.value();
                             if (!copy->copy.isNull() && !copy->copy.page(sourceIndex).isNull())
                                 drawn = copy->copy.page(sourceIndex);
                         }
                         const QImage image = PDFExportService::pageImage(drawn, annotations, images.get(), 344,
                                                                          PdfBox::Media, blendModes);
                         // The drawing already has the page's own rotation, so only the difference
                         // is added: an item at 180 on a page stored at 90 is turned by 90.
                         return turned(image, rotation - page.rotation());
                     });
}

void PageManagerViewController::thumbnailReady(const QString& key, const QImage& image)
{
    // Stored even if the item was turned or deleted while the job ran. Only rows whose present key
    // is this one are redrawn, and turning back to that state finds the image ready.
    m_thumbs.insert(key, image);
    const QList<int> visible = m_model.visibleIndexes();
    for (int row = 0; row < visible.size(); ++row)
        if (PageManagerModel::thumbnailKey(m_model.items()[visible[row]]) == key)
            m_gridModel->changed(row);
}

void PageManagerViewController::selectFilter(int index)
{
    // Index 1 is the annotated filter; any other value falls back to all pages.
    m_model.setFilter(index == 1 ? PageFilter::annotated : PageFilter::all);
    m_filter->setSelectedIndex(index == 1 ? 1 : 0);
    reloadGrid();
}

void PageManagerViewController::toggleSelection(const QUuid& id)
{
    m_model.toggleSelection(id);
    const QList<int> visible = m_model.visibleIndexes();
    const int at = m_model.indexOf(id);
    // Turns the position in the whole list into a grid row: with [1, 3] visible, position 3 is row
    // 1. The result is -1 for an item the filter hides or an unknown id, and then no row is
    // redrawn.
    const int row = int(visible.indexOf(at));
    if (row >= 0)
        m_gridModel->changed(row);
    updateSelectionUI();
}

void PageManagerViewController::toggleSelectAll()
{
    m_model.toggleSelectAll();
    reloadGrid();
}

void PageManagerViewController::clearSelection()
{
    m_model.clearSelection();
    reloadGrid();
}

// True means the dialog may close, which includes having nothing to apply or nobody to give it to.
// On false a message has been recorded and the model keeps its edits, so the user can try again.
bool PageManagerViewController::applyChanges()
{
    if (!m_model.didChange() || !onApply)
        return true;
    // Asked before building, which reads the pages from the source.
    if (!sourceReadable(Strings::pageManagerNotArrangedTitle()))
        return false;
    auto result = m_model.buildResult(m_images.get());
    if (!result.ok()) {
        showNotArranged(result.error());
        return false;
    }
    // Protection is put on before the document leaves this method, so a failure here means onApply
    // is never called and the editor keeps the document it has.
    if (PdfStatus protectedAlike = resultProtection.protect(result.value().document); !protectedAlike.ok()) {
        showAlert(Strings::pageManagerNotArrangedTitle(),
                  saveErrorText(SaveError{SaveErrorReason::EncryptionFailed, protectedAlike.error().message}));
        return false;
    }
    onApply(result.value());
    return true;
}

// The cases that can name pages are tested first. The same two codes without a page list fall
// through to the general text, so a message never has an empty list in it; other errors use the
// wording for failed saves.
void PageManagerViewController::showNotArranged(const PdfError& error)
{
    const QString pages = Strings::pageList(error.pages);
    if (error.code == PdfErrorCode::PagesUnreadable && !error.pages.isEmpty())
        showAlert(Strings::pageManagerNotArrangedTitle(),
                  Strings::format(Strings::pageManagerNotArrangedHeld(), pages));
    else if (error.code == PdfErrorCode::NotInPlace && !error.pages.isEmpty())
        showAlert(Strings::pageManagerNotArrangedTitle(),
                  Strings::format(Strings::pageManagerNotArrangedDamaged(), pages));
    else if (error.code == PdfErrorCode::NotInPlace || error.code == PdfErrorCode::PagesUnreadable)
        showAlert(Strings::pageManagerNotArrangedTitle(), Strings::pageManagerNotArrangedGeneral());
    else
        showAlert(Strings::pageManagerNotArrangedTitle(), saveErrorText(PageExport::saveErrorOf(error)));
}

bool PageManagerViewController::sourceReadable(const QString& title)
{
    // Without a callback to ask, the source counts as readable.
    if (!sourceStands || sourceStands())
        return true;
    showAlert(title, Strings::saveErrSourceChanged());
    return false;
}

// True means the action was refused and the user told. One unreadable page refuses the action for
// the whole selection, although the model itself would skip such pages and change the rest.
bool PageManagerViewController::refuseUnreadable(const QList<int>& positions)
{
    const QList<int> unreadable = m_model.unreadableAmong(positions);
    if (unreadable.isEmpty())
        return false;
    showAlert(Strings::pageManagerUnreadableTitle(),
              Strings::format(Strings::pageManagerUnreadableRefused(), Strings::pageList(unreadable)));
    return true;
}

void PageManagerViewController::showAlert(const QString& title, const QString& message)
{
    // Recorded even when `quiet` keeps the box from being shown.
    m_lastMessage = message;
    if (!quiet)
        QMessageBox::warning(this, title, message);
}

void PageManagerViewController::applyAndClose()
{
    if (applyChanges())
        accept();
}

void PageManagerViewController::openPageAndClose(const QUuid& id)
{
    // Taken before applying, and still right afterwards: the result has its pages in the order of
    // the items, so this position is the page's index in the new document.
    const int position = m_model.indexOf(id);
    if (position < 0)
        return;
    if (!applyChanges())
        return;
    // The dialog is accepted before the page is opened, and onApply has already run if there were
    // changes.
    accept();
    if (onOpenPage)
        onOpenPage(position);
}

void PageManagerViewController::addBlankPage()
{
    if (!m_model.addBlankPage().ok()) {
        showFailure();
        return;
    }
    // The model has gone back to showing all pages by itself; the filter control has to be set to
    // match.
    m_filter->setSelectedIndex(0);
    reloadGrid();
}

void PageManagerViewController::addImageFiles(const QStringList& paths)
{
    QList<QImage> images;
    for (const QString& path : paths) {
        QImageReader reader(path);
        // Applies the orientation stored in the image file, so a photo taken sideways becomes an
        // upright page.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull())
            images << image;
    }
    // The failure message appears only when nothing was added; if some images work, the others are
    // skipped without a word.
    if (m_model.addImagePages(images) == 0) {
        showFailure();
        return;
    }
    m_filter->setSelectedIndex(0);
    reloadGrid();
}

void PageManagerViewController::addPdfFiles(const QStringList& paths)
{
    QList<PageManagerModel::LeftOut> leftOut;
    const int added = m_model.addPdfPages(paths, &leftOut);
    // A PDF that opened but has no readable page adds nothing and yet has an entry in leftOut, so
    // it gets the message below instead of the general failure.
    if (added == 0 && leftOut.isEmpty()) {
        showFailure();
        return;
    }
    if (added > 0) {
        m_filter->setSelectedIndex(0);
        reloadGrid();
    }
    for (const PageManagerModel::LeftOut& file : leftOut)
        showAlert(Strings::pageManagerUnreadableTitle(),
                  Strings::format(Strings::pageManagerPdfPagesLeftOut(), QFileInfo(file.path).fileName(),
                                  Strings::pageList(file.pages)));
}

void PageManagerViewController::rotateSelected()
{
    // The selection is tested first, so an empty one does nothing and shows no message.
    if (m_model.selectedIDs().isEmpty() || refuseUnreadable(m_model.selectedIndices()))
        return;
    m_model.rotateSelected();
    reloadGrid();
}

void PageManagerViewController::duplicateSelected()
{
    // Refused before the model is touched, so a mixed selection never ends up partly duplicated.
    if (m_model.selectedIDs().isEmpty() || refuseUnreadable(m_model.selectedIndices()))
        return;
    m_model.duplicateSelected();
    reloadGrid();
}

void PageManagerViewController::deleteSelected()
{
    const int n = int(m_model.selectedIDs().size());
    if (n == 0)
        return;
    // Checked before asking, so the user is not made to confirm a deletion that would then be
    // refused.
    if (!m_model.canDeleteSelection()) {
        m_lastMessage = Strings::pageManagerCannotDeleteMsg();
        if (!quiet)
            QMessageBox::information(this, Strings::pageManagerCannotDelete(), Strings::pageManagerCannotDeleteMsg());
        return;
    }
    bool remove = false;
    // A preset answer takes the place of the question, and no box is opened.
    if (confirmDeleteOverride) {
        remove = *confirmDeleteOverride;
    } else {
        QMessageBox box(QMessageBox::Warning, Strings::format(Strings::pageManagerDeleteTitleFormat(), n),
                        Strings::pageManagerDeleteMsg(), QMessageBox::NoButton, this);
        QPushButton* yes = box.addButton(mnemonicSafe(Strings::commonDelete()), QMessageBox::DestructiveRole);
        box.addButton(mnemonicSafe(Strings::commonCancel()), QMessageBox::RejectRole);
        box.exec();
        // Only the delete button counts as consent; cancelling or closing the box keeps the pages.
        remove = box.clickedButton() == yes;
    }
    if (!remove)
        return;
    // Also clears the selection, so the reload below hides the selection bar.
    m_model.removeSelected();
    reloadGrid();
}

} // namespace davu
