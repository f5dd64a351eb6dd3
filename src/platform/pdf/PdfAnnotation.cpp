/*
 * Reads and writes the entries of one annotation dictionary through handles that share one state
 * per PDF object. The state keeps its document alive and holds a reference to the dictionary,
 * while the document finds living states again by object number. Dictionary access takes the
 * document's mutex and uses the calling thread's MuPDF context. Typed setters mostly end in
 * setValue, which builds simple scalars directly and sends other values through their written
 * form. A changed rectangle marks the appearance stale, and the drawing itself is done by
 * functions registered at run time.
 */
#include "PdfAnnotation.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "base/PdfDocumentState.h"
#include "PdfObjectValue.h"
#include "PdfPage.h"

namespace davu {

namespace detail {

namespace {
// Null until useAppearanceDrawing is called; the two functions that read it then report success
// without drawing anything.
std::atomic<const AppearanceDrawing*> appearanceDrawing{nullptr};
} // namespace

// Only the address is kept, so `drawing` must outlive every later use. The release store pairs
// with the acquire loads below: a thread that sees the pointer also sees the filled-in structure
// behind it.
void useAppearanceDrawing(const AppearanceDrawing& drawing)
{
    appearanceDrawing.store(&drawing, std::memory_order_release);
}

PdfStatus drawPendingAppearance(PdfAnnotationState& annotation)
{
    const AppearanceDrawing* drawing = appearanceDrawing.load(std::memory_order_acquire);
    return drawing ? drawing->one(annotation) : PdfStatus();
}

PdfStatus materialisePendingAppearances(PdfDocumentState& state)
{
    const AppearanceDrawing* drawing = appearanceDrawing.load(std::memory_order_acquire);
    return drawing ? drawing->all(state) : PdfStatus();
}

} // namespace detail

// Drawing comes before the drop because it still needs the dictionary. The lock ends with this
// body, before the members go, so the document and its mutex are still there when it is released.
PdfAnnotationState::~PdfAnnotationState()
{
    DocLock lock(doc->mutex);
    // A drawing not yet turned into /AP /N must not be lost with its last handle.
    if (drawer && appearanceStale)
        detail::drawPendingAppearance(*this);
    pdf_drop_obj(mu::context(), obj);
}

namespace detail {

// Takes no lock itself: the caller holds the document's mutex, as create does. `annotObj` must be
// an indirect reference, since its object number is the key and a direct object gives 0.
std::shared_ptr<PdfAnnotationState> annotationState(const std::shared_ptr<PdfDocumentState>& doc, pdf_obj* annotObj)
{
    fz_context* ctx = mu::context();
    auto& slot = doc->annotations[pdf_to_num(ctx, annotObj)];
    // The map holds weak references, so it keeps no annotation alive. A living state is shared,
    // which makes handle equality mean object identity; an expired slot is filled anew below.
    if (auto existing = slot.lock())
        return existing;
    auto state = std::make_shared<PdfAnnotationState>();
    state->doc = doc;
    state->obj = pdf_keep_obj(ctx, annotObj);
    slot = state;
    return state;
}

// Gives an annotation a document to live in before it belongs to a page. Failure ends the process
// through qFatal, so callers need not check for null.
std::shared_ptr<PdfDocumentState> newScratchDocument()
{
    auto state = std::make_shared<PdfDocumentState>();
    fz_context* ctx = mu::context();
    pdf_document* doc = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] { doc = pdf_create_document(ctx); });
    if (caught.failed())
        qFatal("MuPDF cannot create a document: %s", caught.message);
    state->doc = doc;
    return state;
}

} // namespace detail

PdfAnnotation PdfAnnotation::create(const QString& subtype, const QRectF& bounds)
{
    auto scratch = detail::newScratchDocument();
    DocLock lock(scratch->mutex);
    fz_context* ctx = mu::context();
    const detail::BareKey type(subtype);
    // Normalised so that the corners are written lowest first: x 10, y 20, width 30, height 40
    // gives [10 20 40 60], and a negative width or height gives the same order.
    const QRectF r = bounds.normalized();
    const fz_rect rect{float(r.left()), float(r.top()), float(r.right()), float(r.bottom())};
    pdf_obj* ref = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] {
        pdf_obj* dict = pdf_new_dict(ctx, scratch->doc, 8);
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(Annot));
        pdf_dict_put_name(ctx, dict, PDF_NAME(Subtype), type.constData());
        pdf_dict_put_rect(ctx, dict, PDF_NAME(Rect), rect);
        // Takes over `dict` and returns a new indirect reference, which gives the annotation the
        // object number annotationState needs.
        ref = pdf_add_object_drop(ctx, scratch->doc, dict);
    });
    if (caught.failed())
        return {};
    auto state = detail::annotationState(scratch, ref);
    // The state has kept its own reference by now; this one came from pdf_add_object_drop. The
    // scratch document lives on through the state.
    pdf_drop_obj(ctx, ref);
    return PdfAnnotation(state);
}

