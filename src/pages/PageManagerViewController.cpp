#include "pages/PageManagerViewController.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSPalette.h"
#include "design/DSSegmentButton.h"
#include "design/DSSegmentedView.h"
#include "design/Theme.h"
#include "design/WidgetText.h"
#include "pages/PageGridCollectionView.h"
#include "pages/PagesLook.h"
#include "pages/SerialRenderQueue.h"
#include "strings/Strings.h"
#include "tools/export/PDFExportService.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QVBoxLayout>

namespace davu {

// The open document's own pages are drawn from a copy made on the worker, so
// thumbnails never wait on (or hold up) the editor's document.
struct PageManagerViewController::SourceCopy {
    PdfDocument source;
    PdfDocument copy;
};

namespace {
void colorLabel(QLabel* label, const DSColor& color, double size, QFont::Weight weight)
{
    label->setFont(DSFont::system(size, weight));
    PagesLook::textColor(label, color);
}

void paintBackground(QWidget* w, const DSColor& color)
{
    PagesLook::background(w, color);
}

// The floating bar shown while pages are selected: a dark rounded pill.
class SelectionBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 50));
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, 0), 14, 14);
        p.setBrush(DSPalette::inverseBackground().current());
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 14, 14);
    }
};

// The grid's card turned by the item's own quarter turns on top of the page's.
QImage turned(const QImage& image, int degrees)
{
    if (image.isNull() || degrees % 360 == 0)
        return image;
    QImage out = image.transformed(QTransform().rotate(degrees));
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}
} // namespace

