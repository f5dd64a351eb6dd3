/*
 * Feeds the annotations in order into one MD5 hash and returns the digest's leading bytes as a
 * size_t.
 */
#include "pages/AnnotationFingerprint.h"

#include "model/AnnotationCoding.h"

#include <QCryptographicHash>

namespace davu {

size_t annotationFingerprint(const std::vector<AnyAnnotation>& annotations)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    const qint64 count = qint64(annotations.size());
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&count), sizeof count));
    for (const AnyAnnotation& a : annotations) {
        if (auto text = encodeAnnotationText(a)) {
            const qint64 size = text->size();
            // The size goes in before the text so neighbours cannot run together: "ab", "c" hashes
            // differently from "a", "bc".
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
            hash.addData(*text);
        } else {
            // An annotation that cannot be encoded still counts, through its id and modification
            // time.
            hash.addData(a.id().toRfc4122());
            hash.addData(a.modifiedAt().toString(Qt::ISODateWithMs).toUtf8());
        }
    }
    const QByteArray digest = hash.result();
    size_t value = 0;
    memcpy(&value, digest.constData(), sizeof value);
    return value;
}

} // namespace davu
