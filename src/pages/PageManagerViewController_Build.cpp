/*
 * Puts the sheet's widgets together and ties them to the page model. The constructor runs the
 * build steps in a fixed order, because later steps use what earlier ones made: the bar needs the
 * grid area, and its placement needs the bar. The grid asks the providers for a count and for
 * cards, which are read from m_model at that moment, with pictures from m_thumbs. A card without a
 * picture starts its loading, and the render queue reports back through thumbnailReady. Clicks
 * come in as rows and are turned into item ids before the sheet acts on them.
 */
#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSPalette.h"
#include "design/DSSegmentedView.h"
#include "pages/PageGridCollectionView.h"
#include "pages/PageManagerViewController.h"
#include "pages/PagesLook.h"
#include "pages/SerialRenderQueue.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace davu {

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
    // Two rounded shapes of equal size are drawn 2 pixels apart. In a bar 44 high the faint black
    // one spans 2 to 44 and the pill 0 to 42, so a 2 pixel shadow shows along the lower edge. The
    // shadow has to come first, or it would darken the pill.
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

// The hairline between the toolbar and the grid.
QWidget* makeDivider(QWidget* parent)
{
    auto* divider = new QWidget(parent);
    divider->setFixedHeight(1);
    paintBackground(divider, DSPalette::border());
    return divider;
}
} // namespace

// m_subtitle and m_empty exist before the build steps run, which only style and place them.
// m_filter, m_selectAll, m_selectionBar and the bar's buttons have no value until buildToolbar and
// buildSelectionBar set them, so nothing may use them earlier; the first reloadGrid comes after
// all of them.
PageManagerViewController::PageManagerViewController(const PdfDocument& document,
                                                     const std::vector<AnyAnnotation>& annotations,
                                                     const NativeOriginals& originals,
                                                     std::shared_ptr<ImageStorageService> images, QWidget* parent)
    : QDialog(parent), m_model(document, annotations, originals), m_images(std::move(images)),
      m_blendModes(originals.blendModes()), m_gridModel(new PageGridModel(this)),
      m_grid(new PageGridCollectionView(this)), m_queue(new SerialRenderQueue(this)), m_subtitle(new QLabel(this)),
      m_empty(new QLabel(Strings::pageManagerEmpty(), this))
{
    setWindowTitle(Strings::pageManagerNavTitle());
    setModal(true);
    resize(900, 640);
    paintBackground(this, DSPalette::surface());

    wireGridModel();
    wireGrid();
    QHBoxLayout* header = buildHeader();
    QHBoxLayout* toolbar = buildToolbar();
    QWidget* divider = makeDivider(this);
    QWidget* gridArea = buildGridArea();
    buildSelectionBar(gridArea);
    layOutSheet(header, toolbar, divider, gridArea);
    followGridArea(gridArea);

    reloadGrid();
}

// What the grid shows: one card per visible page, in the model's order.
void PageManagerViewController::wireGridModel()
{
    m_gridModel->countProvider = [this] { return int(m_model.visibleIndexes().size()); };
    // A row counts visible pages only, while visible[row] is the position among all pages. If the
    // filter leaves positions 1 and 4, row 1 is the item at 4 and its card says 5, the page's
    // number in the whole document.
    m_gridModel->cardProvider = [this](int row) {
        PageCard card;
        const QList<int> visible = m_model.visibleIndexes();
        // A row past the end, or a negative one, gets a default card instead of an index out of
        // range.
        if (row < 0 || row >= visible.size())
            return card;
        const PageItem& item = m_model.items()[visible[row]];
        card.number = visible[row] + 1;
        card.annotationCount = int(item.annotations.size());
        card.checked = m_model.selectedIDs().contains(item.id);
        // An unreadable item returns here, before its page is asked for a size and before a
        // thumbnail is requested for it.
        if (item.unreadable()) {
            card.unreadable = true;
            card.shownSize = item.unreadableSize;
            return card;
        }
        // Before its thumbnail arrives the card already has the page's shape.
        const QSizeF size = item.page.displaySize();
        // Only the turn beyond the page's own rotation matters. The remainder of a negative number
        // is negative in C++, hence the added 360: an item at 0 on a page at 90 gives -90, then
        // 270, and the size is transposed.
        const int turn = ((item.rotation - item.page.rotation()) % 360 + 360) % 360;
        card.shownSize = turn == 90 || turn == 270 ? size.transposed() : size;
        card.thumbnail = m_thumbs.value(PageManagerModel::thumbnailKey(item));
        // The picture is asked for when its card is, and this card goes out without one;
        // thumbnailReady takes it from there.
        if (card.thumbnail.isNull())
            const_cast<PageManagerViewController*>(this)->loadThumbnail(item);
        return card;
    };
}

