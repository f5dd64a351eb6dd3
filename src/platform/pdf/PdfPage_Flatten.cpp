// A page replaced by a picture of itself (burnt-in redactions).
#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"
#include "PdfPage.h"

namespace davu {
namespace {

// Photographs have few runs of equal neighbours; pages of text, drawings and
// flat colour are mostly runs, and deflate keeps them sharp and small.
bool looksPhotographic(const QImage& image)
{
    qint64 sampled = 0;
    qint64 equal = 0;
    // Rows are thinned, not columns: a height of 1000 gives step 5 and 200 rows read, while below
    // 400 the integer division gives at most 1 and every row is read.
    const int step = std::max(1, image.height() / 200);
    for (int y = 0; y < image.height(); y += step) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 1; x < image.width(); ++x) {
            ++sampled;
            equal += row[x] == row[x - 1];
        }
    }
    // Photographic means fewer than 60% equal pairs: of 1000 pairs, 599 equal gives 5990 < 6000
    // and true, 600 gives false. A picture one pixel wide has no pairs and counts as not
    // photographic.
    return sampled > 0 && equal * 10 < sampled * 6;
}

// Reads every pixel instead of sampling, because one coloured pixel missed here would lose its
// colour in the greyscale conversion. The rows must hold 32-bit QRgb values.
bool isGrey(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qRed(row[x]) != qGreen(row[x]) || qGreen(row[x]) != qBlue(row[x]))
                return false;
    }
    return true;
}

// `grey` must agree with the samples in `data`, since flattenPage picks the colour space from it.
// `filter` points at a string literal, so nobody frees it.
struct EncodedPicture {
    QByteArray data;
    const char* filter; // "DCTDecode" or "FlateDecode"
    bool grey;
};

std::optional<EncodedPicture> encodePicture(const QImage& picture)
{
    // Both scans cast rows to QRgb, so the picture is brought to 32 bits per pixel first, whatever
    // format it came in.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const bool grey = isGrey(rgb);
    if (looksPhotographic(rgb)) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(85);
        if (!writer.write(grey ? rgb.convertToFormat(QImage::Format_Grayscale8) : rgb))
            return std::nullopt;
        return EncodedPicture{jpeg, "DCTDecode", grey};
    }
    const QImage samples = grey ? rgb.convertToFormat(QImage::Format_Grayscale8)
                                : rgb.convertToFormat(QImage::Format_RGB888);
    // Length of a row without padding. QImage aligns scan lines to four bytes, but PDF image rows
    // at 8 bits per component follow each other directly: 5 RGB pixels are 15 bytes here and 16 in
    // the QImage.
    const qsizetype rowBytes = qsizetype(samples.width()) * (grey ? 1 : 3);
    QByteArray raw;
    raw.reserve(rowBytes * samples.height());
    for (int y = 0; y < samples.height(); ++y)
        raw.append(reinterpret_cast<const char*>(samples.constScanLine(y)), rowBytes);
    // qCompress puts a four-byte length before the zlib stream FlateDecode reads.
    QByteArray deflated = qCompress(raw, 9);
    if (deflated.size() < 4)
        return std::nullopt;
    return EncodedPicture{deflated.mid(4), "FlateDecode", grey};
}

// Borrowed pointers for one flattenPage call; `picture` must outlive it. Width and height are in
// pixels and must match the encoded samples.
struct Flatten {
    pdf_document* doc;
    pdf_obj* page;
    const EncodedPicture* picture;
    int width, height;
};

