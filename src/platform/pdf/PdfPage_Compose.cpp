#include <QSize>

#include <algorithm>
#include <cmath>
#include <set>

#include "PdfDocument.h"
#include "platform/core/Deflate.h"
#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"
#include "base/PdfObjectReader.h"
#include "base/PdfObjectStreamPacking.h"
#include "base/PdfStreamBytes.h"
#include "base/PdfTokenizer.h"
#include "PdfObjectState.h"
#include "PdfPage.h"
#include "PdfShownAnnotations.h"
#include "base/PdfTreePages.h"

namespace davu {
namespace {

struct Placement {
    pdf_document* dst;
    pdf_obj* dstPage;
    pdf_obj* srcPage;     // page dictionary, or null when `srcForm` is given
    const char* prefix;   // operators before the Do (our transform and clip)
    PdfShownAnnotations shown;
    pdf_graft_map* shared; // a PdfPlacementScope's map for the source, or null: one of its own
    const char* blendMode; // a PDF blend mode's name the page is painted with; none for normal
    int rotation;          // the source page's /Rotate, a quarter turn in 0...270
};

// Whether readers keep `annot` upright however its page turns: the NoRotate
// flag, and every note, whose icon Poppler and pdf.js keep upright whatever
// its flags say. Plain C-style: runs under fz_try.
bool keptUpright(fz_context* ctx, pdf_obj* annot, int flags)
{
    return (flags & PDF_ANNOT_IS_NO_ROTATE) != 0
           || pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Text));
}

// The page's own resource dictionary of `kind` (made, or copied from what
// the page inherits, where needed). Plain C-style: runs under fz_try.
pdf_obj* ownResources(fz_context* ctx, pdf_obj* page, pdf_obj* kind)
{
    pdf_obj* resources = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
    if (!pdf_is_dict(ctx, resources))
        resources = pdf_dict_put_dict(ctx, page, PDF_NAME(Resources), 2);
    else if (!pdf_dict_get(ctx, page, PDF_NAME(Resources)))
        pdf_dict_put_drop(ctx, page, PDF_NAME(Resources), resources = pdf_deep_copy_obj(ctx, resources));
    pdf_obj* named = pdf_dict_get(ctx, resources, kind);
    if (!pdf_is_dict(ctx, named))
        named = pdf_dict_put_dict(ctx, resources, kind, 2);
    return named;
}

// `object` under a free name ("<stem>N") of `named`, into `name`.
void putUnderFreeName(fz_context* ctx, pdf_obj* named, const char* stem, pdf_obj* object, char (&name)[32])
{
    int n = pdf_dict_len(ctx, named);
    do
        fz_snprintf(name, sizeof name, "%s%d", stem, n++);
    while (pdf_dict_gets(ctx, named, name));
    pdf_dict_puts(ctx, named, name, object);
}