// What the grid's clicks, double clicks and drags do, and thumbnails arriving.
void PageManagerViewController::wireGrid()
{
    m_grid->setModel(m_gridModel);
    // Under a filter, neighbouring rows may have hidden pages between them, so a drop between two
    // rows would not name one place in the document.
    m_grid->canDrag = [this] { return m_model.filter() == PageFilter::all; };
    // The row is looked up in the current visible list and passed on as an id, which still names
    // the same page after a reorder. A row outside the list does nothing.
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
    // The rows go to the model as they are, without the lookup through visibleIndexes that clicks
    // get. That holds only while every page is shown, so the filter is checked here as well as in
    // canDrag.
    m_grid->onMove = [this](const QList<int>& rows, int before) {
        if (m_model.filter() != PageFilter::all)
            return;
        m_model.moveItems(rows, before);
        reloadGrid();
    };
    connect(m_queue, &SerialRenderQueue::ready, this, &PageManagerViewController::thumbnailReady);
}

// Header: title, subtitle and hint; Cancel and Done.
QHBoxLayout* PageManagerViewController::buildHeader()
{
    auto* title = new QLabel(Strings::pageManagerNavTitle(), this);
    colorLabel(title, DSPalette::textPrimary(), 17, QFont::Bold);
    colorLabel(m_subtitle, DSPalette::textSecondary(), 12.5, QFont::Normal);
    auto* hint = new QLabel(QStringLiteral("\u00B7  ") + Strings::pageManagerOpenHint(), this);
    colorLabel(hint, DSPalette::textTertiary(), 12.5, QFont::Normal);
    auto* subtitleRow = new QHBoxLayout;
    subtitleRow->setSpacing(6);
    subtitleRow->addWidget(m_subtitle);
    // The hint takes the spare width, which keeps the subtitle as narrow as its text and the two
    // side by side.
    subtitleRow->addWidget(hint, 1);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(title);
    titles->addLayout(subtitleRow);
    // Cancel goes straight to reject and never reaches applyAndClose, so the changes stay in this
    // sheet's model.
    auto* cancel = new DSButton(Strings::commonCancel(), std::nullopt, DSButton::Style::secondary, false,
                                [this] { reject(); }, 32, this);
    auto* done = new DSButton(Strings::pageManagerDone(), std::nullopt, DSButton::Style::primary, false,
                              [this] { applyAndClose(); }, 32, this);
    // Return presses Done wherever the focus is in the sheet.
    done->setDefault(true);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addLayout(titles, 1);
    header->addWidget(cancel);
    header->addWidget(done);
    return header;
}

// Toolbar: filter, Add Page, Export, Select All.
QHBoxLayout* PageManagerViewController::buildToolbar()
{
    m_filter = new DSSegmentedView({{Strings::pageManagerSegmentAll(), 0, std::nullopt},
                                    {Strings::pageManagerSegmentAnnotated(), 0, std::nullopt}},
                                   false, false, this);
    // The index is the segment's place in the list above, 0 for all pages and 1 for annotated
    // ones, so reordering the segments changes what selectFilter is told.
    m_filter->onSelect = [this](int index) { selectFilter(index); };
    auto* add = new DSButton(Strings::pageManagerAdd(), QStringLiteral("ui-doc-plus"), DSButton::Style::outline, true,
                             {}, 30, this);
    // The handler is set after construction because it needs the button itself to place the menu,
    // 4 pixels below its lower left corner. Each click makes a new menu, which deletes itself on
    // closing.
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
    return toolbar;
}