// Plain C-style: runs under fz_try.
mu::Caught flattenPage(fz_context* ctx, const Flatten& job)
{
    fz_buffer* data = nullptr;
    fz_buffer* contents = nullptr;
    pdf_obj* imageDict = nullptr;
    pdf_obj* image = nullptr;
    pdf_obj* resources = nullptr;
    pdf_obj* contentRef = nullptr;
    pdf_obj* kept = nullptr;
    // fz_try rests on setjmp, so locals changed inside it need fz_var to keep their values after a
    // throw. Starting as null lets fz_always drop whatever was not reached.
    fz_var(data);
    fz_var(contents);
    fz_var(imageDict);
    fz_var(image);
    fz_var(resources);
    fz_var(contentRef);
    fz_var(kept);
    mu::Caught caught;
    fz_try(ctx)
    {
        // MediaBox may be inherited from a parent node of the page tree, so a plain lookup on the
        // page could miss it.
        const fz_rect box = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, job.page, PDF_NAME(MediaBox)));
        data = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(job.picture->data.constData()),
                                              size_t(job.picture->data.size()));
        imageDict = pdf_new_dict(ctx, job.doc, 8);
        pdf_dict_put(ctx, imageDict, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(ctx, imageDict, PDF_NAME(Subtype), PDF_NAME(Image));
        pdf_dict_put_int(ctx, imageDict, PDF_NAME(Width), job.width);
        pdf_dict_put_int(ctx, imageDict, PDF_NAME(Height), job.height);
        pdf_dict_put_int(ctx, imageDict, PDF_NAME(BitsPerComponent), 8);
        pdf_dict_put(ctx, imageDict, PDF_NAME(ColorSpace), job.picture->grey ? PDF_NAME(DeviceGray) : PDF_NAME(DeviceRGB));
        pdf_dict_put_name(ctx, imageDict, PDF_NAME(Filter), job.picture->filter);
        // The final 1 says the data is already encoded as Filter states, so it is stored as it is.
        // The contents stream below passes 0 because its text is plain.
        image = pdf_add_stream(ctx, job.doc, data, imageDict, 1);

        resources = pdf_new_dict(ctx, job.doc, 1);
        // This dictionary is borrowed from `resources`, which is why it is not dropped below.
        pdf_obj* xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 1);
        pdf_dict_puts(ctx, xobjects, "Im0", image);
        contents = fz_new_buffer(ctx, 96);
        // An image fills the unit square, so the matrix scales it to the box and moves it to the
        // box's lower left corner. A box from (10, 20) to (622, 812) gives "q 612 0 0 792 10 20 cm
        // /Im0 Do Q".
        fz_append_printf(ctx, contents, "q %g 0 0 %g %g %g cm /Im0 Do Q\n", box.x1 - box.x0, box.y1 - box.y0, box.x0,
                         box.y0);
        contentRef = pdf_add_stream(ctx, job.doc, contents, nullptr, 0);
        // The page's own entries are first changed here, after both streams exist, so an earlier
        // throw leaves them as they were. A Resources entry on the page also takes precedence over
        // an inherited one.
        pdf_dict_put(ctx, job.page, PDF_NAME(Resources), resources);
        pdf_dict_put(ctx, job.page, PDF_NAME(Contents), contentRef);
        // What else could still show the old content.
        pdf_dict_dels(ctx, job.page, "Thumb");
        pdf_dict_dels(ctx, job.page, "PieceInfo");
        pdf_dict_del(ctx, job.page, PDF_NAME(Metadata));
        pdf_dict_del(ctx, job.page, PDF_NAME(Group));

        pdf_obj* annots = pdf_dict_get(ctx, job.page, PDF_NAME(Annots));
        const int n = pdf_array_len(ctx, annots);
        // Links are gathered in a new array, so the old one is not altered while it is being
        // walked. A Link, a Highlight and a Link leave two entries; with no links, Annots is
        // removed altogether.
        kept = pdf_new_array(ctx, job.doc, n);
        for (int i = 0; i < n; ++i) {
            pdf_obj* a = pdf_array_get(ctx, annots, i);
            if (pdf_name_eq(ctx, pdf_dict_get(ctx, a, PDF_NAME(Subtype)), PDF_NAME(Link)))
                pdf_array_push(ctx, kept, a);
        }
        if (pdf_array_len(ctx, kept) > 0)
            pdf_dict_put(ctx, job.page, PDF_NAME(Annots), kept);
        else
            pdf_dict_del(ctx, job.page, PDF_NAME(Annots));
    }
    fz_always(ctx)
    {
        // These drops release this function's own references; what the page now uses is kept alive
        // by the document.
        pdf_drop_obj(ctx, kept);
        pdf_drop_obj(ctx, contentRef);
        pdf_drop_obj(ctx, resources);
        pdf_drop_obj(ctx, image);
        pdf_drop_obj(ctx, imageDict);
        fz_drop_buffer(ctx, contents);
        fz_drop_buffer(ctx, data);
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
}

} // namespace

// Encodes the picture before the document call begins, so a picture that cannot be encoded fails
// with the document untouched. flattenPage then rewrites the page, and annotation handles are
// detached only once that has succeeded.
PdfStatus PdfPage::replaceWithImage(const QImage& picture)
{
    if (!d || picture.isNull())
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("null page or picture")));
    const std::optional<EncodedPicture> encoded = encodePicture(picture);
    if (!encoded)
        return PdfStatus::failure(pdfError(PdfErrorCode::Failed, QStringLiteral("picture cannot be encoded")));
    const detail::PdfDocumentCall call(d->doc);
    if (!call)
        return call.status();
    fz_context* ctx = mu::context();
    // `job` points into `encoded`, which lives until the end of this method. The size can come
    // from `picture` because the format conversions keep it.
    const Flatten job{d->doc->doc, d->obj, &*encoded, picture.width(), picture.height()};
    mu::Caught caught = flattenPage(ctx, job);
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    // Annotation handles of this page no longer name what the page lists.
    for (auto it = d->doc->annotations.begin(); it != d->doc->annotations.end();) {
        // The map holds weak references, so an expired handle locks to null and is passed over.
        // Handles to links keep their page because flattenPage keeps links; the others lose it but
        // stay in the map.
        auto annotation = it->second.lock();
        if (annotation && annotation->page == d && annotation->obj
            && !pdf_name_eq(ctx, pdf_dict_get(ctx, annotation->obj, PDF_NAME(Subtype)), PDF_NAME(Link)))
            annotation->page.reset();
        ++it;
    }
    return {};
}

} // namespace davu
