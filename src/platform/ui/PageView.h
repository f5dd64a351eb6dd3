#pragma once

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfLink.h"
#include "platform/pdf/PdfSelection.h"
#include "platform/ui/PageDestination.h"
#include "platform/ui/PageDrawStates.h"
#include "platform/ui/PageLayout.h"
#include "platform/ui/PageNavigator.h"
#include "platform/ui/PageRenderCache.h"
#include "platform/ui/PageSelectionRect.h"
#include "platform/ui/PageSource.h"
#include "platform/ui/PageTextSelection.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace davu {

class PageLinkCache;
class PageRenderer;

// How the page view tints what it paints (pages and background alike).
enum class PageTheme { Light = 0, Sepia = 1, Dark = 2 };

// What the page view writes on pages it cannot show.
struct PageNotices {
    QString unreadable; // on a page the document cannot read
    QString stopped;    // on a page a limit stopped, until it is tried again
};

// The continuous page view. Coordinates:
// - page space: PDF user space of one page (points, y up, unrotated);
// - view space: this widget's own coordinates (y down), the space overlays
//   map from with QWidget::mapTo/mapFrom;
// - document space: view pixels of the whole scrollable content.
// Pages render on worker threads; until a page's image at the current scale
// arrives, any older image of it is stretched in its place, else plain paper.
// A page the document cannot read is paper with a notice, the size of the
// page before it; one stopped by a time limit is hatched with a notice, and
// drawn again when the user comes back to it or zooms (PageDrawStates).
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    using ContextMenuProvider = std::function<std::unique_ptr<QMenu>(QContextMenuEvent* event)>;

    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    // Document. A locked document shows no pages. Setting one (even the same
    // again) re-reads its pages and drops what was rendered.
    void setDocument(const PdfDocument& document);
    PdfDocument document() const { return m_document; }
    // A new source resets the view to its first page and empties
    // the history; the scale stays. Null shows no pages. A long document is
    // laid out at once with every page the size of the first, and refined
    // when the real sizes, read on a worker, arrive.
    void setPageSource(std::shared_ptr<PageSource> source);
    std::shared_ptr<PageSource> pageSource() const { return m_source; }
    int pageCount() const { return m_layout.pageCount(); }
    PageGeometry pageGeometry(int page) const;
    // False while the pages past the first still have the first's size.
    bool geometryComplete() const { return m_geometryComplete; }
    // Documents up to this many pages are read whole before the first layout.
    static constexpr int eagerGeometryPages = 64;
    // More pages than any real document has; a source claiming more shows this many.
    static constexpr int maxPages = 1 << 20;
    // Lays out at once with the current settings. Every setter already
    // does; callers use it after a batch of changes, as a sync point.
    void layoutDocumentView();

    // Display.
    PageDisplayMode displayMode() const { return m_mode; }
    void setDisplayMode(PageDisplayMode mode);
    PageDisplayDirection displayDirection() const { return m_direction; }
    void setDisplayDirection(PageDisplayDirection direction);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    PageTheme pageTheme() const { return m_theme; }
    void setPageTheme(PageTheme theme);
    const PageNotices& pageNotices() const { return m_notices; }
    void setPageNotices(const PageNotices& notices);

    // Scale. The factor is clamped into [min, max] when set; moving a limit
    // leaves the current factor alone. Auto-scaling keeps the fit-width scale
    // across resizes and layout changes until it is turned off.
    double scaleFactor() const { return m_scale; }
    void setScaleFactor(double scale);
    double minScaleFactor() const { return m_minScale; }
    void setMinScaleFactor(double scale);
    double maxScaleFactor() const { return m_maxScale; }
    void setMaxScaleFactor(double scale);
    bool autoScales() const { return m_autoScales; }
    void setAutoScales(bool on);
    // Scale at which the current page (times the columns) fills the width
    // of the viewport exactly, as the scroll bars leave it at that scale;
    // none without a page or a positive size.
    std::optional<double> fitWidthScale() const;
    // Scale at which the whole current page fits, 8 pixels kept free around,
    // in the viewport the scroll bars leave at that scale.
    std::optional<double> fitPageScale() const;

    // Pages.
    std::optional<int> currentPage() const { return m_currentPage; }
    std::vector<int> visiblePages() const;
    std::optional<int> pageForPoint(QPointF viewPoint, bool nearest) const;

    // Conversions between page space and view space. Affine, valid far
    // outside the page; an unknown page index gives the identity.
    QTransform pageToViewTransform(int page) const;
    QPointF convertPointFromPage(int page, QPointF pagePoint) const;
    QPointF convertPointToPage(int page, QPointF viewPoint) const;
    QRectF convertRectFromPage(int page, const QRectF& pageRect) const;
    QRectF convertRectToPage(int page, const QRectF& viewRect) const;

    // Scrolling, in document space.
    QSizeF documentSize() const { return m_layout.documentSize(); }
    QRectF visibleRect() const;
    QPointF scrollOrigin() const;
    QPointF constrainScrollOrigin(QPointF origin) const;
    // Scrolls to the constrained origin and updates the scroll bars.
    void scrollToOrigin(QPointF origin);
    // Overlays above the view hand their wheel events on.
    void forwardWheelEvent(QWheelEvent* event);

    // Jumps between pages and places, with their back and forward history.
    PageNavigator& navigator() { return m_navigator; }
    const PageNavigator& navigator() const { return m_navigator; }

    // Selection shown over the pages (search hits).
    void setCurrentSelection(std::vector<PageSelectionRect> rects, const QColor& color);
    const std::vector<PageSelectionRect>& currentSelection() const { return m_selection; }
    void scrollSelectionToVisible();

    // Text the user selected on the pages (a value; empty for none), drawn
    // in the highlight colour, one rectangle per line. A new document clears it.
    const PdfSelection& textSelection() const { return m_textSelection.selection(); }
    void setTextSelection(const PdfSelection& selection);
    void clearTextSelection();
    const std::vector<PageSelectionRect>& textSelectionRects() const { return m_textSelection.rects(); }

    // The document's own links, read once per page (PageLinkCache): linkAt
    // reads a page's links now when they are not known yet, cachedLinkAt
    // never waits for the document.
    std::optional<PdfLink> linkAt(int page, QPointF pagePoint);
    std::optional<PdfLink> cachedLinkAt(int page, QPointF pagePoint);

    // The reading keys (PageReadingKeys). True when the key was used.
    bool handleNavigationKey(int key, Qt::KeyboardModifiers modifiers);

    void setContextMenuProvider(ContextMenuProvider provider) { m_menuProvider = std::move(provider); }

    // Rendering.
    PageRenderCache& renderCache() { return m_cache; }
    // Pages the document cannot read, and pages a limit stopped.
    const PageDrawStates& drawStates() const { return m_states; }
    bool renderingIdle() const;
    // The document's drawing of these pages changed (annotations taken off
    // them): they render again.
    void reloadPages(const QList<int>& pages);

