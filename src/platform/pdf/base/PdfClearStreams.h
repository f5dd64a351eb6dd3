#pragma once

// Internal to src/platform/pdf: streams a protected file keeps in clear.
// Under its protection a file may store some streams unencrypted: its
// metadata under /EncryptMetadata false, a stream whose /Crypt filter is
// /Identity, every stream when its default stream filter (/StmF) is
// /Identity. MuPDF decrypts such metadata anyway, and its writer encrypts
// every stream it writes, so either way a reader of what we read or write
// would find bytes that are no XML, picture or text. Here they are read as
// the file stores them and written back in clear.

#include "MuContext.h"

namespace davu::detail {

// Whether a stream with dictionary `dict` is stored in clear in a file
// protected by the encryption dictionary `encrypt`. Plain C-style: runs
// under fz_try.
bool storedInClear(fz_context* ctx, pdf_obj* encrypt, pdf_obj* dict);

// A stream's dictionary as a file without protection takes it: an
// /Identity crypt filter, which only a protected file can name, taken out
// of its /Filter and /DecodeParms (arrays others share are replaced by
// copies, not changed). Plain C-style: runs under fz_try.
void dropIdentityCryptFilter(fz_context* ctx, pdf_obj* dict);

// Holds the stream of object `num` in memory, as its file stores it, in the
// document's changes. Plain C-style: runs under fz_try.
void holdStoredStream(fz_context* ctx, pdf_document* doc, int num);

// For a protected document whose key is known: the streams MuPDF would
// decrypt although the file keeps them in clear (metadata under
// /EncryptMetadata false) are read as stored and held in memory in their
// place, so that every reader and writer sees their bytes. Not a change of
// the document: an appended update leaves them where they are. Looks at
// every object of such a file, at nothing in any other. Never throws: a
// stream it cannot read stays as MuPDF reads it.
void holdClearStreams(fz_context* ctx, pdf_document* doc);

// pdf_write_document into `out`, then the streams the written protection
// keeps in clear, which MuPDF encrypted as it does every stream, written
// over in clear where they lie (their /Length set to their bytes, the room
// left blank inside their dictionary), so no offset moves. `out` must read
// back and seek, as our outputs do. A write without protection first takes
// the /Identity crypt filters out of `doc`'s streams, so only a document
// nobody else holds (a private copy, a new document its caller is done
// with) is written so. Plain C-style: runs under fz_try.
void writeKeepingClearStreams(fz_context* ctx, pdf_document* doc, fz_output* out, const pdf_write_options* options);

} // namespace davu::detail