// A graphics state of `page` that paints with `blendMode`, into "/Name gs".
// Plain C-style: runs under fz_try.
void addBlendState(fz_context* ctx, pdf_document* doc, pdf_obj* page, const char* blendMode, char (&operation)[48])
{
    pdf_obj* state = pdf_new_dict(ctx, doc, 2);
    fz_try(ctx)
    {
        pdf_dict_put(ctx, state, PDF_NAME(Type), PDF_NAME(ExtGState));
        pdf_dict_put_name(ctx, state, PDF_NAME(BM), blendMode);
        char name[32];
        putUnderFreeName(ctx, ownResources(ctx, page, PDF_NAME(ExtGState)), "DavuGs", state, name);
        fz_snprintf(operation, sizeof operation, "/%s gs", name);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, state);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

// Adds `form` as a named XObject of `page` and appends "q <prefix> /Name Do Q"
// to its content. Plain C-style: runs under fz_try.
void appendForm(fz_context* ctx, pdf_document* doc, pdf_obj* page, pdf_obj* form, const char* prefix, const char* extra)
{
    char name[32];
    putUnderFreeName(ctx, ownResources(ctx, page, PDF_NAME(XObject)), "DavuFm", form, name);

    fz_buffer* ops = nullptr;
    pdf_obj* stream = nullptr;
    fz_var(ops);
    fz_var(stream);
    fz_try(ctx)
    {
        ops = fz_new_buffer(ctx, 128);
        fz_append_printf(ctx, ops, "q %s %s /%s Do Q\n", prefix, extra, name);
        stream = pdf_add_stream(ctx, doc, ops, nullptr, 0);
        pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
        if (pdf_is_array(ctx, contents)) {
            pdf_array_push(ctx, contents, stream);
        } else {
            pdf_obj* array = pdf_dict_put_array(ctx, page, PDF_NAME(Contents), 2);
            if (contents)
                pdf_array_push(ctx, array, contents);
            pdf_array_push(ctx, array, stream);
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, stream);
        fz_drop_buffer(ctx, ops);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// Places the page, then each visible annotation appearance mapped onto its
// /Rect the way viewers do. Plain C-style: runs under fz_try.
mu::Caught place(fz_context* ctx, const Placement& job)
{
    pdf_graft_map* map = nullptr;
    pdf_obj* form = nullptr;
    pdf_obj* ap = nullptr;
    fz_var(map);
    fz_var(form);
    fz_var(ap);
    mu::Caught caught;
    fz_try(ctx)
    {
        map = job.shared ? pdf_keep_graft_map(ctx, job.shared) : pdf_new_graft_map(ctx, job.dst);
        form = detail::pageForm(ctx, map, job.dst, job.srcPage);
        char blending[48] = "";
        if (job.blendMode)
            addBlendState(ctx, job.dst, job.dstPage, job.blendMode, blending);
        appendForm(ctx, job.dst, job.dstPage, form, job.prefix, blending);
        pdf_obj* annots = pdf_dict_get(ctx, job.srcPage, PDF_NAME(Annots));
        const int n = job.shown != PdfShownAnnotations::none ? pdf_array_len(ctx, annots) : 0;
        for (int i = 0; i < n; ++i) {
            pdf_obj* annot = pdf_array_get(ctx, annots, i);
            const int flags = pdf_dict_get_int(ctx, annot, PDF_NAME(F));
            const bool shown = job.shown == PdfShownAnnotations::printed
                                   ? (flags & (PDF_ANNOT_IS_PRINT | PDF_ANNOT_IS_HIDDEN)) == PDF_ANNOT_IS_PRINT
                                   : (flags & (PDF_ANNOT_IS_HIDDEN | PDF_ANNOT_IS_NO_VIEW)) == 0;
            pdf_obj* subtype = pdf_dict_get(ctx, annot, PDF_NAME(Subtype));
            if (!shown || pdf_name_eq(ctx, subtype, PDF_NAME(Popup)))
                continue;
            if (job.shown == PdfShownAnnotations::besideLive
                && (pdf_name_eq(ctx, subtype, PDF_NAME(Link)) || pdf_name_eq(ctx, subtype, PDF_NAME(FileAttachment))))
                continue;
            pdf_obj* normal = pdf_dict_getp(ctx, annot, "AP/N");
            if (!pdf_is_stream(ctx, normal)) {
                pdf_obj* state = pdf_dict_get(ctx, annot, PDF_NAME(AS));
                normal = pdf_dict_get(ctx, normal, state);
            }
            if (!pdf_is_stream(ctx, normal))
                continue;
            const fz_rect rect = pdf_dict_get_rect(ctx, annot, PDF_NAME(Rect));
            const fz_rect bbox = fz_transform_rect(pdf_dict_get_rect(ctx, normal, PDF_NAME(BBox)),
                                                   pdf_dict_get_matrix(ctx, normal, PDF_NAME(Matrix)));
            if (fz_is_empty_rect(bbox) || fz_is_empty_rect(rect))
                continue;
            const float sx = (rect.x1 - rect.x0) / (bbox.x1 - bbox.x0);
            const float sy = (rect.y1 - rect.y0) / (bbox.y1 - bbox.y0);
            fz_matrix m = fz_make_matrix(sx, 0, 0, sy, rect.x0 - bbox.x0 * sx, rect.y0 - bbox.y0 * sy);
            // Kept upright, it is turned back against the page about its
            // rectangle's top-left corner in the page's space, where readers
            // pin it.
            if (job.rotation != 0 && keptUpright(ctx, annot, flags))
                m = fz_concat(m, fz_concat(fz_concat(fz_translate(-rect.x0, -rect.y1), fz_rotate(float(job.rotation))),
                                           fz_translate(rect.x0, rect.y1)));
            char fit[192];
            fz_snprintf(fit, sizeof fit, "%g %g %g %g %g %g cm", m.a, m.b, m.c, m.d, m.e, m.f);
            ap = pdf_graft_mapped_object(ctx, map, normal);
            appendForm(ctx, job.dst, job.dstPage, ap, job.prefix, fit);
            pdf_drop_obj(ctx, ap);
            ap = nullptr;
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, ap);
        pdf_drop_obj(ctx, form);
        pdf_drop_graft_map(ctx, map);
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
}

QByteArray number(double v)
{
    return QByteArray::number(std::abs(v) < 1e-9 ? 0.0 : v, 'f', 6);
}

QByteArray cmOperator(const QTransform& t)
{
    return number(t.m11()) + " " + number(t.m12()) + " " + number(t.m21()) + " " + number(t.m22()) + " "
           + number(t.dx()) + " " + number(t.dy()) + " cm";
}

PdfStatus failed(PdfErrorCode code, const QString& message)
{
    return PdfStatus::failure(pdfError(code, message));
}

} // namespace

PdfStatus PdfPage::placePage(const PdfPage& source, const QTransform& sourceToThis, const QRectF& clip, bool annotations)
{
    return placeWith(source, sourceToThis, clip, annotations, QByteArray());
}

PdfStatus PdfPage::placeBlended(const PdfPage& source, const QTransform& sourceToThis, const QString& blendMode)
{
    // A name of letters only: it is written into the file as it stands.
    const bool usable = !blendMode.isEmpty() && std::all_of(blendMode.begin(), blendMode.end(), [](QChar c) {
        return c.isLetter() && c.unicode() < 128;
    });
    if (!usable)
        return failed(PdfErrorCode::InvalidArgument, QStringLiteral("not a blend mode's name"));
    return placeWith(source, sourceToThis, QRectF(), false,
                     blendMode == QLatin1String("Normal") ? QByteArray() : blendMode.toLatin1());
}

namespace {

// placePage's work, with the annotations `shown` chooses; `blendMode` empty
// for normal.
PdfStatus placeChosen(PdfPage& target, const PdfPage& source, const QTransform& sourceToThis, const QRectF& clip,
                      PdfShownAnnotations shown, const QByteArray& blendMode)
{
    const std::shared_ptr<PdfPageState>& d = PdfObjectAccess::page(target);
    if (!d || source.isNull())
        return failed(PdfErrorCode::InvalidArgument, QStringLiteral("null page"));
    if (!sourceToThis.isAffine() || !sourceToThis.isInvertible())
        return failed(PdfErrorCode::InvalidArgument, QStringLiteral("transform is not usable"));
    auto sourceDoc = PdfObjectAccess::page(source)->doc;
    std::scoped_lock lock(d->doc->mutex, sourceDoc->mutex);
    if (sourceDoc->locked)
        return failed(PdfErrorCode::Locked, QStringLiteral("source document is locked"));
    QByteArray prefix = cmOperator(sourceToThis);
    if (!clip.isEmpty()) {
        const QRectF c = clip.normalized();
        prefix += " " + number(c.left()) + " " + number(c.top()) + " " + number(c.width()) + " " + number(c.height())
                  + " re W n";
    }
    fz_context* ctx = mu::context();
    pdf_graft_map* shared = nullptr;
    if (detail::PlacementGrafts* grafts = d->doc->placementGrafts) {
        mu::Caught made = mu::guarded(ctx, [&] { shared = grafts->mapFor(ctx, d->doc->doc, sourceDoc); });
        if (made.failed())
            return PdfStatus::failure(mu::toError(made, PdfErrorCode::WriteFailed));
    }
    const char* blending = blendMode.isEmpty() ? nullptr : blendMode.constData();
    pdf_obj* sourcePage = PdfObjectAccess::page(source)->obj;
    const Placement job{d->doc->doc, d->obj, sourcePage, prefix.constData(),
                        shown,       shared, blending,   detail::pageRotation(ctx, sourcePage)};
    mu::Caught caught = place(ctx, job);
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::WriteFailed));
    d->text.reset();
    // Drawn from another file's page, the document is laid out as that file.
    d->doc->objectStreams = d->doc->objectStreams || detail::keptObjectStreams(ctx, *sourceDoc);
    return {};
}

} // namespace

PdfStatus PdfPage::placeWith(const PdfPage& source, const QTransform& sourceToThis, const QRectF& clip,
                             bool annotations, const QByteArray& blendMode)
{
    return placeChosen(*this, source, sourceToThis, clip,
                       annotations ? PdfShownAnnotations::onScreen : PdfShownAnnotations::none, blendMode);
}

PdfStatus placePageShowing(PdfPage& target, const PdfPage& source, const QTransform& sourceToTarget,
                           const QRectF& clip, PdfShownAnnotations shown)
{
    return placeChosen(target, source, sourceToTarget, clip, shown, QByteArray());
}

PdfStatus PdfPage::drawOver(const QRectF& area, const std::function<void(QPainter&, const QSizeF&)>& draw)
{
    if (!d || !draw)
        return failed(PdfErrorCode::InvalidArgument, QStringLiteral("null page or drawing"));
    const QRectF r = area.normalized();
    if (!(r.width() > 0 && r.height() > 0 && r.width() < 1e5 && r.height() < 1e5))
        return failed(PdfErrorCode::InvalidArgument, QStringLiteral("area is not usable"));
    const QSize pageSize(int(std::ceil(r.width())), int(std::ceil(r.height())));
    const QByteArray drawing = detail::recordDrawing(draw, r.size(), pageSize);
    PdfResult<PdfDocument> recorded = PdfDocument::openData(drawing);
    if (!recorded.ok())
        return PdfStatus::failure(recorded.error());
    // The recording's top-left corner goes on the area's top-left corner.
    const QTransform toArea = QTransform::fromTranslate(r.left(), r.bottom() - pageSize.height());
    return placePage(recorded.value().page(0), toArea, QRectF(), false);
}

namespace {

// A stream's own filters (its /Filter, or the abbreviated /F), as MuPDF reads them.
pdf_obj* streamFilter(fz_context* ctx, pdf_obj* stream)
{
    return pdf_dict_geta(ctx, stream, PDF_NAME(Filter), PDF_NAME(F));
}

// Whether `stream` can be copied as it is stored: its bytes, decrypted but
// still encoded, read back as they do in the file. Not when it names a crypt
// filter of its own, which only its own file can undo. Plain C-style: runs
// under fz_try.
bool copiedAsStored(fz_context* ctx, pdf_obj* stream)
{
    if (!pdf_is_stream(ctx, stream))
        return false;
    pdf_obj* filter = streamFilter(ctx, stream);
    if (pdf_name_eq(ctx, filter, PDF_NAME(Crypt)))
        return false;
    for (int i = 0, n = pdf_array_len(ctx, filter); i < n; ++i) {
        if (pdf_name_eq(ctx, pdf_array_get(ctx, filter, i), PDF_NAME(Crypt)))
            return false;
    }
    return true;
}

// Appends the first `parts` of a page's content streams to `into`, decoded,
// each ended by a newline. Plain C-style: runs under fz_try.
void appendDecodedContents(fz_context* ctx, fz_buffer* into, pdf_obj* contents, int parts)
{
    fz_buffer* part = nullptr;
    fz_var(part);
    fz_try(ctx)
    {
        for (int i = 0; i < parts; ++i) {
            part = pdf_load_stream(ctx, pdf_is_array(ctx, contents) ? pdf_array_get(ctx, contents, i) : contents);
            fz_append_buffer(ctx, into, part);
            fz_append_byte(ctx, into, '\n');
            fz_drop_buffer(ctx, part);
            part = nullptr;
        }
    }
    fz_always(ctx) { fz_drop_buffer(ctx, part); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

} // namespace

namespace detail {

pdf_obj* pageForm(fz_context* ctx, pdf_graft_map* map, pdf_document* dst, pdf_obj* srcPage)
{
    fz_buffer* content = nullptr;
    pdf_obj* dict = nullptr;
    pdf_obj* form = nullptr;
    fz_var(content);
    fz_var(dict);
    fz_var(form);
    fz_try(ctx)
    {
        pdf_obj* contents = pdf_dict_get(ctx, srcPage, PDF_NAME(Contents));
        // One content stream is taken as it is stored: neither decoded here
        // nor encoded again when the copy is written. Several are joined.
        const bool asStored = copiedAsStored(ctx, contents);
        content = asStored ? pdf_load_raw_stream(ctx, contents) : fz_new_buffer(ctx, 4096);
        const int parts = asStored ? 0 : pdf_is_array(ctx, contents) ? pdf_array_len(ctx, contents) : (contents ? 1 : 0);
        appendDecodedContents(ctx, content, contents, parts);
        dict = pdf_new_dict(ctx, dst, 7);
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(ctx, dict, PDF_NAME(Subtype), PDF_NAME(Form));
        pdf_dict_put_rect(ctx, dict, PDF_NAME(BBox), pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, srcPage, PDF_NAME(MediaBox))));
        pdf_obj* resources = pdf_dict_get_inheritable(ctx, srcPage, PDF_NAME(Resources));
        if (resources)
            pdf_dict_put_drop(ctx, dict, PDF_NAME(Resources), pdf_graft_mapped_object(ctx, map, resources));
        pdf_obj* group = pdf_dict_get(ctx, srcPage, PDF_NAME(Group));
        if (group)
            pdf_dict_put_drop(ctx, dict, PDF_NAME(Group), pdf_graft_mapped_object(ctx, map, group));
        if (asStored) {
            if (pdf_obj* filter = streamFilter(ctx, contents))
                pdf_dict_put_drop(ctx, dict, PDF_NAME(Filter), pdf_graft_mapped_object(ctx, map, filter));
            if (pdf_obj* parms = pdf_dict_geta(ctx, contents, PDF_NAME(DecodeParms), PDF_NAME(DP)))
                pdf_dict_put_drop(ctx, dict, PDF_NAME(DecodeParms), pdf_graft_mapped_object(ctx, map, parms));
        }
        form = pdf_add_stream(ctx, dst, content, dict, asStored ? 1 : 0);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, dict);
        fz_drop_buffer(ctx, content);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return form;
}

} // namespace detail

namespace {

using ReadValue = detail::PdfObjectReader::Value;

// Object `num` as the strict reader reads it where the file holds it, at
// `at`: nothing where it does not parse there.
std::optional<ReadValue> readInFile(fz_context* ctx, fz_stream* file, int num, int64_t at)
{
    detail::PdfTokenizer tokens = detail::streamTokens(ctx, file);
    std::optional<detail::PdfObjectReader::Indirect> read = detail::PdfObjectReader(tokens).readIndirect(at);
    if (!read || read->header.num != num)
        return std::nullopt;
    return std::move(read->value);
}

// The decoded data of the stream `num`, as far as it decodes: what decodes
// before a flaw in it is kept, as this program's reading of the objects in
// such a stream keeps it (zlib's own inflating, for Flate alone, where
// MuPDF's keeps less). Plain C-style: runs under fz_try.
QByteArray decodedAsFarAsItGoes(fz_context* ctx, pdf_document* doc, int num)
{
    QByteArray data;
    fz_stream* decoded = pdf_open_stream_number(ctx, doc, num);
    unsigned char piece[512];
    for (size_t n = 1; n > 0;) {
        n = 0;
        const bool flawed = mu::guarded(ctx, [&] { n = fz_read(ctx, decoded, piece, sizeof piece); }).failed();
        data.append(reinterpret_cast<const char*>(piece), qsizetype(n));
        if (flawed)
            break;
    }
    fz_drop_stream(ctx, decoded);
    pdf_obj* dict = pdf_load_object(ctx, doc, num);
    fz_buffer* raw = nullptr;
    fz_var(raw);
    fz_try(ctx)
    {
        pdf_obj* filter = pdf_dict_get(ctx, dict, PDF_NAME(Filter));
        const bool flateAlone = pdf_name_eq(ctx, filter, PDF_NAME(FlateDecode))
                                || (pdf_array_len(ctx, filter) == 1
                                    && pdf_name_eq(ctx, pdf_array_get(ctx, filter, 0), PDF_NAME(FlateDecode)));
        // MuPDF's Flate ends quietly at a flaw, where it may keep nothing.
        if (flateAlone && !pdf_dict_get(ctx, dict, PDF_NAME(DecodeParms))) {
            raw = pdf_load_raw_stream_number(ctx, doc, num);
            unsigned char* bytes = nullptr;
            const size_t size = fz_buffer_storage(ctx, raw, &bytes);
            const QByteArray inflated = Deflate::inflateZlibUntilError(
                QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size)));
            if (inflated.size() > data.size())
                data = inflated;
        }
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, raw);
        pdf_drop_obj(ctx, dict);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return data;
}