PdfPage PdfAnnotation::page() const
{
    if (!d)
        return {};
    DocLock lock(d->doc->mutex);
    return PdfPage(d->page);
}

QVariant PdfAnnotation::value(const QString& key) const
{
    if (!d)
        return {};
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    const detail::BareKey bare(key);
    return detail::readValue(ctx, pdf_dict_gets(ctx, d->obj, bare.constData()));
}

namespace {

// The object a scalar value becomes, built directly: exactly what parsing
// its written form gives, without writing and lexing it (a save sets a few
// entries on each of its thousand annotations). Null for values that take
// the written form: reals (whose text decides their rounding), arrays,
// dictionaries and byte strings.
pdf_obj* directScalar(fz_context* ctx, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? PDF_TRUE : PDF_FALSE;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        const qlonglong v = value.toLongLong();
        // Larger integers take the written form instead: for 3000000000 this returns null and
        // setValue serialises it.
        if (v < -2147483647LL || v > 2147483647LL)
            return nullptr;
        return pdf_new_int(ctx, v);
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.startsWith(QLatin1Char('/'))) {
            const QByteArray utf8 = text.mid(1).toUtf8();
            // pdf_new_name reads a C string and would cut the name at an embedded null character.
            if (utf8.contains('\0'))
                return nullptr;
            return pdf_new_name(ctx, utf8.constData());
        }
        // As serializeText writes it: printable ASCII as it is, anything
        // else as UTF-16BE behind its byte order mark.
        bool ascii = true;
        // One character outside 0x20 to 0x7E switches the whole text to UTF-16: "A" and a line
        // feed become FE FF 00 41 00 0A. Empty text counts as ASCII and gives an empty string.
        for (QChar c : text)
            ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
        QByteArray bytes;
        if (ascii) {
            bytes = text.toLatin1();
        } else {
            bytes = detail::utf16TextBytes(text);
        }
        return pdf_new_string(ctx, bytes.constData(), size_t(bytes.size()));
    }
    default:
        return nullptr;
    }
}

} // namespace

// The value is converted before the lock is taken and before the dictionary is touched, so a value
// without a PDF form leaves the old entry in place.
PdfStatus PdfAnnotation::setValue(const QString& key, const QVariant& value)
{
    if (!d)
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("null annotation")));
    const detail::BareKey bare(key);
    if (bare.isEmpty())
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("empty key")));
    fz_context* ctx = mu::context();
    pdf_obj* direct = nullptr;
    if (value.isValid()) {
        mu::Caught made = mu::guarded(ctx, [&] { direct = directScalar(ctx, value); });
        if (made.failed())
            return PdfStatus::failure(mu::toError(made, PdfErrorCode::Failed));
    }
    QByteArray syntax;
    // Reached with `direct` null for doubles, lists and maps, among others; `syntax` is then
    // parsed into the dictionary by putParsed.
    if (value.isValid() && !direct && !detail::serializeValue(value, syntax))
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("value has no PDF form")));
    DocLock lock(d->doc->mutex);
    mu::Caught caught;
    if (!value.isValid())
        caught = mu::guarded(ctx, [&] { pdf_dict_dels(ctx, d->obj, bare.constData()); });
    else if (direct)
        caught = mu::guarded(ctx, [&] { pdf_dict_puts_drop(ctx, d->obj, bare.constData(), direct); });
    else
        caught = detail::putParsed(ctx, d->doc->doc, d->obj, bare.constData(), syntax);
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    // The drawing is made to the size of the bounds, so a new rectangle calls for a new one. A
    // failed write has returned above and leaves the flag alone.
    if (std::strcmp(bare.constData(), "Rect") == 0)
        d->appearanceStale = true;
    return {};
}

QStringList PdfAnnotation::keys() const
{
    if (!d)
        return {};
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    QStringList keys;
    pdf_obj* dict = pdf_resolve_indirect_chain(ctx, d->obj);
    const int n = pdf_dict_len(ctx, dict);
    // The slash is put back so that each key can be handed to value or setValue as it is.
    for (int i = 0; i < n; ++i)
        keys.append(QLatin1Char('/') + QString::fromUtf8(pdf_to_name(ctx, pdf_dict_get_key(ctx, dict, i))));
    return keys;
}