signals:
    void scaleChanged(double scale);
    // -1 when the document has no pages.
    void currentPageChanged(int page);
    // The document moved under the view: scrolling, or a layout change.
    void scrolled();
    void textSelectionChanged();
    // More became known of the pages: their real sizes (read in the
    // background), or that one cannot be read.
    void pagesChanged();
    // Once per source: the current page was painted from its render (or as
    // a page that cannot be read or was stopped).
    void documentShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The navigator's access: what it reads and the scrolls its jumps make
    // (each makes the page it shows current).
    friend class PageNavigator;
    const PageLayout& layout() const { return m_layout; }
    void scrollToDestination(const PageDestination& destination);
    // The page's spread to the top (or left), the cross-axis scroll kept.
    void scrollToPage(int page);
    // Where a rectangle not in view comes to: the nearest edge of the view
    // (the least movement), or the view's upper part (a found word).
    enum class RectPlacement { nearestEdge, upperPart };
    void scrollToPageRect(int page, const QRectF& pageRect, RectPlacement placement = RectPlacement::nearestEdge);

    enum class Anchor { Centre, TopCentre, None };
    void relayout(Anchor anchor);
    // The pages laid out for the viewport the scroll bars leave, with the
    // bars that shows (PageView_Layout.cpp): at the scale as set, or at the
    // scale that fits the current page's width or the whole page.
    enum class Fit { none, width, page };
    struct Arrangement {
        PageLayout layout;
        bool horizontal = false;
        bool vertical = false;
    };
    Arrangement arranged(Fit fit) const;
    // Lays the pages out as arranged, and shows the bars that needs.
    void arrange();
    std::optional<double> fitScale(Fit fit, QSize viewportSize) const;
    QSize scrollBarRoom() const;
    static int contentPixels(double length);
    void updateScrollBars();
    void applyScale(double scale, Anchor anchor);
    void setCurrentPageIndex(std::optional<int> page);
    void updateCurrentPageFromScroll();
    QPointF viewportOffset() const;
    QPointF documentToView(QPointF p) const { return p - scrollOrigin() + viewportOffset(); }
    QPointF viewToDocument(QPointF p) const { return p + scrollOrigin() - viewportOffset(); }
    void scrollDocumentRectToVisible(const QRectF& documentRect, RectPlacement placement = RectPlacement::nearestEdge);

    // Rendering and painting.
    void scheduleRenders();
    void onRendered(const PageTile& tile);
    void onRefused(int page, PageRenderStatus status);
    void readGeometryInBackground();
    void applyGeometry(quint64 generation, std::vector<PageGeometry> geometry);
    void paintPage(QPainter& painter, int page);
    void paintNotice(QPainter& painter, const QRectF& pageRect, const QString& text) const;
    void paintTextSelection(QPainter& painter);
    void forgetPageText();
    double deviceScale() const;

    PdfDocument m_document;
    std::shared_ptr<PageSource> m_source;
    std::vector<PageGeometry> m_geometry;
    PageLayout m_layout;
    PageDisplayMode m_mode = PageDisplayMode::SinglePageContinuous;
    PageDisplayDirection m_direction = PageDisplayDirection::Vertical;
    QColor m_background{0x80, 0x80, 0x80};
    PageTheme m_theme = PageTheme::Light;
    double m_scale = 1.0;
    double m_minScale = 0.1;
    double m_maxScale = 10.0;
    bool m_autoScales = false;
    std::optional<int> m_currentPage;
    std::vector<PageSelectionRect> m_selection;
    QColor m_selectionColor;
    ContextMenuProvider m_menuProvider;
    PageTextSelection m_textSelection;
    PageLinkCache* m_links = nullptr;

    bool m_inLayout = false;
    int m_programmaticScroll = 0;
    PageRenderCache m_cache;
    PageRenderer* m_renderer = nullptr;
    quint64 m_sourceGeneration = 0;
    bool m_geometryComplete = true;
    bool m_geometryPending = false; // read once the render under way ends
    PageDrawStates m_states;
    PageNotices m_notices;
    bool m_shownSignalled = false;
    PageNavigator m_navigator{*this};
};

} // namespace davu