// Object `num` as the strict reader reads it in the object stream `stream`,
// from its data as far as it decodes (up to a flaw in it, where a reader
// that decodes past it reads more). Plain C-style: runs under fz_try.
std::optional<ReadValue> readInObjectStream(fz_context* ctx, pdf_document* doc, int num, int stream)
{
    pdf_obj* dict = pdf_load_object(ctx, doc, stream);
    const int first = pdf_dict_get_int(ctx, dict, PDF_NAME(First));
    const int count = pdf_dict_get_int(ctx, dict, PDF_NAME(N));
    pdf_drop_obj(ctx, dict);
    const QByteArray data = decodedAsFarAsItGoes(ctx, doc, stream);
    detail::PdfTokenizer tokens{QByteArrayView(data)};
    int64_t offset = -1;
    for (int i = 0; i < count && offset < 0 && first >= 0; ++i) {
        const detail::PdfTokenizer::Token listed = tokens.next();
        const detail::PdfTokenizer::Token at = tokens.next();
        if (listed.kind != detail::PdfTokenizer::Kind::integer || at.kind != detail::PdfTokenizer::Kind::integer)
            break;
        if (listed.value == num)
            offset = at.value;
    }
    if (offset < 0 || first + offset >= data.size())
        return std::nullopt;
    tokens.seek(first + offset);
    return detail::PdfObjectReader(tokens).read();
}

