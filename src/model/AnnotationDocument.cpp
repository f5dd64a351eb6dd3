/*
 * Packs annotations into the envelope of a sidecar and reads that envelope back. On the way out,
 * make() turns each annotation into a tagged wrapper and encode() writes the wrappers, followed by
 * the kept entries. On the way in, decode() reads only the envelope and its wrappers; the records
 * inside stay as text until CodableAnnotation::decode() is called on them. An entry can therefore
 * pass here and still fail later, when its record is decoded.
 */
#include "model/AnnotationDocument.h"

#include "model/AnnotationCoding.h"
#include "platform/core/JsonBounds.h"

namespace davu {

std::optional<CodableAnnotation> CodableAnnotation::fromAnnotation(const AnyAnnotation& annotation)
{
    auto text = encodeAnnotationText(annotation);
    if (!text)
        return std::nullopt;
    return CodableAnnotation{annotation.annotationType(), std::move(*text)};
}

std::optional<AnyAnnotation> CodableAnnotation::decodeAnnotation(AnnotationType type, const QByteArray& data)
{
    return decodeAnnotationText(type, data);
}

// The record goes in as base64 of its text, not as nested JSON, so its bytes survive whatever
// formatting the envelope gets. A record text of {} is stored as e30=.
Json CodableAnnotation::toJson() const
{
    Json o = Json::object();
    o["type"] = stored::enumValue(type);
    o["data"] = data.toBase64().toStdString();
    return o;
}

// Checks only the tag and the base64; whether the bytes are a record of that kind is not looked at
// here.
CodableAnnotation CodableAnnotation::fromJson(const Json& v)
{
    const stored::Reader r(v);
    CodableAnnotation c;
    c.type = r.req("type", stored::toEnum<AnnotationType>);
    const Json& data = r.require("data");
    if (!data.is_string())
        throw StoredFormError("data is not a string");
    const std::string& text = data.get_ref<const std::string&>();
    // The string's bytes are wrapped without a copy, which works because v outlives the call. The
    // abort option makes a single bad character fail the entry; by default Qt would skip it and
    // return different bytes.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), qsizetype(text.size())),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw StoredFormError("data is not base64");
    c.data = std::move(*decoded);
    return c;
}

AnnotationDocument AnnotationDocument::make(const std::vector<AnyAnnotation>& annotations,
                                            const std::optional<MeasureScale>& scale, const QString& pdfFileName,
                                            const KeptEntries& kept)
{
    AnnotationDocument d;
    d.pdfFileName = pdfFileName;
    d.annotations.reserve(annotations.size());
    for (const AnyAnnotation& a : annotations)
        if (auto c = CodableAnnotation::fromAnnotation(a))
            d.annotations.push_back(std::move(*c));
    // A document built here gets version 1 and the current time, whatever an earlier sidecar of
    // the same PDF held.
    d.version = 1;
    d.lastModified = QDateTime::currentDateTimeUtc();
    d.measureScale = scale;
    d.keptEntries = kept;
    return d;
}

std::optional<QByteArray> AnnotationDocument::encode(QString* error) const
{
    try {
        Json o = Json::object();
        o["pdfFileName"] = stored::text(pdfFileName);
        Json list = Json::array();
        // Json has no reserve of its own, so the room is set aside on the array inside it.
        list.get_ref<Json::array_t&>().reserve(annotations.size());
        for (const CodableAnnotation& c : annotations)
            list.push_back(c.toJson());
        // Kept entries must come after the annotations: the storage service's check before saving
        // takes the first wrappers it reads back to be the annotations.
        for (const Json& entry : keptEntries)
            list.push_back(entry);
        o["annotations"] = std::move(list);
        o["version"] = version;
        o["lastModified"] = stored::date(lastModified);
        if (measureScale)
            o["measureScale"] = measureScale->toJson();
        // Escaping runs over the finished text, and so covers slashes in the base64 too. A JSON
        // parser reads an escaped slash back as a plain one.
        return QByteArray::fromStdString(stored::escapeSlashes(o.dump(2)));
    } catch (const std::exception& e) {
        // A scale or date JSON cannot hold fails the whole file; the caller reports it.
        if (error)
            *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

std::optional<AnnotationDocument::Decoded> AnnotationDocument::decode(const QByteArray& bytes, QString* error)
{
    const auto failWith = [error](const QString& why) -> std::optional<Decoded> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Bounded before parsing: kept entries are copied and written back, and
    // both recurse once per level of nesting.
    if (const auto refused = JsonBounds::refusal(bytes, sidecarLimits))
        return failWith(*refused);
    Json json = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded())
        return failWith(QStringLiteral("The data is not valid JSON."));
    try {
        const stored::Reader r(json);
        Decoded out;
        AnnotationDocument& d = out.document;
        d.pdfFileName = r.req("pdfFileName", stored::toText);
        // An absent or null list means a document without annotations; a value of another type
        // fails the file.
        if (const auto list = json.find("annotations"); list != json.end() && !list->is_null()) {
            if (!list->is_array())
                throw StoredFormError("annotations is not a list");
            d.annotations.reserve(list->size());
            for (Json& entry : *list) {
                try {
                    d.annotations.push_back(CodableAnnotation::fromJson(entry));
                } catch (const StoredFormError&) {
                    ++out.skippedEntries;
                    // The entry is still whole here, since fromJson() only reads it. With entries
                    // A, X and B, where X has an unknown tag, annotations holds A and B,
                    // keptEntries holds X and the count is 1; the next save writes A, B, X.
                    d.keptEntries.push_back(std::move(entry));
                }
            }
        }
        // A file without a version counts as version 1, and one without a date as modified at the
        // time of reading.
        d.version = r.orDefault("version", stored::toInteger, qint64(1));
        d.lastModified = r.orDefault("lastModified", stored::toDate, QDateTime::currentDateTimeUtc());
        d.measureScale = r.opt("measureScale", MeasureScale::fromJson);
        return out;
    } catch (const StoredFormError& e) {
        return failWith(QString::fromUtf8(e.what()));
    } catch (const nlohmann::json::exception& e) {
        return failWith(QString::fromUtf8(e.what()));
    }
}

} // namespace davu
