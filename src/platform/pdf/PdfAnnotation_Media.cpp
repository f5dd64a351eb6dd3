// What sound and file-attachment annotations carry, built as objects of the
// annotation's document: the write that saves the document then stores them
// like any other object (encrypted with it, in whatever form it writes).
#include "PdfAnnotation.h"

#include "base/PdfDocumentState.h"
#include "PdfObjectValue.h"

namespace davu {

namespace {

PdfStatus failedWith(const mu::Caught& caught)
{
    return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
}

// The shared answer of the setters below when the handle holds no annotation state; each checks
// that before it locks the document, since the mutex is reached through the state.
PdfStatus nullAnnotation()
{
    return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("null annotation")));
}

// Readers that know no Unicode names get the name with ASCII only.
QByteArray asciiFallback(const QString& text)
{
    QByteArray out;
    // Counted in code points rather than UTF-16 units, so a character outside the basic plane
    // becomes one underscore instead of two. "Büro.pdf" gives "B_ro.pdf".
    for (const char32_t scalar : text.toUcs4())
        out += scalar >= 0x20 && scalar < 0x7F ? char(scalar) : '_';
    return out;
}

// A new stream object of `doc` holding `data` as it is, with `dict`'s
// entries. Plain C-style: runs under fz_try; the caller drops the result.
pdf_obj* addStream(fz_context* ctx, pdf_document* doc, const QByteArray& data, pdf_obj* dict)
{
    // Allocated before the fz_try: if this throws there is no buffer to drop yet, and the error
    // goes straight to the caller's fz_try.
    fz_buffer* buffer = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(data.constData()),
                                                       size_t(data.size()));
    pdf_obj* stream = nullptr;
    fz_try(ctx) { stream = pdf_add_stream(ctx, doc, buffer, dict, 0); }
    fz_always(ctx) { fz_drop_buffer(ctx, buffer); }
    // Passed on after the buffer is dropped, so the caller's own fz_always still releases the
    // dictionary it handed in.
    fz_catch(ctx) { fz_rethrow(ctx); }
    return stream;
}

} // namespace