// Whether `object`, where it is one the file holds, reads the same for every
// reader: parsed strictly where MuPDF read it (in the file, or in the data
// of its object stream), it holds what MuPDF read (as many entries or
// items). An object MuPDF read leniently (a key that is no name, one cut
// short where its stream's data stops decoding) is read otherwise by other
// readers, and written out as MuPDF reads it they would lose what they read
// of it. Plain C-style: runs under fz_try.
bool readsWhole(fz_context* ctx, pdf_document* doc, pdf_obj* object)
{
    if (!pdf_is_indirect(ctx, object))
        return true;
    const int num = pdf_to_num(ctx, object);
    if (num <= 0 || num >= pdf_xref_len(ctx, doc) || !doc->file)
        return false;
    const pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
    std::optional<ReadValue> read;
    if (entry->type == 'o' && entry->ofs > 0 && entry->ofs < pdf_xref_len(ctx, doc))
        read = readInObjectStream(ctx, doc, num, int(entry->ofs));
    else if (entry->type == 'n' && entry->ofs > 0)
        read = readInFile(ctx, doc->file, num, entry->ofs);
    if (!read)
        return false;
    if (read->is(ReadValue::Type::dictionary)) {
        std::set<QByteArray> keys;
        for (const auto& [key, value] : read->entries)
            keys.insert(key);
        return pdf_is_dict(ctx, object) && int(keys.size()) == pdf_dict_len(ctx, object);
    }
    if (read->is(ReadValue::Type::array))
        return pdf_is_array(ctx, object) && int(read->items.size()) == pdf_array_len(ctx, object);
    return true;
}

