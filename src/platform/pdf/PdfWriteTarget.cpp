// Where a write's bytes go, what its final write makes of the document,
// and what a failed write reports (PdfWriteTarget.h).
#include "PdfWriteTarget.h"


#include "PdfMemoryOutput.h"
#include "platform/core/Paths.h"

namespace davu::detail {

// The source of the protection is `form.newProtection` for Aes256 and `doc` itself for Keep; for
// another encryption value, or a source without a crypt, the result stays empty. pdf_dict_get
// hands out borrowed references and none is kept here, so the source document must outlive the use
// of the result.
PackedProtection packedProtection(fz_context* ctx, pdf_document* doc, const WriteForm& form)
{
    PackedProtection protection;
    pdf_document* from = form.encryption == PdfEncryption::Aes256 ? form.newProtection
                         : form.encryption == PdfEncryption::Keep ? doc
                                                                  : nullptr;
    if (!from || !from->crypt)
        return protection;
    mu::guarded(ctx, [&] {
        pdf_obj* trailer = pdf_trailer(ctx, from);
        protection.crypt = from->crypt;
        protection.encrypt = pdf_dict_get(ctx, trailer, PDF_NAME(Encrypt));
        protection.id = pdf_dict_get(ctx, trailer, PDF_NAME(ID));
    });
    // The crypt goes out only together with its Encrypt dictionary, without which a reader could
    // not decrypt the file. This also covers a throw between the two reads above.
    if (!protection.encrypt)
        protection.crypt = nullptr;
    return protection;
}

mu::Caught intoTarget(fz_context* ctx, const WriteTarget& target, const std::function<mu::Caught(fz_output*)>& write)
{
    QString error;
    fz_output* out = nullptr;
    if (target.memory) {
        if (mu::Caught caught = mu::guarded(ctx, [&] { out = openMemoryOutput(ctx, target.memory); }); caught.failed())
            return caught;
    } else {
        out = openFileOutput(ctx, target.fd, target.digest, &error, target.stop);
        if (!out)
            return caughtMessage(QStringLiteral("cannot write: ") + error);
    }
    mu::Caught caught = write(out);
    // Closing can still fail, as the last bytes go out then, so its error becomes the result. The
    // drop below runs after a failed write or close too, and its own outcome is ignored.
    if (!caught.failed())
        caught = mu::guarded(ctx, [&] { fz_close_output(ctx, out); });
    mu::guarded(ctx, [&] { fz_drop_output(ctx, out); });
    return caught;
}

PdfStatus failure(PdfErrorCode code, const QString& message)
{
    return PdfStatus::failure(pdfError(code, message));
}

PdfError writeRefused(const FileError& error)
{
    return PdfError{.code = PdfErrorCode::WriteFailed, .message = error.description, .systemError = error.systemError};
}

} // namespace davu::detail
