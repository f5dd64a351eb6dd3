#pragma once

#include <QPointF>
#include <QTransform>

#include <cmath>

namespace davu {

// The numbers the appearance coverage works with: which ones the renderer's
// single-precision arithmetic keeps exact, and how far from an edge a pixel
// may stand and still count whole.
namespace AppearanceNumbers {

// How far inside a pixel an edge along a pixel row or column may stand and
// the pixel still count as whole: far less than the sub-sample grid the
// rasteriser counts coverage on, far more than the rounding of its
// single-precision coordinates. A slanted edge must leave the pixel whole,
// with room for that rounding.
constexpr double straightSlack = 0.002;
constexpr double slantedMargin = 0.06;

// A number single-precision arithmetic keeps exact through the few
// products and sums that place a side: a multiple of 1/16 below 4096.
inline bool nice(double v)
{
    return std::abs(v) < 4096 && v * 16 == std::floor(v * 16);
}

inline bool nice(const QPointF& p)
{
    return nice(p.x()) && nice(p.y());
}

inline bool nice(const QTransform& m)
{
    return nice(m.m11()) && nice(m.m12()) && nice(m.m21()) && nice(m.m22()) && nice(m.dx()) && nice(m.dy());
}

inline double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

} // namespace AppearanceNumbers

} // namespace davu
