#pragma once

#include "platform/gui/PageGeometry.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <optional>
#include <vector>

namespace davu {

// Values match the platform page view's display modes that callers set.
enum class PageDisplayMode { SinglePageContinuous = 1, TwoUpContinuous = 3 };
enum class PageDisplayDirection { Vertical = 0, Horizontal = 1 };

// Where every page sits in document space (view pixels, y down, origin at the
// top left of the scrollable content) for one scale and viewport. Pure
// geometry: no widgets, no document, so it is cheap to rebuild on every
// change and easy to test.
//
// Pages are grouped into spreads: one page each, or pairs (1,2), (3,4) … in
// two-up. Spreads follow one another along the main axis (down, or right when
// horizontal) with `gap` pixels before, between and after them; across the
// main axis there is no margin, so a fit-width scale fills the width exactly.
// Content narrower than the viewport is centred across the main axis.
class PageLayout {
public:
    struct Params {
        PageDisplayMode mode = PageDisplayMode::SinglePageContinuous;
        PageDisplayDirection direction = PageDisplayDirection::Vertical;
        double scale = 1.0;
        QSizeF viewport;
        double gap = 8.0;
    };

    PageLayout() = default;
    PageLayout(std::vector<PageGeometry> pages, const Params& params);

    const Params& params() const { return m_params; }
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    const PageGeometry& geometry(int page) const { return m_pages[page]; }
    int columns() const { return m_params.mode == PageDisplayMode::TwoUpContinuous ? 2 : 1; }

    // Size of the scrollable content.
    QSizeF documentSize() const { return m_documentSize; }
    // A page's displayed box in document space; empty for an unknown index.
    QRectF pageRect(int page) const;
    // Page space → document space for one page (scale and rotation included).
    QTransform pageToDocument(int page) const;

    // The page under a document point. With `nearest`, a point in a gap or
    // outside all pages gives the closest page (ties go to the lower index);
    // none only when there are no pages.
    std::optional<int> pageAt(QPointF documentPoint, bool nearest) const;
    // Pages whose rectangles meet `documentRect`, in document order.
    std::vector<int> pagesIn(const QRectF& documentRect) const;
    // The first page of the spread that holds `page`.
    int spreadStart(int page) const;

    // Scale at which `page` (times the columns) fills `viewportWidth`; none
    // when a size is not positive.
    static std::optional<double> fitWidthScale(const PageGeometry& page, int columns, double viewportWidth);
    // Scale at which the whole page fits `viewport` with 8 pixels kept free on
    // each side; none when a size is not positive.
    static std::optional<double> fitPageScale(const PageGeometry& page, QSizeF viewport);

private:
    struct Spread {
        int first = 0;
        int count = 1;
        double start = 0; // along the main axis
        double end = 0;
    };
    bool vertical() const { return m_params.direction == PageDisplayDirection::Vertical; }
    void build();

    std::vector<PageGeometry> m_pages;
    Params m_params;
    std::vector<QRectF> m_rects;
    std::vector<Spread> m_spreads;
    QSizeF m_documentSize;
};

} // namespace davu