// A new dictionary holding the entries of `dict`, each as it stands: a
// reference stays a reference to the same object, a direct value is
// copied. Plain C-style: runs under fz_try.
pdf_obj* entriesOf(fz_context* ctx, pdf_document* doc, pdf_obj* dict)
{
    const int n = pdf_dict_len(ctx, dict);
    pdf_obj* copy = pdf_new_dict(ctx, doc, n + 1);
    fz_try(ctx)
    {
        for (int i = 0; i < n; ++i)
            pdf_dict_put_drop(ctx, copy, pdf_dict_get_key(ctx, dict, i),
                              pdf_deep_copy_obj(ctx, pdf_dict_get_val(ctx, dict, i)));
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, copy);
        fz_rethrow(ctx);
    }
    return copy;
}

// How the overlay goes on a page: beside its content, naming what its
// resources named; its content put in a form of its own that names the
// page's resources (by their reference, where they are an object of their
// own), where this program reads those otherwise than the file holds them;
// or not at all, where it reads the page itself, the node it inherits its
// resources from or its contents' objects so.
enum class OverlayWay { refused, beside, wrapped };

// The objects of `page` whose reading the overlay writes again, each asked
// whether it reads whole: the page, the node it inherits its resources
// from, an array of its contents, and for `beside` its resources object and
// /XObject dictionary. Sets `resources` to the page's resources as the page
// or its node names them (a reference, or a direct dictionary). Plain
// C-style: runs under fz_try.
OverlayWay overlayWay(fz_context* ctx, pdf_document* doc, pdf_obj* page, pdf_obj*& resources)
{
    pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
    if (!readsWhole(ctx, doc, page) || !readsWhole(ctx, doc, contents))
        return OverlayWay::refused;
    pdf_obj* holder = page;
    resources = pdf_dict_get(ctx, page, PDF_NAME(Resources));
    // The /Parent chain as the inherited lookup walks it, a loop cut short.
    for (int depth = 0; !resources && depth < 64; ++depth) {
        holder = pdf_dict_get(ctx, holder, PDF_NAME(Parent));
        if (!holder)
            break;
        resources = pdf_dict_get(ctx, holder, PDF_NAME(Resources));
    }
    if (resources && holder != page && !readsWhole(ctx, doc, holder))
        return OverlayWay::refused;
    if (readsWhole(ctx, doc, resources) && readsWhole(ctx, doc, pdf_dict_get(ctx, resources, PDF_NAME(XObject))))
        return OverlayWay::beside;
    // Its content is copied into the form: as every reader reads it.
    const int parts = pdf_is_array(ctx, contents) ? pdf_array_len(ctx, contents) : 1;
    for (int i = 0; i < parts; ++i) {
        pdf_obj* part = pdf_is_array(ctx, contents) ? pdf_array_get(ctx, contents, i) : contents;
        if (!pdf_is_stream(ctx, part) || !readsWhole(ctx, doc, part))
            return OverlayWay::refused;
    }
    return OverlayWay::wrapped;
}