QString PdfAnnotation::type() const
{
    // Read in place: every reader asks for it, often several times.
    if (!d)
        return {};
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* entry = pdf_dict_get(ctx, d->obj, PDF_NAME(Subtype));
    if (!entry || (pdf_is_indirect(ctx, entry) && pdf_is_stream(ctx, entry)))
        return {};
    pdf_obj* subtype = pdf_resolve_indirect_chain(ctx, entry);
    if (pdf_is_name(ctx, subtype))
        return QString::fromUtf8(pdf_to_name(ctx, subtype));
    // A text that reads like a name counts as one, as the generic reading has it.
    if (pdf_is_string(ctx, subtype)) {
        const QString text = detail::decodeText(ctx, subtype);
        // The string (/Square) gives "Square", while (Square) without the slash gives an empty
        // type.
        return text.startsWith(QLatin1Char('/')) ? text.mid(1) : QString();
    }
    return {};
}

QRectF PdfAnnotation::bounds() const
{
    const QList<double> r = numbers("Rect");
    // Entries that are not numbers were left out by numberArray, so a four-element array with one
    // name in it also ends here with an empty rectangle.
    if (r.size() < 4)
        return {};
    // The corners may be stored in either order: [100 200 50 80] gives x 50, y 80, width 50,
    // height 120.
    const double x0 = std::min(r[0], r[2]), x1 = std::max(r[0], r[2]);
    const double y0 = std::min(r[1], r[3]), y1 = std::max(r[1], r[3]);
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

void PdfAnnotation::setBounds(const QRectF& bounds)
{
    const QRectF r = bounds.normalized();
    setNumbers("Rect", {r.left(), r.top(), r.right(), r.bottom()});
    if (d)
        d->appearanceStale = true;
}

QString PdfAnnotation::contents() const
{
    if (!d)
        return {};
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    // Read as a string only: generic reading cannot tell "/x" text from a name.
    pdf_obj* text = pdf_dict_get(ctx, d->obj, PDF_NAME(Contents));
    // An absent entry or one of another type reads as empty text.
    return pdf_is_string(ctx, text) ? detail::decodeText(ctx, text) : QString();
}

void PdfAnnotation::setContents(const QString& text)
{
    if (!d)
        return;
    if (text.isEmpty()) {
        setValue(QStringLiteral("Contents"), QVariant());
        return;
    }
    // Through serializeText so that a leading "/" stays text, not a name.
    DocLock lock(d->doc->mutex);
    const QByteArray syntax = detail::serializeText(text);
    detail::putParsed(mu::context(), d->doc->doc, d->obj, "Contents", syntax);
}

// Nothing and an empty list differ: an absent entry or one that is not an array gives nothing, an
// empty array gives an empty list. Positions are not kept, since skipped items close up, so
// callers must check the count before indexing.
std::optional<QList<double>> PdfAnnotation::numberArray(const char* key) const
{
    // The numbers of an array, read in place with the generic reading's
    // rules (references followed, streams, non-finite reals and
    // everything else that is not a number left out): the bounds alone
    // are asked for several times per annotation by every reader.
    if (!d)
        return std::nullopt;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* entry = pdf_dict_gets(ctx, d->obj, key);
    if (!entry || (pdf_is_indirect(ctx, entry) && pdf_is_stream(ctx, entry)))
        return std::nullopt;
    pdf_obj* array = pdf_resolve_indirect_chain(ctx, entry);
    if (!pdf_is_array(ctx, array))
        return std::nullopt;
    QList<double> out;
    // The array's own object number, or 0 when it is stored directly, which turns the
    // self-reference test below off. If object 12 is [1 12 0 R 2], the middle item is skipped and
    // the result is 1, 2.
    const int self = pdf_is_indirect(ctx, entry) ? pdf_to_num(ctx, entry) : 0;
    const int n = pdf_array_len(ctx, array);
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        pdf_obj* item = pdf_array_get(ctx, array, i);
        if (pdf_is_indirect(ctx, item)
            && ((self && pdf_to_num(ctx, item) == self) || pdf_is_stream(ctx, item)))
            continue;
        pdf_obj* v = pdf_resolve_indirect_chain(ctx, item);
        if (pdf_is_int(ctx, v)) {
            out.append(double(pdf_to_int64(ctx, v)));
        } else if (pdf_is_real(ctx, v)) {
            const double real = pdf_to_real(ctx, v);
            if (std::isfinite(real))
                out.append(real);
        }
    }
    return out;
}

QList<double> PdfAnnotation::numbers(const char* key) const
{
    // For callers to whom a missing array and an empty one are the same.
    return numberArray(key).value_or(QList<double>());
}

void PdfAnnotation::setNumbers(const char* key, const QList<double>& values)
{
    QVariantList list;
    for (double v : values)
        list.append(v);
    // A list has no direct scalar form, so setValue serialises and parses it. Its status is
    // dropped here: on a null handle nothing happens and the caller is not told.
    setValue(QString::fromLatin1(key), list);
}

} // namespace davu
