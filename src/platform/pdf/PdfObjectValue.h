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
#include <QStringView>
#include <QVariant>

#include <optional>
#include <string>

#include "base/MuContext.h"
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

// The target of /A (GoTo) or /Dest in `dict`, named destinations resolved
// as explicitDestination resolves them.
std::optional<PdfDestination> readDestination(fz_context* ctx, pdf_document* doc, pdf_obj* dict);

// The bytes of a destination's key: a name's text, a string as stored.
std::string keyBytes(fz_context* ctx, pdf_obj* key);
// The destination `key` (a name or a string) names in `doc`, from the
// catalog's /Dests dictionary or its /Names /Dests tree, whichever holds it:
// files name either kind with either form, and readers find them all. The
// place the form belongs to is tried first. Borrowed; null when neither
// holds it. Never throws.
pdf_obj* lookupNamedDestination(fz_context* ctx, pdf_document* doc, pdf_obj* key);
// `dest` as an explicit destination (an array): a name or string looked up,
// a dictionary's /D taken. Borrowed; null when it is none. Never throws.
pdf_obj* explicitDestination(fz_context* ctx, pdf_document* doc, pdf_obj* dest);

// A dictionary key as MuPDF takes it: without a leading "/", UTF-8 and
// NUL-terminated. A key is made for every entry read, so short ASCII keys
// (nearly all of them) stay on the stack.
class BareKey {
public:
    explicit BareKey(QStringView key);
    BareKey(const BareKey&) = delete;
    BareKey& operator=(const BareKey&) = delete;
    bool isEmpty() const { return m_size == 0; }
    const char* constData() const { return m_data; }

private:
    char m_small[48];
    QByteArray m_large;
    const char* m_data = m_small;
    qsizetype m_size = 0;
};

} // namespace davu::detail
