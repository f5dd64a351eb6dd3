#pragma once

// Internal to src/platform/pdf: where a write's bytes go (a file held open,
// or memory), what its final write makes of the document, and what a
// failed write reports.

#include <QByteArray>
#include <QString>

#include <functional>

#include "base/MuContext.h"
#include "PdfDocument.h"
#include "base/PdfError.h"
#include "PdfFileOutput.h"
#include "base/PdfObjectStreamPacking.h"

namespace davu {

struct FileError;

namespace detail {

using mu::caughtMessage;

// The pages the written document must hold: as many as the live document
// shows.
struct ExpectedPages {
    fz_context* ctx = nullptr;
    pdf_document* live = nullptr;

    int counted() const
    {
        int count = -1;
        if (live)
            mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, live); });
        return count;
    }
    bool heldBy(int written) const { return !live || written == counted(); }
};

// Where a write's bytes go: a file held open, or memory; and where a
// snapshot may be written when the write needs one.
struct WriteTarget {
    int fd = -1;
    QByteArray* memory = nullptr;
    PdfOutputDigest* digest = nullptr;
    // A folder for a snapshot, made when first asked for; empty when none.
    std::function<QString()> snapshotFolder;
    // Asked before each piece written into `fd`: true stops the write.
    const std::function<bool()>* stop = nullptr;
};

// What the final write makes of the document's objects and protection.
struct WriteForm {
    bool packed = false;
    PdfEncryption encryption = PdfEncryption::Keep;
    // For a packed write with new passwords: the protection they make.
    pdf_document* newProtection = nullptr;
};

// The protection a packed write of `doc` puts on what it writes.
PackedProtection packedProtection(fz_context* ctx, pdf_document* doc, const WriteForm& form);

// Writes with `write` into a fresh output on the target (a file emptied
// first), then closes it: a close that fails fails the write.
mu::Caught intoTarget(fz_context* ctx, const WriteTarget& target, const std::function<mu::Caught(fz_output*)>& write);

PdfStatus failure(PdfErrorCode code, const QString& message);

// The file system refused the write's file, or its publishing.
PdfError writeRefused(const FileError& error);

} // namespace detail
} // namespace davu
