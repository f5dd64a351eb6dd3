#pragma once

#include <QByteArray>
#include <QList>

namespace davu {

class PdfDocument;

// Whether the file is digitally signed: a signature dictionary whose
// /ByteRange really frames a hexadecimal /Contents gap in `bytes`, or, when
// the file holds no signature dictionary at all, the markers /Perms
// (DocMDP, UR3) and /SigFlags bit 2. Read through the platform's object
// access, so files with cross-reference streams or encryption are read too.
// Never fails: anything missing or malformed is simply not a signature.
bool isDigitallySigned(const PdfDocument& document, const QByteArray& bytes);

// The byte range test alone, on a signature dictionary's /ByteRange values.
bool hasValidByteRange(const QList<qint64>& range, const QByteArray& bytes);

} // namespace davu