// The content of `page` as a form whose resources are `resources`, named by
// their reference where they are an object of their own. Plain C-style:
// runs under fz_try.
pdf_obj* contentForm(fz_context* ctx, pdf_document* doc, pdf_obj* page, pdf_obj* resources)
{
    fz_buffer* content = nullptr;
    pdf_obj* dict = nullptr;
    pdf_obj* form = nullptr;
    fz_var(content);
    fz_var(dict);
    fz_try(ctx)
    {
        pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
        const int parts = pdf_is_array(ctx, contents) ? pdf_array_len(ctx, contents) : 1;
        content = fz_new_buffer(ctx, 4096);
        appendDecodedContents(ctx, content, contents, parts);
        dict = pdf_new_dict(ctx, doc, 4);
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(ctx, dict, PDF_NAME(Subtype), PDF_NAME(Form));
        pdf_dict_put_rect(ctx, dict, PDF_NAME(BBox),
                          pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(MediaBox))));
        if (resources)
            pdf_dict_put_drop(ctx, dict, PDF_NAME(Resources), pdf_deep_copy_obj(ctx, resources));
        form = pdf_add_stream(ctx, doc, content, dict, 0);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, dict);
        fz_drop_buffer(ctx, content);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return form;
}

struct OverlayJob {
    pdf_document* dst;
    pdf_obj* dstPage;
    pdf_obj* srcPage;
    pdf_graft_map* shared; // a PdfPlacementScope's map for the source, or null
    const char* drawing;   // the operators that draw the form, "%s" for its name
    bool below;
    OverlayWay way;
    pdf_obj* resources; // the page's resources as it or its node names them
};

