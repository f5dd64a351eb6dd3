/*
 * Turns annotation records into JSON and back. The throwing pair does the work: encoding visits
 * the held kind, which adds its own fields after the common ones, and decoding picks the kind's
 * reader by type. The optional forms wrap that pair and turn its failures into none; the text
 * forms wrap those in turn.
 */
#include "model/AnnotationCoding.h"

#include "platform/core/JsonBounds.h"

namespace davu {

namespace {

template <typename K>
AnyAnnotation readKind(const Json& object)
{
    const stored::Reader in(object);
    AnnotationBase base = AnnotationBase::readCommon(in, K::annotationType == AnnotationType::measure);
    return AnyAnnotation(K::readOwn(in, std::move(base)));
}

// Builds a table with one reader for each alternative of AnnotationVariant, in the variant's
// order, and calls the one at index. AnnotationType's values must follow that order from 0: a type
// of value 2 runs the reader of the third alternative. Reordering one without the other would read
// records as the wrong kind.
template <size_t... I>
AnyAnnotation readByIndex(size_t index, const Json& object, std::index_sequence<I...>)
{
    using Reader = AnyAnnotation (*)(const Json&);
    static constexpr Reader readers[] = {&readKind<std::variant_alternative_t<I, AnnotationVariant>>...};
    return readers[index](object);
}

} // namespace

Json encodeAnnotationOrThrow(const AnyAnnotation& annotation)
{
    Json o = Json::object();
    std::visit(
        [&o](const auto& a) {
            a.writeCommon(o);
            a.writeOwn(o);
        },
        annotation.value());
    return o;
}

AnyAnnotation decodeAnnotationOrThrow(AnnotationType type, const Json& object)
{
    return readByIndex(size_t(type), object, std::make_index_sequence<std::variant_size_v<AnnotationVariant>>());
}

std::optional<Json> encodeAnnotation(const AnyAnnotation& annotation)
{
    try {
        return encodeAnnotationOrThrow(annotation);
    } catch (const UnwritableValueError&) {
        // Only a value that cannot be written becomes none; other exceptions, such as running out
        // of memory, go on to the caller.
        return std::nullopt;
    }
}

std::optional<AnyAnnotation> decodeAnnotation(AnnotationType type, const Json& object)
{
    try {
        return decodeAnnotationOrThrow(type, object);
    } catch (const StoredFormError&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<QByteArray> encodeAnnotationText(const AnyAnnotation& annotation)
{
    const auto json = encodeAnnotation(annotation);
    if (!json)
        return std::nullopt;
    return QByteArray::fromStdString(stored::escapeSlashes(json->dump()));
}

std::optional<AnyAnnotation> decodeAnnotationText(AnnotationType type, const QByteArray& text)
{
    // A record is a few levels deep; the bytes come from sidecars and the clipboard.
    if (JsonBounds::refusal(text, {32, text.size()}))
        return std::nullopt;
    // The last argument makes bad text give a discarded value instead of an exception.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return decodeAnnotation(type, json);
}

} // namespace davu