PageManagerViewController::PageManagerViewController(const PdfDocument& document,
                                                     const std::vector<AnyAnnotation>& annotations,
                                                     ImageStorageService* images, QWidget* parent)
    : QDialog(parent)
    , m_model(document, annotations)
    , m_images(images)
    , m_gridModel(new PageGridModel(this))
    , m_grid(new PageGridCollectionView(this))
    , m_queue(new SerialRenderQueue(this))
    , m_subtitle(new QLabel(this))
    , m_empty(new QLabel(Strings::pageManagerEmpty(), this))
{
    setWindowTitle(Strings::pageManagerNavTitle());
    setModal(true);
    resize(900, 640);
    paintBackground(this, DSPalette::surface());

    m_gridModel->countProvider = [this] { return int(m_model.visibleIndexes().size()); };
    m_gridModel->cardProvider = [this](int row) {
        PageCard card;
        const QList<int> visible = m_model.visibleIndexes();
        if (row < 0 || row >= visible.size())
            return card;
        const PageItem& item = m_model.items()[visible[row]];
        card.number = visible[row] + 1;
        card.annotationCount = int(item.annotations.size());
        card.checked = m_model.selectedIDs().contains(item.id);
        // Before its thumbnail arrives the card already has the page's shape.
        const QSizeF size = item.page.displaySize();
        const int turn = ((item.rotation - item.page.rotation()) % 360 + 360) % 360;
        card.shownSize = turn == 90 || turn == 270 ? size.transposed() : size;
        card.thumbnail = m_thumbs.value(PageManagerModel::thumbnailKey(item));
        if (card.thumbnail.isNull())
            const_cast<PageManagerViewController*>(this)->loadThumbnail(item);
        return card;
    };
    m_grid->setModel(m_gridModel);
    m_grid->canDrag = [this] { return m_model.filter() == PageFilter::all; };
    m_grid->onToggle = [this](int row) {
        const QList<int> visible = m_model.visibleIndexes();
        if (row >= 0 && row < visible.size())
            toggleSelection(m_model.items()[visible[row]].id);
    };
    m_grid->onDoubleClick = [this](int row) {
        const QList<int> visible = m_model.visibleIndexes();
        if (row >= 0 && row < visible.size())
            openPageAndClose(m_model.items()[visible[row]].id);
    };
    m_grid->onMove = [this](const QList<int>& rows, int before) {
        if (m_model.filter() != PageFilter::all)
            return;
        m_model.moveItems(rows, before);
        reloadGrid();
    };
    connect(m_queue, &SerialRenderQueue::ready, this, &PageManagerViewController::thumbnailReady);

    // Header: title, subtitle and hint; Cancel and Done.
    auto* title = new QLabel(Strings::pageManagerNavTitle(), this);
    colorLabel(title, DSPalette::textPrimary(), 17, QFont::Bold);
    colorLabel(m_subtitle, DSPalette::textSecondary(), 12.5, QFont::Normal);
    auto* hint = new QLabel(QStringLiteral("\u00B7  ") + Strings::pageManagerOpenHint(), this);
    colorLabel(hint, DSPalette::textTertiary(), 12.5, QFont::Normal);
    auto* subtitleRow = new QHBoxLayout;
    subtitleRow->setSpacing(6);
    subtitleRow->addWidget(m_subtitle);
    subtitleRow->addWidget(hint, 1);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(title);
    titles->addLayout(subtitleRow);
    auto* cancel = new DSButton(Strings::commonCancel(), std::nullopt, DSButton::Style::secondary, false,
                                [this] { reject(); }, 32, this);
    auto* done = new DSButton(Strings::pageManagerDone(), std::nullopt, DSButton::Style::primary, false,
                              [this] { applyAndClose(); }, 32, this);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addLayout(titles, 1);
    header->addWidget(cancel);
    header->addWidget(done);

    // Toolbar: filter, Add Page, Export, Select All.
    m_filter = new DSSegmentedView({{Strings::pageManagerSegmentAll(), 0, std::nullopt},
                                    {Strings::pageManagerSegmentAnnotated(), 0, std::nullopt}},
                                   false, false, this);
    m_filter->onSelect = [this](int index) { selectFilter(index); };
    auto* add = new DSButton(Strings::pageManagerAdd(), QStringLiteral("ui-doc-plus"), DSButton::Style::outline, true,
                             {}, 30, this);
    add->setHandler([this, add] { makeAddMenu()->popup(add->mapToGlobal(QPoint(0, add->height() + 4))); });
    auto* exportButton = new DSButton(Strings::pageManagerExport(), QStringLiteral("ui-export"),
                                      DSButton::Style::outline, true, {}, 30, this);
    exportButton->setHandler([this, exportButton] {
        makeExportMenu(exportButton)->popup(exportButton->mapToGlobal(QPoint(0, exportButton->height() + 4)));
    });
    m_selectAll = new DSButton(Strings::pageManagerSelectAll(), QStringLiteral("ui-checkmark"), DSButton::Style::ghost,
                               false, [this] { toggleSelectAll(); }, 30, this);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    toolbar->addWidget(m_filter);
    toolbar->addStretch(1);
    toolbar->addWidget(add);
    toolbar->addWidget(exportButton);
    toolbar->addSpacing(6);
    toolbar->addWidget(m_selectAll);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    paintBackground(divider, DSPalette::border());

    // The grid area with the empty label and the floating selection bar.
    auto* gridArea = new QWidget(this);
    paintBackground(gridArea, DSPalette::canvas());
    m_grid->setParent(gridArea);
    m_grid->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    auto* gridLayout = new QVBoxLayout(gridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(m_grid);
    colorLabel(m_empty, DSPalette::textSecondary(), 13, QFont::Normal);
    m_empty->setParent(gridArea);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->hide();

    m_selectionBar = new SelectionBar(gridArea);
    m_selectionCount = new QLabel(m_selectionBar);
    m_selectionCount->setFont(DSFont::system(12.5, QFont::DemiBold));
    m_selectionCount->setStyleSheet(QStringLiteral("color: white;"));
    m_rotate = new DSButton(Strings::pageManagerRotate(), QStringLiteral("ui-rotate"), DSButton::Style::hud, false,
                            [this] { rotateSelected(); }, 32, m_selectionBar);
    m_duplicate = new DSButton(Strings::pageManagerDuplicate(), QStringLiteral("ui-duplicate"), DSButton::Style::hud,
                               false, [this] { duplicateSelected(); }, 32, m_selectionBar);
    auto* barExport = new DSButton(Strings::pageManagerExport(), QStringLiteral("ui-export"), DSButton::Style::hud,
                                   false, {}, 32, m_selectionBar);
    barExport->setHandler([this, barExport] {
        makeExportMenu(barExport)->popup(barExport->mapToGlobal(QPoint(0, barExport->height() + 4)));
    });
    m_delete = new DSButton(Strings::pageManagerDelete(), QStringLiteral("ui-trash"), DSButton::Style::hudDanger,
                            false, [this] { deleteSelected(); }, 32, m_selectionBar);
    auto* close = new DSButton(QString(), QStringLiteral("ui-close"), DSButton::Style::hud, false,
                               [this] { clearSelection(); }, 32, m_selectionBar);
    close->setToolTip(Strings::pageManagerDeselectAll());
    auto* barRow = new QHBoxLayout(m_selectionBar);
    barRow->setContentsMargins(14, 6, 6, 6);
    barRow->setSpacing(4);
    barRow->addWidget(m_selectionCount);
    barRow->addSpacing(10);
    for (QWidget* w : {static_cast<QWidget*>(m_rotate), static_cast<QWidget*>(m_duplicate),
                       static_cast<QWidget*>(barExport), static_cast<QWidget*>(m_delete), static_cast<QWidget*>(close)})
        barRow->addWidget(w);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 18, 0, 0);
    layout->setSpacing(0);
    auto* top = new QVBoxLayout;
    top->setContentsMargins(24, 0, 24, 14);
    top->setSpacing(14);
    top->addLayout(header);
    top->addLayout(toolbar);
    layout->addLayout(top);
    layout->addWidget(divider);
    layout->addWidget(gridArea, 1);
    gridArea->installEventFilter(this);

    // The floating pieces follow the grid area's size.
    auto place = [this, gridArea] {
        m_empty->setGeometry(gridArea->rect());
        m_selectionBar->adjustSize();
        const QSize s = m_selectionBar->sizeHint();
        m_selectionBar->setGeometry((gridArea->width() - s.width()) / 2, gridArea->height() - 20 - s.height(),
                                    s.width(), s.height());
        m_selectionBar->raise();
    };
    QMetaObject::invokeMethod(this, place, Qt::QueuedConnection);
    m_placeSelectionBar = place;

    reloadGrid();
}

