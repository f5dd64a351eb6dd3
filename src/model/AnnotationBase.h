#pragma once

#include "model/StoredForms.h"
#include "model/StyleEnums.h"

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <optional>

namespace davu {

// The eleven fields every annotation kind stores first, in this order. Plain storage:
// writing a field changes nothing else (no modifiedAt stamp, no lock check).
struct AnnotationBase {
    QUuid id;
    qint64 pageIndex = 0;
    QRectF bounds;
    QString color = QStringLiteral("#000000");
    double opacity = 1;
    double rotation = 0;
    bool isLocked = false;
    // A fixed valid instant until fresh() or a reader sets them, so a record made any
    // other way can still be written and read back (an invalid date cannot be written).
    QDateTime createdAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    QDateTime modifiedAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    std::optional<QString> author;
    std::optional<QString> subject;

    bool operator==(const AnnotationBase&) const = default;

    // A new identity, both dates now, everything else at its default.
    static AnnotationBase fresh(qint64 page = 0, const QRectF& frame = QRectF());

    void writeCommon(Json& out) const;
    // Fifteen kinds read strictly; the measurement kind defaults five keys (lenient).
    static AnnotationBase readCommon(const stored::Reader& in, bool lenient);
};

} // namespace davu
