/*
 * Starts, writes and reads the fields that an annotation of any kind has in common. A new record
 * comes from fresh(); writeCommon() puts the fields into the kind's JSON object, and readCommon()
 * takes them back by the same keys. A key or a form changed in one of these two must change in the
 * other, or stored records stop reading.
 */
#include "model/AnnotationBase.h"

namespace davu {

AnnotationBase AnnotationBase::fresh(qint64 page, const QRectF& frame)
{
    AnnotationBase b;
    b.id = QUuid::createUuid();
    b.pageIndex = page;
    b.bounds = frame;
    // The clock is read once, so a new record's two dates are equal.
    b.createdAt = b.modifiedAt = QDateTime::currentDateTimeUtc();
    return b;
}

void AnnotationBase::writeCommon(Json& o) const
{
    using namespace stored;
    o["id"] = text(uuidText(id));
    o["pageIndex"] = pageIndex;
    o["bounds"] = rect(bounds);
    o["color"] = text(color);
    o["opacity"] = number(opacity);
    o["rotation"] = number(rotation);
    o["isLocked"] = isLocked;
    o["createdAt"] = date(createdAt);
    o["modifiedAt"] = date(modifiedAt);
    // An unset author or subject leaves its key out instead of storing empty text, and so stays
    // unset when read back.
    if (author)
        o["author"] = text(*author);
    if (subject)
        o["subject"] = text(*subject);
}

AnnotationBase AnnotationBase::readCommon(const stored::Reader& in, bool lenient)
{
    using namespace stored;
    AnnotationBase b;
    // These four are required in lenient reading too.
    b.id = in.req("id", toUuid);
    b.pageIndex = in.req("pageIndex", toInteger);
    b.bounds = in.req("bounds", toRect);
    b.color = in.req("color", toText);
    if (lenient) {
        // One instant serves both dates, so a record that lacks both gets equal ones.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        b.opacity = in.orDefault("opacity", toDouble, 1.0);
        b.rotation = in.orDefault("rotation", toDouble, 0.0);
        b.isLocked = in.orDefault("isLocked", toBool, false);
        b.createdAt = in.orDefault("createdAt", toDate, now);
        b.modifiedAt = in.orDefault("modifiedAt", toDate, now);
    } else {
        b.opacity = in.req("opacity", toDouble);
        b.rotation = in.req("rotation", toDouble);
        b.isLocked = in.req("isLocked", toBool);
        b.createdAt = in.req("createdAt", toDate);
        b.modifiedAt = in.req("modifiedAt", toDate);
    }
    b.author = in.opt("author", toText);
    b.subject = in.opt("subject", toText);
    return b;
}

} // namespace davu
