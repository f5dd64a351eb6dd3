#pragma once

#include "model/AnnotationStore.h"

#include <QLocale>
#include <memory>

namespace davu::test {

// A fresh annotation of kind K on page 0 with the given frame.
template <typename K>
K annotation(const QRectF& bounds = QRectF(100, 200, 50, 30))
{
    K a;
    static_cast<AnnotationBase&>(a) = AnnotationBase::fresh(0, bounds);
    return a;
}

inline ShapeAnnotation shape(ShapeType type, const QRectF& bounds = QRectF(100, 200, 50, 30))
{
    auto s = annotation<ShapeAnnotation>(bounds);
    s.shapeType = type;
    s.startPoint = bounds.bottomLeft();
    s.endPoint = bounds.topRight();
    return s;
}

inline MeasureAnnotation measurement(MeasureKind kind)
{
    auto m = annotation<MeasureAnnotation>();
    m.kind = kind;
    m.vertices = {{100, 100}, {200, 100}, {200, 180}};
    m.isClosed = kind == MeasureKind::area || kind == MeasureKind::perimeter;
    m.bounds = m.computedBounds();
    return m;
}

// A store holding one annotation, selected when asked.
inline std::shared_ptr<AnnotationStore> storeWith(AnyAnnotation a, bool select = true)
{
    auto store = std::make_shared<AnnotationStore>();
    const QUuid id = a.id();
    store->addAnnotation(std::move(a));
    store->undoManager().removeAllActions();
    if (select)
        store->select(id);
    return store;
}

// English (United States) number formats for the length of a test.
class EnglishLocale {
public:
    EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

} // namespace davu::test
