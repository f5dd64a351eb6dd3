/*
 * Copies one annotation, and gathers the texts or the outer rectangle of several. The copy is made
 * through the stored JSON form: the annotation is encoded, its identity fields are replaced, and
 * the result is decoded as the same kind. A field that a kind both writes and reads is thus copied
 * without any code here.
 */
#include "model/AnnotationDuplicate.h"

#include "model/AnnotationCoding.h"

#include <QStringList>
#include <algorithm>

namespace davu {

std::optional<AnyAnnotation> AnnotationDuplicate::duplicate(const AnyAnnotation& annotation,
                                                            std::optional<qint64> pageIndex, const QDateTime& date)
{
    auto json = encodeAnnotation(annotation);
    if (!json || !json->is_object())
        return std::nullopt;
    (*json)["id"] = stored::uuidText(QUuid::createUuid()).toStdString();
    // Both dates take the same text, so they are equal in the copy.
    const std::string when = stored::dateText(date).toStdString();
    (*json)["createdAt"] = when;
    (*json)["modifiedAt"] = when;
    (*json)["isLocked"] = false;
    // Without a page index the copy stays on the page of its source.
    if (pageIndex)
        (*json)["pageIndex"] = *pageIndex;
    return decodeAnnotation(annotation.annotationType(), *json);
}

QString plainTextOfAnnotations(const std::vector<AnyAnnotation>& annotations)
{
    QStringList texts;
    for (const AnyAnnotation& a : annotations) {
        const QString* text = nullptr;
        if (const auto* f = a.as<FreeTextAnnotation>())
            text = &f->text;
        else if (const auto* n = a.as<StickyNoteAnnotation>())
            text = &n->text;
        // Empty texts are left out so that they add no blank lines: the texts a, empty and b give
        // a and b with one line feed between them.
        if (text && !text->isEmpty())
            texts << *text;
    }
    return texts.join(u'\n');
}

QRectF boundsUnionOfAnnotations(const std::vector<AnyAnnotation>& annotations)
{
    if (annotations.empty())
        return QRectF(0, 0, 0, 0);
    // QRectF::united skips empty rectangles; a zero-size frame still counts with its place.
    QRectF first = annotations.front().bounds().normalized();
    // The edges are tracked by hand, from normalized frames, since a negative width would swap
    // left and right. A box from (0, 0) to (10, 10) and a zero-size frame at (50, 20) give a
    // rectangle at (0, 0), 50 wide and 20 high.
    double x0 = first.left(), y0 = first.top(), x1 = first.right(), y1 = first.bottom();
    for (size_t i = 1; i < annotations.size(); ++i) {
        const QRectF r = annotations[i].bounds().normalized();
        x0 = std::min(x0, r.left());
        y0 = std::min(y0, r.top());
        x1 = std::max(x1, r.right());
        y1 = std::max(y1, r.bottom());
    }
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

} // namespace davu
