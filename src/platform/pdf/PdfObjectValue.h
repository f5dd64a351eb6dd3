#pragma once

// Internal to src/platform/pdf: PDF objects to and from QVariant.
//
// Reading: booleans, integers (qlonglong), reals (double), names as "/Name",
// strings as text, arrays as QVariantList and dictionaries as QVariantMap.
// Writing: the reverse, with a QString starting with "/" written as a name,
// other text as a text string (UTF-16BE when not plain ASCII) and a
// QByteArray as a byte string.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

#include "MuContext.h"
#include "PdfDestination.h"

namespace davu::detail {

// Only non-throwing MuPDF accessors are used. Streams, references back to
// pages or parent/popup annotations, cycles and nesting beyond 32 levels
// read as invalid.
QVariant readValue(fz_context* ctx, pdf_obj* obj);

// Text of a PDF string: UTF-16 (big- or little-endian) or UTF-8 with their
// byte-order marks, else PDFDocEncoding. Unpaired surrogates and invalid
// UTF-8 read as U+FFFD, so the text is always valid Unicode.
QString decodeText(fz_context* ctx, pdf_obj* obj);

// PDF syntax for `value`; false for what has no PDF form (non-finite
// numbers, unknown types).
bool serializeValue(const QVariant& value, QByteArray& out);
QByteArray serializeText(const QString& text);
// The bytes of a text string as UTF-16BE behind its byte-order mark, which
// every reader takes whatever the text holds.
QByteArray utf16TextBytes(const QString& text);
QByteArray serializeName(const QString& name); // with or without the leading "/"

// Parses `syntax` (one PDF object) and stores it under `key` in `dict`.
mu::Caught putParsed(fz_context* ctx, pdf_document* doc, pdf_obj* dict, const char* key, const QByteArray& syntax);
// Parses one PDF object into a new owned object.
mu::Caught parseObject(fz_context* ctx, pdf_document* doc, const QByteArray& syntax, pdf_obj** result);

// The target of /A (GoTo) or /Dest in `dict`, named destinations resolved.
std::optional<PdfDestination> readDestination(fz_context* ctx, pdf_document* doc, pdf_obj* dict);

// "/Key" or "Key" to the bare key.
QByteArray bareKey(const QString& key);

} // namespace davu::detail
