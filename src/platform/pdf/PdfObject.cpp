/*
 * Reads PDF objects through handles that pair an object with its open document. The static makers
 * find a starting object, get() and at() lead on from it to further handles, and the to... methods
 * turn an object into a Qt value. Accessors lock the document's mutex, take the MuPDF context and
 * resolve the reference anew before reading. The handle itself keeps the reference unresolved,
 * since the object number and the test for a stream depend on it. A handle without state reads as
 * null, 0, empty or nullopt.
 */
#include "PdfObject.h"

#include <cmath>
#include <cstring>

#include "PdfObjectState.h"
#include "PdfObjectValue.h"

namespace davu {

namespace {

using Access = PdfObjectAccess;

pdf_obj* resolved(fz_context* ctx, pdf_obj* obj)
{
    return detail::resolvedObject(ctx, obj);
}

bool isStreamObject(fz_context* ctx, pdf_obj* obj)
{
    int stream = 0;
    // Telling a stream may make MuPDF load the object, which can throw. On failure 0 stands, and
    // kind() reports a plain dictionary.
    mu::guarded(ctx, [&] { stream = pdf_is_stream(ctx, obj); });
    return stream != 0;
}

} // namespace

PdfObject PdfObject::catalog(const PdfDocument& document)
{
    const auto& doc = Access::doc(document);
    if (!doc)
        return {};
    DocLock lock(doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* root = nullptr;
    // If the trailer cannot be read, root stays null. The pointer found is borrowed from the
    // document, so the handle is made before the lock is released.
    mu::guarded(ctx, [&] { root = pdf_dict_get(ctx, pdf_trailer(ctx, doc->doc), PDF_NAME(Root)); });
    return Access::make(doc, root);
}

PdfObject PdfObject::trailer(const PdfDocument& document)
{
    const auto& doc = Access::doc(document);
    if (!doc)
        return {};
    DocLock lock(doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* trailer = nullptr;
    mu::guarded(ctx, [&] { trailer = pdf_trailer(ctx, doc->doc); });
    return Access::make(doc, trailer);
}

PdfObject PdfObject::pageDictionary(const PdfPage& page)
{
    const auto& p = Access::page(page);
    if (!p)
        return {};
    DocLock lock(p->doc->mutex);
    return Access::make(p->doc, p->obj);
}

PdfObject PdfObject::annotationDictionary(const PdfAnnotation& annotation)
{
    const auto& a = Access::annotation(annotation);
    if (!a)
        return {};
    DocLock lock(a->doc->mutex);
    return Access::make(a->doc, a->obj);
}

PdfObject PdfObject::pageResources(const PdfPage& page)
{
    PdfObject node = pageDictionary(page);
    // Climbs from the page to its ancestors, and the nearest /Resources dictionary wins, even an
    // empty one. The bound of 32 ends the climb when /Parent links form a loop.
    for (int examined = 0; examined < 32 && node.isDictionary(); ++examined) {
        PdfObject resources = node.get(u"Resources");
        if (resources.isDictionary())
            return resources;
        node = node.get(u"Parent");
    }
    return {};
}

PdfObject::Kind PdfObject::kind() const
{
    if (!d)
        return Kind::Null;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* v = resolved(ctx, d->obj);
    if (!v || pdf_is_null(ctx, v))
        return Kind::Null;
    if (pdf_is_bool(ctx, v))
        return Kind::Boolean;
    if (pdf_is_int(ctx, v))
        return Kind::Integer;
    if (pdf_is_real(ctx, v))
        return Kind::Real;
    if (pdf_is_name(ctx, v))
        return Kind::Name;
    if (pdf_is_string(ctx, v))
        return Kind::String;
    if (pdf_is_array(ctx, v))
        return Kind::Array;
    // The handle's own object is passed here, not `v`: MuPDF finds a stream by its object number,
    // which the resolved dictionary does not give.
    if (pdf_is_dict(ctx, v))
        return isStreamObject(ctx, d->obj) ? Kind::Stream : Kind::Dictionary;
    return Kind::Null;
}

bool PdfObject::isNumber() const
{
    const Kind k = kind();
    return k == Kind::Integer || k == Kind::Real;
}

bool PdfObject::isDictionary() const
{
    const Kind k = kind();
    return k == Kind::Dictionary || k == Kind::Stream;
}

int PdfObject::objectNumber() const
{
    if (!d)
        return 0;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    // Asked of the unresolved object: a handle got from an entry "12 0 R" gives 12, one got from a
    // value written in place gives 0.
    return pdf_is_indirect(ctx, d->obj) ? pdf_to_num(ctx, d->obj) : 0;
}

bool PdfObject::sameObject(const PdfObject& other) const
{
    if (!d || !other.d || d->doc != other.d->doc)
        return false;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    // Compares identity, not content: two separate dictionaries with equal entries differ, while
    // two references to one object match. Handles without state never match, not even each other.
    return resolved(ctx, d->obj) == resolved(ctx, other.d->obj);
}

std::optional<bool> PdfObject::toBool() const
{
    // kind() takes and releases the lock itself, so the value is resolved again under the lock
    // below.
    if (kind() != Kind::Boolean)
        return std::nullopt;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    return pdf_to_bool(ctx, resolved(ctx, d->obj)) != 0;
}

std::optional<qint64> PdfObject::toInteger() const
{
    if (kind() != Kind::Integer)
        return std::nullopt;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    return qint64(pdf_to_int64(ctx, resolved(ctx, d->obj)));
}

std::optional<double> PdfObject::toNumber() const
{
    const Kind k = kind();
    if (k != Kind::Integer && k != Kind::Real)
        return std::nullopt;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* v = resolved(ctx, d->obj);
    // Integers go through 64 bits, as a float would round large ones. MuPDF gives reals as float,
    // so they carry only that precision.
    const double value = k == Kind::Integer ? double(pdf_to_int64(ctx, v)) : double(pdf_to_real(ctx, v));
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<QString> PdfObject::toName() const
{
    if (kind() != Kind::Name)
        return std::nullopt;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    return QString::fromUtf8(pdf_to_name(ctx, resolved(ctx, d->obj)));
}

std::optional<QString> PdfObject::toText() const
{
    if (kind() != Kind::String)
        return std::nullopt;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    return detail::decodeText(ctx, resolved(ctx, d->obj));
}

std::optional<QByteArray> PdfObject::toBytes() const
{
    if (kind() != Kind::String)
        return std::nullopt;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* v = resolved(ctx, d->obj);
    // The length is passed because a PDF string may hold zero bytes, at which a C string would
    // end.
    return QByteArray(pdf_to_str_buf(ctx, v), qsizetype(pdf_to_str_len(ctx, v)));
}

QVariant PdfObject::toVariant() const
{
    if (!d)
        return {};
    DocLock lock(d->doc->mutex);
    return detail::readValue(mu::context(), d->obj);
}

int PdfObject::size() const
{
    if (!d)
        return 0;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* v = resolved(ctx, d->obj);
    if (pdf_is_array(ctx, v))
        return pdf_array_len(ctx, v);
    // A stream resolves to its dictionary, so this counts its dictionary entries, not its bytes.
    if (pdf_is_dict(ctx, v))
        return pdf_dict_len(ctx, v);
    return 0;
}

PdfObject PdfObject::at(int index) const
{
    if (!d || index < 0)
        return {};
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* v = resolved(ctx, d->obj);
    if (!pdf_is_array(ctx, v) || index >= pdf_array_len(ctx, v))
        return {};
    // The element is handed on unresolved, so that objectNumber() can still tell which object it
    // refers to.
    return Access::make(d->doc, pdf_array_get(ctx, v, index));
}

PdfObject PdfObject::get(QStringView key) const
{
    if (!d)
        return {};
    // The key is brought to its form without "/" before the lookup, and an empty one finds
    // nothing.
    const detail::BareKey bare(key);
    if (bare.isEmpty())
        return {};
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* v = resolved(ctx, d->obj);
    if (!pdf_is_dict(ctx, v))
        return {};
    return Access::make(d->doc, pdf_dict_gets(ctx, v, bare.constData()));
}

QStringList PdfObject::keys() const
{
    if (!d)
        return {};
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* v = resolved(ctx, d->obj);
    QStringList keys;
    if (!pdf_is_dict(ctx, v))
        return keys;
    const int n = pdf_dict_len(ctx, v);
    for (int i = 0; i < n; ++i)
        keys.append(QString::fromUtf8(pdf_to_name(ctx, pdf_dict_get_key(ctx, v, i))));
    return keys;
}

std::optional<QList<double>> PdfObject::toNumbers() const
{
    // Read in place under one lock, with toNumber's rules for each item: a
    // rectangle or a matrix is read for every annotation at load.
    if (!d)
        return std::nullopt;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* array = resolved(ctx, d->obj);
    if (!array || !pdf_is_array(ctx, array))
        return std::nullopt;
    const int n = pdf_array_len(ctx, array);
    QList<double> numbers;
    numbers.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Each element is resolved by itself, as an array may hold references to numbers. One
        // element of another kind refuses the whole array: [1 2.5 /X] gives nullopt, while an
        // empty array gives an empty list.
        pdf_obj* v = resolved(ctx, pdf_array_get(ctx, array, i));
        double value = 0;
        if (v && pdf_is_int(ctx, v))
            value = double(pdf_to_int64(ctx, v));
        else if (v && pdf_is_real(ctx, v))
            value = double(pdf_to_real(ctx, v));
        else
            return std::nullopt;
        if (!std::isfinite(value))
            return std::nullopt;
        numbers.append(value);
    }
    return numbers;
}

std::optional<QRectF> PdfObject::toRect() const
{
    const auto n = toNumbers();
    if (!n || n->size() != 4)
        return std::nullopt;
    // Takes the smaller of each coordinate pair as the origin: [100 200 50 80] gives x 50, y 80,
    // width 50 and height 120.
    const double x = std::min((*n)[0], (*n)[2]), y = std::min((*n)[1], (*n)[3]);
    return QRectF(x, y, std::abs((*n)[2] - (*n)[0]), std::abs((*n)[3] - (*n)[1]));
}

std::optional<QTransform> PdfObject::toMatrix() const
{
    const auto n = toNumbers();
    if (!n || n->size() != 6)
        return std::nullopt;
    // PDF and QTransform both multiply row vectors, so the six numbers go over in order without
    // transposing: [1 0 0 1 10 20] moves by 10 and 20. A matrix that cannot be inverted is
    // returned too.
    return QTransform((*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], (*n)[5]);
}

} // namespace davu
