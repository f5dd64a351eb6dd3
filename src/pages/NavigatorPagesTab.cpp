/*
 * Lists the document's pages as cards and renders their thumbnails in the background as they come
 * near the visible rows. reload() and scrolling lead to requestVisible(), which calls request()
 * for pages that lack a picture; the queued job returns an image and thumbnailReady() stores it
 * and repaints the row. The maps are keyed by 0-based page, which is also the model's row. An
 * entry in m_fingerprints records the annotations a kept picture was drawn with, and a missing
 * entry means the page still has to be drawn. Jobs work from what they captured, not from the
 * tab's members.
 */
#include "pages/NavigatorPagesTab.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSPalette.h"
#include "pages/AnnotationFingerprint.h"
#include "pages/PagesLook.h"
#include "pages/SerialRenderQueue.h"
#include "strings/Strings.h"
#include "tools/export/PDFExportService.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace davu {

// Shared by the jobs requested between two reloads, so the document is cloned once for them and
// not per page. The copy is filled in without a lock, so jobs holding the same object must not run
// at the same time.
struct NavigatorPagesTab::CloneHolder {
    PdfDocument source;
    PdfDocument copy; // made on the worker by the first job
};

namespace {
// Fits the tallest card: 10 above it, 150 for the card, and a number pill from 167 to 185, which
// leaves 11 below. requestVisible() also uses it to estimate how many rows fit.
constexpr int rowHeight = 196;
// Thumbnails kept at most; those farthest from the shown rows go first, so a
// long document scrolled end to end does not hold every page's picture.
constexpr int maxThumbnails = 400;
constexpr int pageSizeRole = Qt::UserRole + 1;
constexpr int currentRole = Qt::UserRole + 2;

// The card of a page fits its proportions into 112 × 150 points.
QSize cardSize(QSizeF page)
{
    // The lower limit of 1 keeps an empty page size from dividing by zero.
    const double w = std::max(page.width(), 1.0), h = std::max(page.height(), 1.0);
    // The tighter side decides: 612 × 792 gives min(0.183, 0.189), so a card of 112 × 145; turned
    // to 792 × 612 it becomes 112 × 87.
    const double s = std::min(112 / w, 150 / h);
    return QSize(int(std::lround(w * s)), int(std::lround(h * s)));
}

// Paints one page from the model's roles alone. The card takes its size from the page and not from
// the picture, so a page still waiting for its thumbnail shows as a white card and nothing shifts
// when the picture arrives.
class PageThumbCell : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), rowHeight);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool current = index.data(currentRole).toBool();
        const QSize card = cardSize(index.data(pageSizeRole).toSizeF());
        const QRect cardRect(option.rect.center().x() - card.width() / 2, option.rect.top() + 10, card.width(),
                             card.height());
        if (!current) {
            QColor shadow(0, 0, 0, 36);
            p->setPen(Qt::NoPen);
            p->setBrush(shadow);
            p->drawRoundedRect(cardRect.translated(0, 2), 5, 5);
        }
        QPainterPath clip;
        clip.addRoundedRect(cardRect, 5, 5);
        p->fillPath(clip, Qt::white);
        const QImage image = index.data(Qt::DecorationRole).value<QImage>();
        if (!image.isNull()) {
            // The inner save and restore confine the clip to the picture; if it stayed on, the
            // number pill below the card would be cut away.
            p->save();
            p->setClipPath(clip);
            p->drawImage(cardRect, image);
            p->restore();
        }
        const QColor accent = DSPalette::accent().current();
        if (current) {
            p->setPen(QPen(accent, 3));
            p->setBrush(Qt::NoBrush);
            // A 3-wide pen straddles its path, so moving the path in by 1.5 puts the ring's outer
            // edge on the card's edge.
            p->drawRoundedRect(QRectF(cardRect).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
        }
        const QFont font = DSFont::monospacedDigit(11.5, QFont::DemiBold);
        p->setFont(font);
        const QString number = index.data(Qt::DisplayRole).toString();
        const int textWidth = QFontMetrics(font).horizontalAdvance(number);
        // The text gets 8 on either side, and half the height of 18 is the radius that rounds the
        // ends.
        const QRect pill(option.rect.center().x() - (textWidth + 16) / 2, cardRect.bottom() + 8, textWidth + 16, 18);
        if (current) {
            p->setPen(Qt::NoPen);
            p->setBrush(accent);
            p->drawRoundedRect(pill, 9, 9);
        }
        p->setPen(current ? QColor(Qt::white) : DSPalette::textSecondary().current());
        p->drawText(pill, Qt::AlignCenter, number);
        p->restore();
    }
};
} // namespace

// Holds only the page frames; pictures and the current page are read from the tab at each call.
// Whoever changes those must therefore call changed() for the row, or the list keeps showing the
// old state.
class NavigatorPagesModel : public QAbstractListModel {
public:
    NavigatorPagesModel(NavigatorPagesTab& tab) : QAbstractListModel(&tab), m_tab(tab) {}

