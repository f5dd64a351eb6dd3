#include "platform/ui/PageView.h"

#include "platform/ui/PageLinkCache.h"
#include "platform/ui/PagePdfSource.h"
#include "platform/ui/PageRenderer.h"
#include "platform/ui/PageSource.h"
#include "platform/core/Allocator.h"
#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <cmath>
#include <mutex>

namespace davu {

namespace {
// Enough for a screenful of pages plus neighbours on a common screen; the
// budget grows with the view (see resizeEvent), never below this.
constexpr qint64 kCacheBudget = 16LL * 1024 * 1024;
// Pages asked for their size before a long document is laid out, for one
// that can be read when the first cannot.
constexpr int kProbedPages = 8;

bool usableScale(double s)
{
    return std::isfinite(s) && s > 0;
}

// Rendered pages and decoded images come and go in megabytes. glibc raises
// its mapping threshold each time such a block is freed, after which the
// next ones come from the heap, and a long scroll leaves hundreds of
// megabytes freed but still held. A fixed threshold keeps every large block
// in a mapping of its own, returned to the system when freed.
void keepLargeBlocksMapped()
{
    static std::once_flag once;
    std::call_once(once, [] { setMappingThreshold(256 * 1024); });
}
} // namespace

PageView::PageView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_links(new PageLinkCache(this))
    , m_cache(kCacheBudget)
    , m_renderer(new PageRenderer(this))
{
    keepLargeBlocksMapped();
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    connect(m_renderer, &PageRenderer::rendered, this, &PageView::onRendered);
    connect(m_renderer, &PageRenderer::refused, this, &PageView::onRefused);
    // The sizes of a long document's other pages are read once page 1 is
    // drawn, so that read never delays it (both need the document).
    connect(m_renderer, &PageRenderer::finished, this, [this] {
        if (m_geometryPending) {
            m_geometryPending = false;
            readGeometryInBackground();
        }
    });
}

PageView::~PageView() = default;

void PageView::setDocument(const PdfDocument& document)
{
    setPageSource(document.isNull() ? nullptr : std::make_shared<PagePdfSource>(document));
    m_document = document;
}

void PageView::setPageSource(std::shared_ptr<PageSource> source)
{
    m_document = {};
    m_source = std::move(source);
    ++m_sourceGeneration;
    m_geometry.clear();
    m_states.reset(0);
    m_geometryComplete = true;
    m_geometryPending = false;
    m_shownSignalled = false;
    // Rendering for the old source stops first: it may hold the document
    // the geometry below is read from.
    m_cache.clear();
    m_renderer->setSource(m_source);
    if (m_source) {
        const int n = std::clamp(m_source->pageCount(), 0, maxPages);
        std::vector<PageGeometry> geometry;
        if (n <= eagerGeometryPages) {
            geometry = m_source->allGeometry();
            geometry.resize(n);
        } else {
            // Page 1 shows as soon as it is drawn; the other sizes follow,
            // the size of the first page that can be read until then.
            geometry.reserve(n);
            for (int i = 0; i < std::min(n, kProbedPages) && (i == 0 || geometry.back().box.isEmpty()); ++i)
                geometry.push_back(m_source->geometry(i));
            const PageGeometry first =
                geometry.back().box.isEmpty() ? PageGeometry{QRectF(0, 0, 612, 792), 0} : geometry.back();
            geometry.resize(n, first);
            m_geometryComplete = false;
        }
        m_states.reset(n);
        m_states.takeGeometry(geometry);
        m_geometry = std::move(geometry);
    }
    m_navigator.clearHistory();
    m_selection.clear();
    forgetPageText();
    relayout(Anchor::None);
    ++m_programmaticScroll;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    --m_programmaticScroll;
    setCurrentPageIndex(m_geometry.empty() ? std::nullopt : std::optional<int>(0));
    emit scrolled();
    if (!m_geometryComplete) {
        // Read once page 1's render ends, or now if nothing is drawn (a
        // hidden view).
        if (m_renderer->busy())
            m_geometryPending = true;
        else
            readGeometryInBackground();
    }
}

void PageView::readGeometryInBackground()
{
    QPointer<PageView> self(this);
    std::shared_ptr<PageSource> src = m_source;
    const quint64 generation = m_sourceGeneration;
    Dispatch::render([self, src, generation]() mutable {
        std::vector<PageGeometry> all = src->allGeometry();
        src.reset();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, all = std::move(all)]() mutable {
                if (self)
                    self->applyGeometry(generation, std::move(all));
            },
            Qt::QueuedConnection);
    });
}

void PageView::applyGeometry(quint64 generation, std::vector<PageGeometry> geometry)
{
    if (generation != m_sourceGeneration)
        return;
    m_geometryComplete = true;
    // The page count was read first; a source that changed since keeps it.
    geometry.resize(m_geometry.size(), m_geometry.empty() ? PageGeometry{} : m_geometry.front());
    m_states.takeGeometry(geometry);
    if (geometry == m_geometry) {
        emit pagesChanged();
        return;
    }
    // Tiles of pages whose size changed no longer fit them.
    for (size_t i = 0; i < geometry.size(); ++i)
        if (!(geometry[i] == m_geometry[i]))
            m_cache.remove(int(i));
    m_geometry = std::move(geometry);
    relayout(Anchor::TopCentre);
    emit pagesChanged();
}

PageGeometry PageView::pageGeometry(int page) const
{
    if (page < 0 || page >= pageCount())
        return {};
    return m_layout.geometry(page);
}

void PageView::layoutDocumentView()
{
    relayout(Anchor::None);
}

void PageView::setDisplayMode(PageDisplayMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    relayout(Anchor::Centre);
}