// The grid area: the grid, with the empty label over it.
QWidget* PageManagerViewController::buildGridArea()
{
    auto* gridArea = new QWidget(this);
    paintBackground(gridArea, DSPalette::canvas());
    // The grid was created as a child of the sheet and moves into the area here, as the empty
    // label does below. The label comes second, so it is stacked above the grid.
    m_grid->setParent(gridArea);
    m_grid->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    auto* gridLayout = new QVBoxLayout(gridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(m_grid);
    colorLabel(m_empty, DSPalette::textSecondary(), 13, QFont::Normal);
    m_empty->setParent(gridArea);
    m_empty->setAlignment(Qt::AlignCenter);
    // The label stays out of the layout, since it has to cover the grid and not share the space
    // with it. Hiding it explicitly keeps it hidden when the sheet shows its children.
    m_empty->hide();
    return gridArea;
}

// The floating selection bar: count, Rotate, Duplicate, Export, Delete, close.
void PageManagerViewController::buildSelectionBar(QWidget* gridArea)
{
    // The bar is a child of the grid area but in no layout, so it floats over the cards;
    // followGridArea works out its place.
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
    // This button has an icon and no text, so the tooltip is what names it.
    close->setToolTip(Strings::pageManagerDeselectAll());
    auto* barRow = new QHBoxLayout(m_selectionBar);
    barRow->setContentsMargins(14, 6, 6, 6);
    barRow->setSpacing(4);
    barRow->addWidget(m_selectionCount);
    barRow->addSpacing(10);
    // The casts give the braced list one element type. Its order is the order of the buttons from
    // left to right.
    for (QWidget* w : {static_cast<QWidget*>(m_rotate), static_cast<QWidget*>(m_duplicate),
                       static_cast<QWidget*>(barExport), static_cast<QWidget*>(m_delete), static_cast<QWidget*>(close)})
        barRow->addWidget(w);
}

// The sheet from top to bottom: header and toolbar, divider, grid area.
void PageManagerViewController::layOutSheet(QHBoxLayout* header, QHBoxLayout* toolbar, QWidget* divider,
                                            QWidget* gridArea)
{
    auto* layout = new QVBoxLayout(this);
    // The outer layout has no side margins, so the divider and the grid reach the sheet's edges;
    // the header and toolbar get their 24 pixels from the inner layout.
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
    // From here on the area's events pass through the sheet's eventFilter first.
    gridArea->installEventFilter(this);
}

// The floating pieces follow the grid area's size.
void PageManagerViewController::followGridArea(QWidget* gridArea)
{
    // The bar is centred with its lower edge 20 pixels above the area's. In an area of 900 by 500
    // a bar of 420 by 44 lands at x 240 and y 436. The size is taken afresh on each call because
    // the count's text can change the width.
    auto place = [this, gridArea] {
        m_empty->setGeometry(gridArea->rect());
        m_selectionBar->adjustSize();
        const QSize s = m_selectionBar->sizeHint();
        m_selectionBar->setGeometry((gridArea->width() - s.width()) / 2, gridArea->height() - 20 - s.height(),
                                    s.width(), s.height());
        m_selectionBar->raise();
    };
    // The area has no final size while the constructor runs, so the first placement waits for the
    // event loop. The same function is kept in m_placeSelectionBar for later calls.
    QMetaObject::invokeMethod(this, place, Qt::QueuedConnection);
    m_placeSelectionBar = place;
}

} // namespace davu
