/*
 * Works out what a selection allows and how an annotation's geometry follows its frame.
 * primaryAction and multiSelectionState describe the selection as a State, which menuEntries turns
 * into an ordered menu. For resizing, contentRect finds the rectangle around the drawn points,
 * resizeContent maps it onto a target, and applyFrame does the same starting from the wanted outer
 * bounds. Inputs are not modified; the caller has to store the returned annotation.
 */
#include "tools/controllers/SelectionActions.h"

#include "tools/geometry/FrameGeometry.h"
#include "tools/geometry/SelectionPolicy.h"

namespace davu::SelectionActions {

namespace {

using Kind = MenuEntry::Kind;

// Collects the points that define the drawing. The result is empty for types not listed here,
// measurements included, and contentRect then uses the bounds.
std::vector<QPointF> geometryPoints(const AnyAnnotation& a)
{
    std::vector<QPointF> out;
    auto addStrokes = [&out](const std::vector<std::vector<QPointF>>& strokes) {
        for (const auto& stroke : strokes)
            out.insert(out.end(), stroke.begin(), stroke.end());
    };
    if (const auto* ink = a.as<InkAnnotation>())
        addStrokes(ink->strokes);
    else if (const auto* sig = a.as<SignatureAnnotation>())
        addStrokes(sig->strokes);
    else if (const auto* shape = a.as<ShapeAnnotation>())
        out = {shape->startPoint, shape->endPoint};
    else if (const auto* poly = a.as<PolyShapeAnnotation>())
        out = poly->vertices;
    return out;
}

// A side no longer than this counts as having no extent, which keeps resizeContent from dividing
// by almost zero.
constexpr double flat = 0.000001;

} // namespace

// Does not look at locking or treat text markup specially; primaryAction settles both before
// calling it.
Primary primary(const AnyAnnotation& a, qint64 selectedVertexIndex)
{
    switch (a.annotationType()) {
    case AnnotationType::freeText: return Primary::editText;
    case AnnotationType::chart: return Primary::editChart;
    case AnnotationType::image: return Primary::replaceImage;
    case AnnotationType::shape:
        if (a.as<ShapeAnnotation>()->shapeType == ShapeType::arrow)
            return Primary::reverseArrow;
        break;
    case AnnotationType::polyShape:
    case AnnotationType::measure:
        // Deleting a vertex is offered only while one is selected and the annotation can spare it
        // according to canDeleteVertex.
        if (selectedVertexIndex >= 0 && canDeleteVertex(&a))
            return Primary::deleteVertex;
        break;
    case AnnotationType::stickyNote: return Primary::openNote;
    case AnnotationType::audio: return Primary::playAudio;
    case AnnotationType::fileAttach: return Primary::viewFile;
    case AnnotationType::link: return Primary::openLink;
    default: break;
    }
    return Primary::none;
}

State primaryAction(const AnyAnnotation* a, qint64 selectedVertexIndex)
{
    State s;
    if (!a)
        return s;
    const bool markup = a->is<TextMarkupAnnotation>();
    s.canCopy = true;
    s.hasSelection = true;
    // Unlocking replaces the usual main action. Copying stays possible, and so does duplicating
    // except for text markup, but isEditable is not set, which keeps cut, paste style and delete
    // out of the menu.
    if (a->isLocked()) {
        s.primary = Primary::unlock;
        s.canDuplicate = !markup;
        return s;
    }
    s.isEditable = true;
    // Text markup returns before canDuplicate is set, so it can be edited and copied but not
    // duplicated.
    if (markup) {
        s.primary = Primary::copyText;
        return s;
    }
    s.primary = primary(*a, selectedVertexIndex);
    s.canDuplicate = true;
    return s;
}

State multiSelectionState(const std::vector<AnyAnnotation>& selected)
{
    State s;
    if (selected.empty())
        return s;
    s.multiCount = qint64(selected.size());
    s.canCopy = s.canDuplicate = s.hasSelection = true;
    // One unlocked annotation is enough to make the whole selection editable.
    for (const AnyAnnotation& a : selected) {
        if (!a.isLocked()) {
            s.isEditable = true;
            break;
        }
    }
    // The count includes locked annotations, so one locked and one unlocked together still allow
    // aligning.
    s.canAlign = s.isEditable && selected.size() >= 2;
    return s;
}

std::vector<MenuEntry> menuEntries(Primary primary, qint64 multiCount, bool canCopy, bool canDuplicate,
                                   bool canAlign, bool isEditable, bool hasSelection)
{
    std::vector<MenuEntry> out;
    if (primary != Primary::none) {
        out.push_back(MenuEntry::primaryEntry(primary));
        out.push_back(MenuEntry::of(Kind::separator));
    } else if (multiCount == 0 && !canCopy && !canDuplicate && !canAlign && !isEditable && !hasSelection) {
        return out;
    }
    if (isEditable)
        out.push_back(MenuEntry::of(Kind::cut));
    if (canCopy)
        out.push_back(MenuEntry::of(Kind::copy));
    // Paste does not depend on the selection's flags, so it appears in every menu that is not
    // empty.
    out.push_back(MenuEntry::of(Kind::paste));
    if (canDuplicate)
        out.push_back(MenuEntry::of(Kind::duplicate));
    out.push_back(MenuEntry::of(Kind::separator));
    // A style can be copied from a single annotation only; multiCount is above zero just for a
    // multiple selection.
    if (multiCount < 1)
        out.push_back(MenuEntry::of(Kind::copyStyle));
    if (isEditable)
        out.push_back(MenuEntry::of(Kind::pasteStyle));
    // Avoids two separators in a row. With several annotations selected and all of them locked,
    // neither style entry was added and the previous separator is still last.
    if (out.back().kind != Kind::separator)
        out.push_back(MenuEntry::of(Kind::separator));
    if (canAlign)
        out.push_back(MenuEntry::of(Kind::align));
    out.push_back(MenuEntry::of(Kind::bringToFront));
    out.push_back(MenuEntry::of(Kind::sendToBack));
    // Left out when the main action already is unlock.
    if (primary != Primary::unlock)
        out.push_back(MenuEntry::of(Kind::lock));
    out.push_back(MenuEntry::of(Kind::saveImage));
    if (isEditable) {
        out.push_back(MenuEntry::of(Kind::separator));
        out.push_back(MenuEntry::of(Kind::deleteSelection));
    }
    return out;
}

std::vector<MenuEntry> menuEntries(const State& s)
{
    return menuEntries(s.primary, s.multiCount, s.canCopy, s.canDuplicate, s.canAlign, s.isEditable, s.hasSelection);
}

QRectF contentRect(const AnyAnnotation& a)
{
    const QRectF b = a.bounds();
    const std::vector<QPointF> points = geometryPoints(a);
    if (points.empty())
        return b;
    const QRectF r = pointsBoundingRect(points).first;
    // The points count only if they lie within the bounds, give or take 0.01. With bounds from 0
    // to 100, points from 5 to 95 give the narrower rectangle, while a point at 100.02 makes the
    // bounds the answer.
    const bool inside = r.left() >= b.left() - 0.01 && r.right() <= b.right() + 0.01 && r.top() >= b.top() - 0.01 &&
                        r.bottom() <= b.bottom() + 0.01;
    return inside ? r : b;
}

AnyAnnotation resizeContent(const AnyAnnotation& a, const QRectF& target)
{
    // A measurement is not scaled by its frame; its form changes through its vertices.
    if (a.is<MeasureAnnotation>())
        return a;
    const QRectF B = a.bounds();
    const QRectF C = contentRect(a);
    // A flat direction keeps size 0 and scale 1, so a horizontal line stays flat even though
    // dragResize counts its missing height as 1.
    const double tw = C.width() > flat ? target.width() : 0;
    const double th = C.height() > flat ? target.height() : 0;
    const double sx = C.width() > flat ? tw / C.width() : 1;
    const double sy = C.height() > flat ? th / C.height() : 1;
    // The margin between content and bounds keeps its size instead of being scaled. Content 80
    // wide inside bounds 90 wide, resized to 160, gives bounds 170 wide.
    const QRectF newBounds(target.left() - (C.left() - B.left()), target.top() - (C.top() - B.top()),
                           tw + (B.width() - C.width()), th + (B.height() - C.height()));
    // Scales the distance from the content's corner. If the left edge is 10 before and after and
    // sx is 2, x = 50 becomes 10 + 2 * 40 = 90.
    auto map = [&](const QPointF& p) {
        return QPointF(target.left() + sx * (p.x() - C.left()), target.top() + sy * (p.y() - C.top()));
    };
    auto mapStrokes = [&](std::vector<std::vector<QPointF>>& strokes) {
        for (auto& stroke : strokes)
            for (QPointF& p : stroke)
                p = map(p);
    };
    AnyAnnotation out = a;
    if (auto* ink = out.as<InkAnnotation>()) {
        mapStrokes(ink->strokes);
        ink->bounds = newBounds;
    } else if (auto* sig = out.as<SignatureAnnotation>()) {
        mapStrokes(sig->strokes);
        sig->bounds = newBounds;
    } else if (auto* shape = out.as<ShapeAnnotation>()) {
        shape->startPoint = map(shape->startPoint);
        shape->endPoint = map(shape->endPoint);
        shape->bounds = newBounds;
    } else if (auto* poly = out.as<PolyShapeAnnotation>()) {
        for (QPointF& p : poly->vertices)
            p = map(p);
        poly->bounds = newBounds;
    } else if (auto* text = out.as<FreeTextAnnotation>()) {
        text->bounds = newBounds;
        // A size given by the frame ends automatic sizing.
        text->autoSize = false;
    } else if (auto* markup = out.as<TextMarkupAnnotation>()) {
        // A plain min/max union: QRectF::united skips empty rectangles.
        std::vector<QPointF> corners;
        for (QRectF& q : markup->quads) {
            q = QRectF(target.left() + sx * (q.left() - C.left()), target.top() + sy * (q.top() - C.top()),
                       sx * q.width(), sy * q.height());
            corners.push_back(q.topLeft());
            corners.push_back(q.bottomRight());
        }
        // The bounds of markup are rebuilt from its scaled quads, not taken from newBounds.
        markup->bounds = pointsBoundingRect(corners).first;
    } else {
        out.base().bounds = newBounds;
    }
    return out;
}

// Takes the margins off the wanted bounds to get the content target, and resizeContent puts them
// back. With margins of 5, a frame 100 wide gives content 90 wide and, for types that take
// newBounds, bounds of 100 again.
AnyAnnotation applyFrame(const AnyAnnotation& a, const QRectF& F)
{
    const QRectF B = a.bounds();
    const QRectF C = contentRect(a);
    const double left = C.left() - B.left();
    const double right = B.right() - C.right();
    // Page coordinates grow upwards, so top() of a QRectF is the lower edge here, and bottom() the
    // upper one.
    const double bottom = C.top() - B.top();
    const double top = B.bottom() - C.bottom();
    // A frame narrower than its margins gives content of width 0 rather than a negative one. With
    // margins of 5 and a frame 6 wide, the bounds end up 10 wide.
    const QRectF target(F.left() + left, F.top() + bottom, std::max(0.0, F.width() - left - right),
                        std::max(0.0, F.height() - bottom - top));
    return resizeContent(a, target);
}

} // namespace davu::SelectionActions