void PageView::setDisplayDirection(PageDisplayDirection direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    relayout(Anchor::Centre);
}

void PageView::setBackgroundColor(const QColor& color)
{
    m_background = color;
    viewport()->update();
}

void PageView::setPageTheme(PageTheme theme)
{
    m_theme = theme;
    viewport()->update();
}

void PageView::setPageNotices(const PageNotices& notices)
{
    m_notices = notices;
    viewport()->update();
}

void PageView::setScaleFactor(double scale)
{
    if (!usableScale(scale))
        return;
    applyScale(scale, Anchor::Centre);
}

void PageView::setMinScaleFactor(double scale)
{
    if (!usableScale(scale))
        return;
    m_minScale = scale;
    m_maxScale = std::max(m_maxScale, scale);
}

void PageView::setMaxScaleFactor(double scale)
{
    if (!usableScale(scale))
        return;
    m_maxScale = scale;
    m_minScale = std::min(m_minScale, scale);
}

void PageView::setAutoScales(bool on)
{
    m_autoScales = on;
    if (on)
        relayout(Anchor::TopCentre);
}

std::optional<double> PageView::fitWidthScale() const
{
    return fitScale(Fit::width, arranged(Fit::width).layout.params().viewport.toSize());
}

std::optional<double> PageView::fitPageScale() const
{
    return fitScale(Fit::page, arranged(Fit::page).layout.params().viewport.toSize());
}

std::optional<double> PageView::fitScale(Fit fit, QSize viewportSize) const
{
    if (m_geometry.empty() || fit == Fit::none)
        return std::nullopt;
    const PageGeometry& page = m_geometry[m_currentPage.value_or(0)];
    const int columns = m_mode == PageDisplayMode::TwoUpContinuous ? 2 : 1;
    const std::optional<double> scale = fit == Fit::width
                                            ? PageLayout::fitWidthScale(page, columns, viewportSize.width())
                                            : PageLayout::fitPageScale(page, viewportSize);
    return scale && usableScale(*scale) ? scale : std::nullopt;
}

void PageView::applyScale(double scale, Anchor anchor)
{
    const double clamped = std::clamp(scale, m_minScale, m_maxScale);
    if (clamped == m_scale)
        return;
    m_scale = clamped;
    relayout(anchor);
    emit scaleChanged(m_scale);
}

void PageView::relayout(Anchor anchor)
{
    if (m_inLayout)
        return;
    m_inLayout = true;

    // Remember which page point sits at the anchor, to put it back there:
    // at the anchor of the viewport the new layout leaves, whose scroll bars
    // may differ.
    const auto anchorView = [&] {
        const QRectF area(viewport()->geometry());
        return anchor == Anchor::Centre ? area.center() : QPointF(area.center().x(), area.top());
    };
    std::optional<std::pair<int, QPointF>> held;
    if (anchor != Anchor::None && m_layout.pageCount() > 0) {
        if (auto page = pageForPoint(anchorView(), true))
            held = std::make_pair(*page, convertPointToPage(*page, anchorView()));
    }

    const double scaleBefore = m_scale;
    const double laidOutScale = m_layout.params().scale;
    arrange();
    // A new scale is a new try for the pages a limit stopped.
    if (m_scale != laidOutScale)
        m_states.releaseAllStops();
    updateScrollBars();

    if (held) {
        const QPointF now = convertPointFromPage(held->first, held->second);
        scrollToOrigin(scrollOrigin() + (now - anchorView()));
    }
    m_inLayout = false;
    // Another arrangement or scale can bring another page into view: the
    // current page is the one now shown.
    if (held)
        updateCurrentPageFromScroll();

    viewport()->update();
    scheduleRenders();
    if (m_scale != scaleBefore)
        emit scaleChanged(m_scale);
    emit scrolled();
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // What is rendered around the view reaches half a screen beyond it each
    // way: four screenfuls of pixels keep it all however large the view.
    const double dpr = viewport()->devicePixelRatioF();
    m_cache.setBudget(std::max(kCacheBudget, qint64(4.0 * 4 * viewport()->width() * viewport()->height() * dpr * dpr)));
    relayout(Anchor::TopCentre);
}

QPointF PageView::viewportOffset() const
{
    return viewport()->pos();
}

QRectF PageView::visibleRect() const
{
    return QRectF(scrollOrigin(), QSizeF(viewport()->size()));
}

QPointF PageView::scrollOrigin() const
{
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPointF PageView::constrainScrollOrigin(QPointF origin) const
{
    const double x = std::clamp(std::round(origin.x()), 0.0, double(horizontalScrollBar()->maximum()));
    const double y = std::clamp(std::round(origin.y()), 0.0, double(verticalScrollBar()->maximum()));
    return {x, y};
}

void PageView::scrollToOrigin(QPointF origin)
{
    const QPointF o = constrainScrollOrigin(origin);
    ++m_programmaticScroll;
    horizontalScrollBar()->setValue(static_cast<int>(o.x()));
    verticalScrollBar()->setValue(static_cast<int>(o.y()));
    --m_programmaticScroll;
}

void PageView::forwardWheelEvent(QWheelEvent* event)
{
    wheelEvent(event);
}

void PageView::scrollContentsBy(int, int)
{
    viewport()->update();
    // A layout sends one notice of its own when it is done.
    if (m_inLayout)
        return;
    if (m_programmaticScroll == 0)
        updateCurrentPageFromScroll();
    scheduleRenders();
    emit scrolled();
}

void PageView::contextMenuEvent(QContextMenuEvent* event)
{
    // No menu of our own: only what the provider gives.
    if (!m_menuProvider)
        return;
    if (std::unique_ptr<QMenu> menu = m_menuProvider(event))
        menu->exec(event->globalPos());
}

} // namespace davu
