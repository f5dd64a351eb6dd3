#pragma once

#include "pdfraw/PDFIncrementalWriter.h"
#include "pdfraw/PDFRawError.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/core/Result.h"

#include <QByteArray>
#include <cstdint>
#include <map>
#include <optional>

class QTextDocument;

namespace davu {

// Object number in a mini-PDF to object number in the target file. Owned by
// the caller: pages imported with one map share the objects copied for them.
using MiniPDFObjectMap = std::map<int64_t, int64_t>;

// A one-page PDF of width x height points (fractions kept exactly) with the
// text laid out from the top-left corner, wrapped at the width. None when no
// PDF could be produced.
std::optional<QByteArray> renderMiniPDF(const QTextDocument& text, double width, double height);

// Copies one page of a mini-PDF into the writer's update as a Form XObject
// (content kept as stored, resources copied and renumbered) and returns the
// Form's object number.
Result<int64_t, PDFRawError> importMiniPDFPage(int64_t pageIndex, const PDFRawFile& mini,
                                               PDFIncrementalWriter& writer, MiniPDFObjectMap& map);

// A mini-PDF value rewritten for the target: every reference it reaches is
// copied once per map under a new number.
Result<PDFRawObject, PDFRawError> copyMiniPDFObject(const PDFRawObject& value, const PDFRawFile& mini,
                                                    PDFIncrementalWriter& writer, MiniPDFObjectMap& map);

} // namespace davu
