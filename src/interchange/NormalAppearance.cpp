/*
 * Follows an annotation's /AP /N entry to one stream, using /AS to pick among states when that
 * entry is no stream itself.
 */
#include "interchange/NormalAppearance.h"

namespace davu {

PdfObject normalAppearance(const PdfAnnotation& annotation)
{
    const PdfObject dictionary = PdfObject::annotationDictionary(annotation);
    PdfObject normal = dictionary.get(u"AP").get(u"N");
    if (!normal.isStream())
        normal = normal.get(dictionary.get(u"AS").toName().value_or(QString()));
    return normal.isStream() ? normal : PdfObject();
}

} // namespace davu