// The page's content put in a form of its own: the page draws that form
// alone, with resources that name only it. Plain C-style: runs under fz_try.
void wrapContent(fz_context* ctx, pdf_document* doc, pdf_obj* page, pdf_obj* resources)
{
    pdf_obj* form = contentForm(ctx, doc, page, resources);
    pdf_obj* drawn = nullptr;
    fz_buffer* ops = nullptr;
    fz_var(drawn);
    fz_var(ops);
    fz_try(ctx)
    {
        pdf_obj* own = pdf_dict_put_dict(ctx, page, PDF_NAME(Resources), 1);
        pdf_obj* xobjects = pdf_dict_put_dict(ctx, own, PDF_NAME(XObject), 1);
        char name[32];
        putUnderFreeName(ctx, xobjects, "DavuPg", form, name);
        ops = fz_new_buffer(ctx, 64);
        fz_append_printf(ctx, ops, "q /%s Do Q\n", name);
        drawn = pdf_add_stream(ctx, doc, ops, nullptr, 0);
        pdf_dict_put(ctx, page, PDF_NAME(Contents), drawn);
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, ops);
        pdf_drop_obj(ctx, drawn);
        pdf_drop_obj(ctx, form);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// The page's content and `job`'s form in one drawing: the form's stream
// goes first (under), or after the page's content, which is put between a
// q and a Q of their own (over), so nothing that content leaves set moves
// it. The page gets a /Resources and a /Contents of its own, new direct
// values that name what the old ones named by the same references: the
// objects the page refers to are not changed, so they are not written
// again. Plain C-style: runs under fz_try.
void overlayForm(fz_context* ctx, const OverlayJob& job, pdf_graft_map* map)
{
    pdf_obj* form = nullptr;
    pdf_obj* resources = nullptr;
    pdf_obj* xobjects = nullptr;
    pdf_obj* contents = nullptr;
    pdf_obj* drawn = nullptr;
    pdf_obj* opened = nullptr;
    pdf_obj* closed = nullptr;
    fz_buffer* ops = nullptr;
    fz_var(form);
    fz_var(resources);
    fz_var(xobjects);
    fz_var(contents);
    fz_var(drawn);
    fz_var(opened);
    fz_var(closed);
    fz_var(ops);
    fz_try(ctx)
    {
        if (job.way == OverlayWay::wrapped)
            wrapContent(ctx, job.dst, job.dstPage, job.resources);
        form = detail::pageForm(ctx, map, job.dst, job.srcPage);
        pdf_obj* had = pdf_dict_get_inheritable(ctx, job.dstPage, PDF_NAME(Resources));
        resources = pdf_is_dict(ctx, had) ? entriesOf(ctx, job.dst, had) : pdf_new_dict(ctx, job.dst, 1);
        pdf_obj* named = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
        xobjects = pdf_is_dict(ctx, named) ? entriesOf(ctx, job.dst, named) : pdf_new_dict(ctx, job.dst, 1);
        char name[32];
        putUnderFreeName(ctx, xobjects, "DavuFm", form, name);
        pdf_dict_put(ctx, resources, PDF_NAME(XObject), xobjects);

        ops = fz_new_buffer(ctx, 256);
        fz_append_printf(ctx, ops, job.drawing, name);
        drawn = pdf_add_stream(ctx, job.dst, ops, nullptr, 0);
        pdf_obj* old = pdf_dict_get(ctx, job.dstPage, PDF_NAME(Contents));
        const int parts = pdf_is_array(ctx, old) ? pdf_array_len(ctx, old) : (old ? 1 : 0);
        contents = pdf_new_array(ctx, job.dst, parts + 3);
        if (job.below) {
            pdf_array_push(ctx, contents, drawn);
        } else {
            fz_drop_buffer(ctx, ops);
            ops = nullptr;
            ops = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>("q\n"), 2);
            opened = pdf_add_stream(ctx, job.dst, ops, nullptr, 0);
            pdf_array_push(ctx, contents, opened);
        }
        for (int i = 0; i < parts; ++i)
            pdf_array_push(ctx, contents, pdf_is_array(ctx, old) ? pdf_array_get(ctx, old, i) : old);
        if (!job.below) {
            fz_drop_buffer(ctx, ops);
            ops = nullptr;
            ops = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>("\nQ\n"), 3);
            closed = pdf_add_stream(ctx, job.dst, ops, nullptr, 0);
            pdf_array_push(ctx, contents, closed);
            pdf_array_push(ctx, contents, drawn);
        }
        pdf_dict_put(ctx, job.dstPage, PDF_NAME(Resources), resources);
        pdf_dict_put(ctx, job.dstPage, PDF_NAME(Contents), contents);
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, ops);
        pdf_drop_obj(ctx, closed);
        pdf_drop_obj(ctx, opened);
        pdf_drop_obj(ctx, drawn);
        pdf_drop_obj(ctx, contents);
        pdf_drop_obj(ctx, xobjects);
        pdf_drop_obj(ctx, resources);
        pdf_drop_obj(ctx, form);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

} // namespace