    void reset(QList<PdfPageFrame> frames)
    {
        beginResetModel();
        m_frames = std::move(frames);
        endResetModel();
    }
    // Rows out of range are ignored, because updateCurrentPage() also passes the former current
    // page, which a shorter document may no longer have.
    void changed(int row)
    {
        if (row >= 0 && row < m_frames.size())
            emit dataChanged(index(row), index(row));
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_frames.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int row = index.row();
        if (row < 0 || row >= m_frames.size())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return QString::number(row + 1);
        case Qt::AccessibleTextRole:
            return Strings::format(Strings::navSearchResultPageFormat(), row + 1);
        case Qt::DecorationRole:
            // Gives a null image for a page without a thumbnail, which the delegate takes as
            // nothing to draw.
            return m_tab.m_thumbs.value(row);
        case pageSizeRole: {
            const PdfPageFrame& f = m_frames[row];
            QSizeF size = f.cropBox.size();
            if (size.isEmpty())
                size = QSizeF(612, 792);
            // A quarter turn swaps the sides: 612 × 792 at 90 or 270 becomes 792 × 612, while 0
            // and 180 leave it alone.
            return f.rotation % 180 ? size.transposed() : size;
        }
        case currentRole:
            return row == m_tab.m_current;
        default:
            return {};
        }
    }

private:
    NavigatorPagesTab& m_tab;
    QList<PdfPageFrame> m_frames;
};

NavigatorPagesTab::NavigatorPagesTab(NavigatorContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(new NavigatorPagesModel(*this))
    , m_list(new QListView(this))
    , m_footer(new QLabel(this))
    , m_refreshTimer(new QTimer(this))
    , m_queue(new SerialRenderQueue(this))
{
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PageThumbCell(m_list));
    // sizeHint() gives the same height for every row, which this setting requires.
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The mark follows the page the view reports after the jump, not the clicked row itself.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (m_context.pageView && index.isValid())
            m_context.pageView->navigator().goToPage(index.row());
        updateCurrentPage(false);
    });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { requestVisible(); });

    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(350);
    connect(m_refreshTimer, &QTimer::timeout, this, &NavigatorPagesTab::refreshChanged);
    connect(m_queue, &SerialRenderQueue::ready, this, &NavigatorPagesTab::thumbnailReady);

    m_footer->setFont(DSFont::system(12, QFont::Medium));
    PagesLook::textColor(m_footer, DSPalette::textSecondary());
    auto* manage = new DSButton(Strings::navManagePages(), QStringLiteral("ui-pages"), DSButton::Style::ghost, false,
                                [this] {
                                    if (onManage)
                                        onManage();
                                },
                                28, this);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    PagesLook::background(divider, DSPalette::border());
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(12, 8, 10, 8);
    footerRow->setSpacing(6);
    footerRow->addWidget(m_footer, 1);
    footerRow->addWidget(manage);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list, 1);
    layout->addWidget(divider);
    layout->addLayout(footerRow);
}

NavigatorPagesTab::~NavigatorPagesTab() = default;

bool NavigatorPagesTab::isRendering() const
{
    return !m_queue->isIdle();
}

// The old pictures must go before the model is reset: they are found by row alone, so page 3 of
// the new document would otherwise show page 3 of the old one.
void NavigatorPagesTab::reload()
{
    m_refreshTimer->stop();
    m_queue->clear();
    m_thumbs.clear();
    m_fingerprints.clear();
    m_requested.clear();
    ++m_generation;
    const PdfDocument document = m_context.document();
    // A fresh holder makes the next job clone the new document. A job still running keeps the
    // former holder alive through its own pointer.
    m_clone = std::make_shared<CloneHolder>(CloneHolder{document, {}});
    m_model->reset(document.isNull() ? QList<PdfPageFrame>{} : document.pageFrames());
    updateCurrentPage(true);
    // Waits for the event loop so that the list can lay out its new rows first; requestVisible()
    // asks the view which rows lie where.
    QTimer::singleShot(0, this, [this] { requestVisible(); });
}

// Each call restarts the single-shot timer, so a burst of annotation changes leads to one refresh,
// 350 ms after the last of them.
void NavigatorPagesTab::scheduleRefresh()
{
    m_refreshTimer->start();
}

void NavigatorPagesTab::refreshChanged()
{
    m_refreshTimer->stop();
    // The loop removes entries from m_fingerprints, so it walks over a copy of the keys. Pages
    // without a picture have no entry and nothing to compare.
    const QList<int> pages = m_fingerprints.keys();
    for (int page : pages) {
        if (annotationFingerprint(m_context.annotationsOn(page)) == m_fingerprints.value(page))
            continue;
        // The old picture stays up until the new one arrives.
        m_fingerprints.remove(page);
        // With its fingerprint removed, the page is also asked for again by requestVisible()
        // whenever it is near and no job for it is queued.
        request(page);
    }
    requestVisible();
}

