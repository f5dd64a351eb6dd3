#pragma once

#include "model/AudioAnnotation.h"
#include "model/ChartAnnotation.h"
#include "model/FileAttachAnnotation.h"
#include "model/FreeTextAnnotation.h"
#include "model/ImageAnnotation.h"
#include "model/InkAnnotation.h"
#include "model/LinkAnnotation.h"
#include "model/MeasureAnnotation.h"
#include "model/PolyShapeAnnotation.h"
#include "model/RedactAnnotation.h"
#include "model/ShapeAnnotation.h"
#include "model/SignatureAnnotation.h"
#include "model/StampAnnotation.h"
#include "model/StickerAnnotation.h"
#include "model/StickyNoteAnnotation.h"
#include "model/TextMarkupAnnotation.h"

#include <variant>

namespace davu {

// Alternatives stand in AnnotationType order, so index() is the kind.
using AnnotationVariant =
    std::variant<InkAnnotation, ShapeAnnotation, FreeTextAnnotation, StickyNoteAnnotation, ImageAnnotation,
                 StampAnnotation, SignatureAnnotation, StickerAnnotation, TextMarkupAnnotation, PolyShapeAnnotation,
                 LinkAnnotation, RedactAnnotation, AudioAnnotation, FileAttachAnnotation, ChartAnnotation,
                 MeasureAnnotation>;

// One annotation of any kind, held by value. The common fields are reached through
// base() (or the shortcuts); the kind through as<K>() / is<K>() or std::visit on value().
class AnyAnnotation {
public:
    template <typename K, typename = std::enable_if_t<std::is_base_of_v<AnnotationBase, std::decay_t<K>>>>
    AnyAnnotation(K&& kind) : m_value(std::forward<K>(kind)) {}

    // Copying, comparing and destroying touch all sixteen kinds; they are compiled
    // once in AnyAnnotation.cpp rather than in every file that holds an annotation.
    AnyAnnotation(const AnyAnnotation&);
    AnyAnnotation(AnyAnnotation&&) noexcept;
    AnyAnnotation& operator=(const AnyAnnotation&);
    AnyAnnotation& operator=(AnyAnnotation&&) noexcept;
    ~AnyAnnotation();

    AnnotationType annotationType() const { return AnnotationType(m_value.index()); }

    AnnotationBase& base();
    const AnnotationBase& base() const;

    const QUuid& id() const { return base().id; }
    qint64 pageIndex() const { return base().pageIndex; }
    const QRectF& bounds() const { return base().bounds; }
    const QString& color() const { return base().color; }
    double opacity() const { return base().opacity; }
    double rotation() const { return base().rotation; }
    bool isLocked() const { return base().isLocked; }
    const QDateTime& createdAt() const { return base().createdAt; }
    const QDateTime& modifiedAt() const { return base().modifiedAt; }
    const std::optional<QString>& author() const { return base().author; }
    const std::optional<QString>& subject() const { return base().subject; }

    template <typename K> bool is() const { return std::holds_alternative<K>(m_value); }
    template <typename K> K* as() { return std::get_if<K>(&m_value); }
    template <typename K> const K* as() const { return std::get_if<K>(&m_value); }

    AnnotationVariant& value() { return m_value; }
    const AnnotationVariant& value() const { return m_value; }

    // Shapes and polygons have vertices the user drags one by one.
    bool isVertexEditable() const { return is<ShapeAnnotation>() || is<PolyShapeAnnotation>(); }
    // Page points of those vertices (rotation applied); empty for other kinds.
    std::vector<QPointF> editableVertices() const;

    bool operator==(const AnyAnnotation&) const;

private:
    AnnotationVariant m_value;
};

} // namespace davu
