/*
 * Gives output documents the encryption of their input, or one made from a new password. An object
 * either has no State, and outputs then pass unchanged, or shares one with its copies, whose
 * source document supplies the protection. like() sets that source at once, while withPassword()
 * keeps just the password and protectionSource() builds the source on the first protect().
 * protectFile() and protectData() open their output, run protect() on it and write it again only
 * when it was plain before.
 */
#include "PdfOutputProtection.h"

#include "PdfPage.h"

#include <mutex>

namespace davu {

// What an output takes its protection from: the input itself, or for a new
// password a one-page document protected with it, made when first needed.
struct PdfOutputProtection::State {
    std::mutex mutex;
    PdfDocument source;
    QString password;
    bool asksForPassword = false;

    PdfResult<PdfDocument> protectionSource()
    {
        // Held while the source is made as well as checked, so that two threads protecting at once
        // do not both build one: the second waits and finds it.
        std::lock_guard lock(mutex);
        if (!source.isNull())
            return source;
        PdfDocument blank = PdfDocument::create();
        if (auto page = blank.insertBlankPage(QRectF(0, 0, 612, 792), 0); !page.ok())
            return PdfResult<PdfDocument>::failure(page.error());
        PdfWriteOptions options;
        options.encryption = PdfEncryption::Aes256;
        options.userPassword = password;
        options.ownerPassword = password;
        PdfResult<QByteArray> bytes = blank.writeToData(options);
        if (!bytes.ok())
            return PdfResult<PdfDocument>::failure(bytes.error());
        // The encryption is asked for in the write options, so the written bytes are opened again
        // to get a document that carries it.
        PdfResult<PdfDocument> opened = PdfDocument::openData(bytes.value());
        if (!opened.ok())
            return opened;
        PdfDocument made = opened.value();
        // Tried before any output is put under the password. The source is set only after this, so
        // a failed attempt leaves it null and the next call starts afresh.
        if (!made.unlock(password))
            return PdfResult<PdfDocument>::failure(
                pdfError(PdfErrorCode::WrongPassword, QStringLiteral("the new password does not open its protection")));
        source = made;
        return source;
    }
};

namespace {

PdfStatus protectedOtherwise()
{
    return PdfStatus::failure(
        pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("the output is protected otherwise than asked")));
}

} // namespace

PdfOutputProtection PdfOutputProtection::like(const PdfDocument& input)
{
    PdfOutputProtection protection;
    if (input.isNull() || !input.isEncrypted())
        return protection;
    // Made only for an encrypted input: a null state is what every other method takes to mean no
    // protection.
    protection.m_state = std::make_shared<State>();
    protection.m_state->source = input;
    protection.m_state->asksForPassword = input.asksForPassword();
    return protection;
}

PdfOutputProtection PdfOutputProtection::withPassword(const QString& password)
{
    PdfOutputProtection protection;
    if (password.isEmpty())
        return protection;
    protection.m_state = std::make_shared<State>();
    protection.m_state->password = password;
    protection.m_state->asksForPassword = true;
    return protection;
}

bool PdfOutputProtection::asksForPassword() const
{
    return m_state && m_state->asksForPassword;
}

PdfStatus PdfOutputProtection::protect(PdfDocument& document) const
{
    if (!m_state)
        return {};
    PdfResult<PdfDocument> source = m_state->protectionSource();
    if (!source.ok())
        return PdfStatus::failure(source.error());
    // An encrypted output is compared and not changed: it passes with the same protection and
    // fails with another.
    if (document.isEncrypted())
        return document.hasProtectionOf(source.value()) ? PdfStatus() : protectedOtherwise();
    return document.protectLike(source.value());
}

PdfStatus PdfOutputProtection::protectFile(const QString& path) const
{
    if (!m_state)
        return {};
    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    if (!opened.ok())
        return PdfStatus::failure(opened.error());
    PdfDocument output = opened.value();
    // Noted before protect(), which puts the encryption on this same document.
    const bool plain = !output.isEncrypted();
    // An output that came in encrypted ends here too, with its file unwritten.
    if (PdfStatus protectedNow = protect(output); !protectedNow.ok() || !plain)
        return protectedNow;
    // Written whole under its new protection: a page nothing here can read
    // would come out empty, and is refused rather than lost.
    PdfWriteOptions options;
    options.lostPages = PdfLostPages::refused;
    const PdfResult<PdfWritten> written = output.writeToFile(path, options);
    return written.ok() ? PdfStatus() : PdfStatus::failure(written.error());
}

PdfResult<QByteArray> PdfOutputProtection::protectData(const QByteArray& pdf) const
{
    // Returned without being opened, so not even a damaged PDF fails here.
    if (!m_state)
        return pdf;
    PdfResult<PdfDocument> opened = PdfDocument::openData(pdf);
    if (!opened.ok())
        return PdfResult<QByteArray>::failure(opened.error());
    PdfDocument output = opened.value();
    const bool plain = !output.isEncrypted();
    if (PdfStatus protectedNow = protect(output); !protectedNow.ok())
        return PdfResult<QByteArray>::failure(protectedNow.error());
    // Bytes that were already protected go back as they came, not written a second time.
    return plain ? output.writeToData() : pdf;
}

} // namespace davu