PdfStatus PdfPage::placeOverlay(const PdfPage& source, const QTransform& sourceToThis, bool below,
                                const QByteArray& artifactProperties)
{
    if (!d || source.isNull())
        return failed(PdfErrorCode::InvalidArgument, QStringLiteral("null page"));
    if (!sourceToThis.isAffine() || !sourceToThis.isInvertible())
        return failed(PdfErrorCode::InvalidArgument, QStringLiteral("transform is not usable"));
    // A property list of our own making: no "%", which the drawing's format would read.
    if (artifactProperties.contains('%'))
        return failed(PdfErrorCode::InvalidArgument, QStringLiteral("artifact properties are not usable"));
    auto sourceDoc = PdfObjectAccess::page(source)->doc;
    std::scoped_lock lock(d->doc->mutex, sourceDoc->mutex);
    if (d->doc->locked || sourceDoc->locked)
        return failed(PdfErrorCode::Locked, QStringLiteral("document is locked"));
    QByteArray drawing = "q " + cmOperator(sourceToThis) + " /%s Do Q";
    if (!artifactProperties.isEmpty())
        drawing = "/Artifact " + artifactProperties + " BDC\n" + drawing + "\nEMC";
    drawing = "q\n" + drawing + "\nQ\n";
    fz_context* ctx = mu::context();
    OverlayWay way = OverlayWay::refused;
    pdf_obj* resources = nullptr;
    mu::Caught read = mu::guarded(ctx, [&] { way = overlayWay(ctx, d->doc->doc, d->obj, resources); });
    if (read.failed() || way == OverlayWay::refused)
        return failed(PdfErrorCode::PagesUnreadable, QStringLiteral("the page does not read whole"));
    pdf_graft_map* map = nullptr;
    detail::PlacementGrafts* grafts = d->doc->placementGrafts;
    mu::Caught caught = mu::guarded(ctx, [&] {
        map = grafts ? pdf_keep_graft_map(ctx, grafts->mapFor(ctx, d->doc->doc, sourceDoc))
                     : pdf_new_graft_map(ctx, d->doc->doc);
        const OverlayJob job{d->doc->doc, d->obj, PdfObjectAccess::page(source)->obj, map, drawing.constData(), below, way, resources};
        overlayForm(ctx, job, map);
    });
    mu::guarded(ctx, [&] { pdf_drop_graft_map(ctx, map); });
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::WriteFailed));
    d->text.reset();
    d->doc->objectStreams = d->doc->objectStreams || detail::keptObjectStreams(ctx, *sourceDoc);
    return {};
}

} // namespace davu