PageManagerViewController::~PageManagerViewController() = default;

bool PageManagerViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && m_placeSelectionBar)
        m_placeSelectionBar();
    return QDialog::eventFilter(watched, event);
}

bool PageManagerViewController::hasThumbnail(const PageItem& item) const
{
    return m_thumbs.contains(PageManagerModel::thumbnailKey(item));
}

void PageManagerViewController::reloadGrid()
{
    m_gridModel->reload();
    const int all = int(m_model.items().size()), annotated = m_model.annotatedCount();
    const auto& buttons = m_filter->buttons();
    if (buttons.size() == 2) {
        buttons[0]->setCount(all);
        buttons[1]->setCount(annotated);
    }
    m_empty->setVisible(m_model.filter() == PageFilter::annotated && m_model.visibleIndexes().isEmpty());
    updateSelectionUI();
}

void PageManagerViewController::updateSelectionUI()
{
    const int n = int(m_model.selectedIDs().size());
    m_rotate->setEnabled(n > 0);
    m_duplicate->setEnabled(n > 0);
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
    if (m_placeSelectionBar)
        m_placeSelectionBar();
}

void PageManagerViewController::loadThumbnail(const PageItem& item)
{
    const QString key = PageManagerModel::thumbnailKey(item);
    if (m_thumbs.contains(key) || m_queue->isQueued(key))
        return;
    const int order = m_model.indexOf(item.id);
    ImageStorageService* images = m_images;
    if (!m_sourceCopy)
        m_sourceCopy = std::make_shared<SourceCopy>(SourceCopy{m_model.source(), {}});
    // Only pages of the open document are read from the copy; the others
    // belong to documents only the sheet uses.
    const bool fromSource = item.page.document() == m_model.source() && item.originalNumber.has_value();
    const int sourceIndex = item.originalNumber.value_or(0) - 1;
    // The item's page is never changed while the sheet runs (a turn is kept
    // in the item), so the worker reads it safely under the document's lock.
    m_queue->enqueue(key, order,
                     [page = item.page, annotations = item.annotations, images, rotation = item.rotation,
                      copy = m_sourceCopy, fromSource, sourceIndex] {
                         PdfPage drawn = page;
                         // One job at a time, so the copy is made once, here.
                         if (fromSource) {
                             if (copy->copy.isNull())
                                 if (auto made = copy->source.clone(); made.ok())
                                     copy->copy = made.value();
                             if (!copy->copy.isNull() && !copy->copy.page(sourceIndex).isNull())
                                 drawn = copy->copy.page(sourceIndex);
                         }
                         const QImage image = PDFExportService::pageImage(drawn, annotations, images, 344, PdfBox::Media);
                         return turned(image, rotation - page.rotation());
                     });
}