// Takes the page from the view, or keeps the present one if the view has none, and limits it to
// the list: index 9 in a document cut to 4 pages becomes 3, shown as page 4. With force the row is
// repainted and scrolled to even if the index is the same, which a reload needs.
void NavigatorPagesTab::updateCurrentPage(bool force)
{
    const int count = m_model->rowCount();
    int candidate = m_current;
    if (m_context.pageView && m_context.pageView->currentPage())
        candidate = *m_context.pageView->currentPage();
    const int next = count < 1 ? 0 : std::clamp(candidate, 0, count - 1);
    m_footer->setText(count < 1 ? QString() : Strings::format(Strings::navPageOfFormat(), next + 1, count));
    if (!force && next == m_current)
        return;
    const int old = m_current;
    m_current = next;
    // Both rows need repainting, one to lose the ring and one to gain it.
    m_model->changed(old);
    m_model->changed(next);
    if (next < count)
        m_list->scrollTo(m_model->index(next));
}

void NavigatorPagesTab::requestVisible()
{
    const int count = m_model->rowCount();
    if (count == 0)
        return;
    const QRect area = m_list->viewport()->rect();
    // Probes one pixel inside the viewport's upper and lower edge. When the rows end above the
    // lower edge, the last row is estimated instead: 3 pages in a height of 800 give min(2, 0 + 4
    // + 1), so row 2.
    QModelIndex top = m_list->indexAt(QPoint(area.center().x(), area.top() + 1));
    QModelIndex bottom = m_list->indexAt(QPoint(area.center().x(), area.bottom() - 1));
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? bottom.row() : std::min(count - 1, first + area.height() / rowHeight + 1);
    // A screenful ahead either way; anything further away waits until shown.
    const int margin = std::max(2, last - first + 1);
    // Remembered for thumbnailReady(), which measures from here which pictures are farthest away.
    m_shownFirst = first;
    m_shownLast = last;
    m_queue->retainRange(first - margin, last + margin);
    m_queue->setFocus(first);
    // With rows 10 to 13 shown the margin is 4, so pages 6 to 17 are considered. Those already
    // drawn or waiting in the queue are passed over, which keeps repeated scroll events from
    // asking twice.
    for (int page = std::max(0, first - margin); page <= std::min(count - 1, last + margin); ++page)
        if (!m_fingerprints.contains(page) && !m_queue->isQueued(QString::number(page)))
            request(page);
}

// Annotations and blend modes are collected here, before the job is queued, so the worker never
// calls the provider. Their fingerprint waits in m_requested until the picture arrives.
void NavigatorPagesTab::request(int page)
{
    std::vector<AnyAnnotation> annotations = m_context.annotationsOn(page);
    m_requested.insert(page, annotationFingerprint(annotations));
    const std::shared_ptr<CloneHolder> holder = m_clone;
    std::shared_ptr<ImageStorageService> images = m_context.images;
    const double ratio = std::max(1.0, m_list->devicePixelRatioF());
    m_queue->enqueue(
        QString::number(page), page,
        [holder, page, annotations = std::move(annotations), images, ratio, blendModes = m_context.blendModesNow()] {
            if (!holder || holder->source.isNull())
                return QImage();
            // A failed clone leaves the copy null, so the next job tries again.
            if (holder->copy.isNull()) {
                auto copy = holder->source.clone();
                if (!copy.ok())
                    return QImage();
                holder->copy = copy.value();
            }
            const PdfPage p = holder->copy.page(page);
            if (p.isNull())
                return QImage();
            QImage image = PDFExportService::pageImage(p, annotations, images.get(), 150, PdfBox::Crop, blendModes);
            // Kept at the card's size on this screen, not at the render's.
            const QSize fitted = image.size().scaled(QSize(int(112 * ratio), int(150 * ratio)), Qt::KeepAspectRatio);
            // Only shrinks. At a ratio of 2 the limit is 224 × 300, so a render of 1275 × 1650
            // comes down to about 224 × 289; a smaller one is kept as it is.
            if (!image.isNull() && fitted.width() < image.width()) {
                image = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                image.setDevicePixelRatio(ratio);
            }
            return image;
        });
}

void NavigatorPagesTab::thumbnailReady(const QString& key, const QImage& image)
{
    const int page = key.toInt();
    // The key is the page number written by request(). A result for a page beyond the end of the
    // present list is dropped.
    if (page < 0 || page >= m_model->rowCount())
        return;
    m_thumbs.insert(page, image);
    // Records the annotations as they were when the page was requested. Taking their fingerprint
    // now could hide a change made during rendering, and refreshChanged() would leave the old
    // picture up.
    m_fingerprints.insert(page, m_requested.value(page));
    m_model->changed(page);
    if (m_thumbs.size() > maxThumbnails) {
        QList<int> pages = m_thumbs.keys();
        const int centre = (m_shownFirst + m_shownLast) / 2;
        // Farthest pages sort first. With rows 200 to 203 shown the centre is 201, so of pages 0
        // to 400 page 0 goes, at a distance of 201 against 199 for page 400.
        std::sort(pages.begin(), pages.end(),
                  [centre](int a, int b) { return std::abs(a - centre) > std::abs(b - centre); });
        for (int i = 0; i < pages.size() - maxThumbnails; ++i) {
            m_thumbs.remove(pages[i]);
            // The fingerprint must go with the picture, or requestVisible() would take the page as
            // drawn and its card would stay white.
            m_fingerprints.remove(pages[i]);
        }
    }
}

} // namespace davu
