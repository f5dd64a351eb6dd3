#pragma once

// Internal to src/platform/pdf: the files a document carries, listed in its
// /EmbeddedFiles name tree (PdfDocument::embeddedFiles and its neighbours
// say what each does). The caller holds the document lock.

#include <QList>

#include <memory>

#include "PdfDocument.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

QList<PdfNamedFile> embeddedFiles(const std::shared_ptr<PdfDocumentState>& d);
PdfResult<PdfObject> replaceEmbeddedFiles(const std::shared_ptr<PdfDocumentState>& d, const QList<PdfNamedFile>& files);
PdfStatus restoreNameDictionary(const std::shared_ptr<PdfDocumentState>& d, const PdfObject& previous);

} // namespace detail
} // namespace davu