// Wraps ready-made content operators in a Form XObject and installs it as the normal appearance.
// On success the annotation gives up its drawer; on failure the drawer and its stale mark stay as
// they were.
PdfStatus PdfAnnotation::setAppearanceForm(const QByteArray& content, const QRectF& box)
{
    if (!d)
        return nullAnnotation();
    // A rectangle drawn backwards has negative width or height; normalising puts its smaller
    // coordinates first. From (10, 10) with size -10 by -10 the box becomes 0 0 10 10.
    const QRectF b = box.normalized();
    const fz_rect bbox{float(b.left()), float(b.top()), float(b.right()), float(b.bottom())};
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_document* doc = d->doc->doc;
    pdf_obj* annot = d->obj;
    pdf_obj* dict = nullptr;
    pdf_obj* form = nullptr;
    // MuPDF reports errors with longjmp, so locals assigned inside fz_try and read in fz_always
    // must be marked, or their values may be lost.
    fz_var(dict);
    fz_var(form);
    mu::Caught caught;
    fz_try(ctx)
    {
        dict = pdf_new_dict(ctx, doc, 5);
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(ctx, dict, PDF_NAME(Subtype), PDF_NAME(Form));
        pdf_dict_put_int(ctx, dict, PDF_NAME(FormType), 1);
        pdf_dict_put_rect(ctx, dict, PDF_NAME(BBox), bbox);
        // The resources are empty, so the content cannot refer to fonts, images or graphics states
        // by name.
        pdf_dict_put_dict(ctx, dict, PDF_NAME(Resources), 0);
        form = addStream(ctx, doc, content, dict);
        // A new /AP takes the place of the old one, so earlier rollover and down appearances go
        // with it.
        pdf_obj* ap = pdf_dict_put_dict(ctx, annot, PDF_NAME(AP), 1);
        pdf_dict_put(ctx, ap, PDF_NAME(N), form);
    }
    fz_always(ctx)
    {
        // Only the local references are released: the annotation's /AP holds its own to the form.
        // Dropping null is allowed, which covers a failure halfway.
        pdf_drop_obj(ctx, form);
        pdf_drop_obj(ctx, dict);
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    if (caught.failed())
        return failedWith(caught);
    // The form is the appearance now: no drawing of ours replaces it.
    d->drawer = nullptr;
    d->appearanceStale = false;
    return {};
}

// Builds a stream with the file's bytes, then a file specification that points to it, and hangs
// that on the annotation's /FS. The strings are converted before fz_try because a longjmp out of
// it would skip their destructors.
PdfStatus PdfAnnotation::setEmbeddedFile(const PdfEmbeddedFile& file)
{
    if (!d)
        return nullAnnotation();
    const QByteArray unicodeName = detail::utf16TextBytes(file.fileName);
    const QByteArray asciiName = asciiFallback(file.fileName);
    const QByteArray description = file.description.toUtf8();
    const QByteArray mime = file.mimeType.toUtf8();
    // Negative: no date.
    int64_t modified = file.modified && file.modified->isValid() ? file.modified->toSecsSinceEpoch() : -1;
    // The byte count of the data as handed over, stored as /Size in the stream's /Params.
    int64_t size = file.data.size();
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_document* doc = d->doc->doc;
    pdf_obj* annot = d->obj;
    pdf_obj* dict = nullptr;
    pdf_obj* stream = nullptr;
    pdf_obj* spec = nullptr;
    fz_var(dict);
    fz_var(stream);
    fz_var(spec);
    fz_var(modified);
    fz_var(size);
    mu::Caught caught;
    fz_try(ctx)
    {
        dict = pdf_new_dict(ctx, doc, 3);
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(EmbeddedFile));
        if (!mime.isEmpty())
            pdf_dict_put_name(ctx, dict, PDF_NAME(Subtype), mime.constData());
        pdf_obj* params = pdf_dict_put_dict(ctx, dict, PDF_NAME(Params), 2);
        pdf_dict_put_int(ctx, params, PDF_NAME(Size), size);
        // With no valid date, or one before 1970, the entry is left out.
        if (modified >= 0)
            pdf_dict_put_date(ctx, params, PDF_NAME(ModDate), modified);
        stream = addStream(ctx, doc, file.data, dict);

        // Added as an object of its own, so /FS holds a reference to the specification rather than
        // a copy of it.
        spec = pdf_add_new_dict(ctx, doc, 5);
        pdf_dict_put(ctx, spec, PDF_NAME(Type), PDF_NAME(Filespec));
        // The two names are already encoded and go in byte for byte; the description below is
        // UTF-8, which MuPDF turns into a PDF text string itself.
        pdf_dict_put_string(ctx, spec, PDF_NAME(F), asciiName.constData(), size_t(asciiName.size()));
        pdf_dict_put_string(ctx, spec, PDF_NAME(UF), unicodeName.constData(), size_t(unicodeName.size()));
        if (!description.isEmpty())
            pdf_dict_put_text_string(ctx, spec, PDF_NAME(Desc), description.constData());
        pdf_obj* ef = pdf_dict_put_dict(ctx, spec, PDF_NAME(EF), 2);
        // Both keys refer to the same stream object, so the file's data is stored once whichever
        // name a reader goes by.
        pdf_dict_put(ctx, ef, PDF_NAME(F), stream);
        pdf_dict_put(ctx, ef, PDF_NAME(UF), stream);
        // Linked last: if an earlier step throws, the annotation keeps the /FS it had.
        pdf_dict_put(ctx, annot, PDF_NAME(FS), spec);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, spec);
        pdf_drop_obj(ctx, stream);
        pdf_drop_obj(ctx, dict);
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    if (caught.failed())
        return failedWith(caught);
    return {};
}

// Stores the samples unconverted in a stream whose dictionary tells a player how to read them.
// Rate, channels and bits must agree with the data; they are only checked for being positive.
PdfStatus PdfAnnotation::setSound(const PdfSound& sound)
{
    if (!d)
        return nullAnnotation();
    if (sound.rate <= 0 || sound.channels <= 0 || sound.bitsPerSample <= 0)
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("no sample format")));
    const QByteArray encoding = sound.encoding.toUtf8();
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_document* doc = d->doc->doc;
    pdf_obj* annot = d->obj;
    pdf_obj* dict = nullptr;
    pdf_obj* stream = nullptr;
    fz_var(dict);
    fz_var(stream);
    mu::Caught caught;
    fz_try(ctx)
    {
        dict = pdf_new_dict(ctx, doc, 5);
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(Sound));
        pdf_dict_put_int(ctx, dict, PDF_NAME(R), sound.rate);
        pdf_dict_put_int(ctx, dict, PDF_NAME(C), sound.channels);
        pdf_dict_put_int(ctx, dict, PDF_NAME(B), sound.bitsPerSample);
        // Without /E the PDF default applies, which is raw samples.
        if (!encoding.isEmpty())
            pdf_dict_put_name(ctx, dict, PDF_NAME(E), encoding.constData());
        stream = addStream(ctx, doc, sound.samples, dict);
        // As with the file above, the annotation is touched only once the stream exists.
        pdf_dict_put(ctx, annot, PDF_NAME(Sound), stream);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, stream);
        pdf_drop_obj(ctx, dict);
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    if (caught.failed())
        return failedWith(caught);
    return {};
}

} // namespace davu
