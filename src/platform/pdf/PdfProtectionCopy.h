#pragma once

// Internal to src/platform/pdf: one document protected exactly as another
// (PdfDocument::protectLike). A tool that builds a new file from a protected
// one cannot know the owner password (only the user's was typed, or none at
// all for a file that only restricts), so it takes the other file's
// encryption dictionary, identifier and key as they are.

#include "MuContext.h"

namespace davu::detail {

// Where `doc`'s encryption dictionary no longer holds the password entries
// its crypt was made from, puts them back. MuPDF reads a repaired file's
// /Encrypt again once the crypt exists, and decrypts its strings as any
// other object's: a copy of that dictionary (a tool's output, a whole
// write) would open with no password. The dictionary is mended as read,
// not changed: no write takes it for an edit. Plain C-style: runs under
// fz_try.
void readEncryptionAsStored(fz_context* ctx, pdf_document* doc);

// Gives `doc` the protection of `from`, whose key `password` opened. With
// `objectsOutside` (objects of `doc` are still read from a file, its own or
// its sources'), every object and stream is read into memory first. Fails
// for a document that has a crypt already. Plain C-style: runs under fz_try.
void takeProtection(fz_context* ctx, pdf_document* doc, pdf_document* from, const char* password, bool objectsOutside);

// A one-page document MuPDF protected with `user` and `owner` (AES-256,
// every permission), opened with the owner password: its crypt, /Encrypt
// and /ID protect another document's packed write with those passwords.
// The caller drops it. Plain C-style: runs under fz_try.
pdf_document* newProtectionDocument(fz_context* ctx, const char* user, const char* owner);

// Whether the two documents' encryption dictionaries hold the same value
// (each file numbers its dictionary its own way), or both opened under the
// same keys. False when `a` has none.
// Plain C-style: runs under fz_try.
bool sameEncryption(fz_context* ctx, pdf_document* a, pdf_document* b);

} // namespace davu::detail
