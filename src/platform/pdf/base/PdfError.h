#pragma once

#include <QList>
#include <QString>

#include "platform/core/Result.h"

namespace davu {

// What went wrong in a PDF-layer call. Every MuPDF failure arrives as one of
// these with MuPDF's own message attached for logs.
enum class PdfErrorCode {
    OpenFailed,       // not a PDF, or damaged beyond repair
    NoDocumentRoot,   // no /Root or no page tree
    Locked,           // a user password is needed first
    WrongPassword,
    PasswordTooLong,  // longer than the 127 UTF-8 bytes the writer keeps
    PageOutOfRange,
    InvalidArgument,
    TooLarge,         // a render beyond the pixel caps
    RenderFailed,
    Aborted,          // stopped through its cookie
    TimedOut,         // stopped by its time limit
    WriteFailed,
    NotFound,
    OutOfMemory,
    PagesUnreadable,  // pages nothing can read would be written empty, or moved (PdfError::pages)
    NotInPlace,       // a damaged file's tree cannot take a change in place (PdfError::pages)
    SourceChanged,    // a file it reads no longer holds what it read there (PdfFileSource)
    Failed,           // any other MuPDF error
};

struct PdfError {
    PdfErrorCode code = PdfErrorCode::Failed;
    QString message;
    QList<int> pages; // the pages (0-based) the failure is about, where it is about some
    // The system's errno when the file system refused a write (0 otherwise),
    // so callers can tell a refused folder or file from other failures.
    int systemError = 0;
    bool operator==(const PdfError&) const = default;
};

template <typename T>
using PdfResult = Result<T, PdfError>;
using PdfStatus = Status<PdfError>;

inline PdfError pdfError(PdfErrorCode code, QString message)
{
    return PdfError{code, std::move(message)};
}

} // namespace davu