void PageManagerViewController::thumbnailReady(const QString& key, const QImage& image)
{
    m_thumbs.insert(key, image);
    const QList<int> visible = m_model.visibleIndexes();
    for (int row = 0; row < visible.size(); ++row)
        if (PageManagerModel::thumbnailKey(m_model.items()[visible[row]]) == key)
            m_gridModel->changed(row);
}

void PageManagerViewController::selectFilter(int index)
{
    m_model.setFilter(index == 1 ? PageFilter::annotated : PageFilter::all);
    m_filter->setSelectedIndex(index == 1 ? 1 : 0);
    reloadGrid();
}

void PageManagerViewController::toggleSelection(const QUuid& id)
{
    m_model.toggleSelection(id);
    const QList<int> visible = m_model.visibleIndexes();
    const int at = m_model.indexOf(id);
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

void PageManagerViewController::applyAndClose()
{
    if (m_model.didChange() && onApply) {
        auto result = m_model.buildResult();
        if (!result.ok() || !resultProtection.protect(result.value().document).ok()) {
            showFailure();
            return;
        }
        onApply(result.value());
    }
    accept();
}

void PageManagerViewController::openPageAndClose(const QUuid& id)
{
    const int position = m_model.indexOf(id);
    if (position < 0)
        return;
    if (m_model.didChange() && onApply) {
        auto result = m_model.buildResult();
        if (!result.ok() || !resultProtection.protect(result.value().document).ok()) {
            showFailure();
            return;
        }
        onApply(result.value());
    }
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
    m_filter->setSelectedIndex(0);
    reloadGrid();
}

void PageManagerViewController::addImageFiles(const QStringList& paths)
{
    QList<QImage> images;
    for (const QString& path : paths) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull())
            images << image;
    }
    if (m_model.addImagePages(images) == 0) {
        showFailure();
        return;
    }
    m_filter->setSelectedIndex(0);
    reloadGrid();
}

void PageManagerViewController::addPdfFiles(const QStringList& paths)
{
    if (m_model.addPdfPages(paths) == 0) {
        showFailure();
        return;
    }
    m_filter->setSelectedIndex(0);
    reloadGrid();
}

void PageManagerViewController::rotateSelected()
{
    if (m_model.selectedIDs().isEmpty())
        return;
    m_model.rotateSelected();
    reloadGrid();
}

void PageManagerViewController::duplicateSelected()
{
    if (m_model.selectedIDs().isEmpty())
        return;
    m_model.duplicateSelected();
    reloadGrid();
}

void PageManagerViewController::deleteSelected()
{
    const int n = int(m_model.selectedIDs().size());
    if (n == 0)
        return;
    if (!m_model.canDeleteSelection()) {
        m_lastMessage = Strings::pageManagerCannotDeleteMsg();
        if (!quiet)
            QMessageBox::information(this, Strings::pageManagerCannotDelete(), Strings::pageManagerCannotDeleteMsg());
        return;
    }
    bool remove = false;
    if (confirmDeleteOverride) {
        remove = *confirmDeleteOverride;
    } else {
        QMessageBox box(QMessageBox::Warning, Strings::format(Strings::pageManagerDeleteTitleFormat(), n),
                        Strings::pageManagerDeleteMsg(), QMessageBox::NoButton, this);
        QPushButton* yes = box.addButton(mnemonicSafe(Strings::commonDelete()), QMessageBox::DestructiveRole);
        box.addButton(mnemonicSafe(Strings::commonCancel()), QMessageBox::RejectRole);
        box.exec();
        remove = box.clickedButton() == yes;
    }
    if (!remove)
        return;
    m_model.removeSelected();
    reloadGrid();
}

} // namespace davu
