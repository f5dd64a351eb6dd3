#pragma once
// The one step that protects what the program makes of a document: every
// output (a tool's files, the flattened exports, the editor's edited copy of
// an in-page edit, the page manager's result) passes through it before it is
// written or published. An output takes the exact protection of what it was
// made from (encryption method and revision, permissions, user and owner
// passwords), or a password the user chose for it, and is never left less
// protected: an output protected any other way is refused.

#include "PdfDocument.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace davu {

class PdfOutputProtection {
public:
    // None: outputs are written as they are.
    PdfOutputProtection() = default;
    // Exactly as `input` is protected, also when it only restricts and opens
    // without a password; none for a null or unencrypted input. `input` must
    // stay unlocked for as long as outputs are protected.
    static PdfOutputProtection like(const PdfDocument& input);
    // `password` as user and owner password, every permission granted,
    // AES-256; none for an empty password.
    static PdfOutputProtection withPassword(const QString& password);

    bool isNone() const { return !m_state; }
    // Outputs open only with a password (false for none and for a protection
    // that only restricts).
    bool asksForPassword() const;

    // Puts the protection on `document`, which is then written with
    // PdfEncryption::Keep. A document protected this way already stays as it
    // is; one protected any other way fails.
    PdfStatus protect(PdfDocument& document) const;
    // The same for the PDF file at `path`, rewritten in place when it was
    // plain (written beside it and renamed over it, so a plain file held in
    // memory is protected in memory).
    PdfStatus protectFile(const QString& path) const;
    // The same for the bytes of a PDF, in memory.
    PdfResult<QByteArray> protectData(const QByteArray& pdf) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace davu
