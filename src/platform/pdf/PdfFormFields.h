#pragma once

// Internal to src/platform/pdf: a document's form fields kept in step with
// the widgets its pages list, and carried into a document built from pages
// of several (PdfAssembly.h).

#include <set>
#include <string>

#include "base/MuContext.h"

namespace davu::detail {

class PdfObjectCopier;

// As PdfDocument::dropFieldsWithoutWidgets; the caller holds the document's
// lock. Nothing is dropped when a page cannot be read.
mu::Caught dropFieldsWithoutWidgets(fz_context* ctx, pdf_document* doc);

// A merged document's form: the first form's defaults. The source's
// top-level fields are copied into `copied`, for the caller to mend and
// name before they join the form. Plain C-style: runs under fz_try.
void copyFormFields(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_document* dst, pdf_obj* copied);

// The copied fields of one source join the form: those whose widgets all
// stayed behind go, and one named as a field of an earlier source is
// renamed, so that the two stay apart (as qpdf does when it merges).
void addFormFields(fz_context* ctx, pdf_document* dst, pdf_obj* copied, std::set<std::string>& takenNames);

} // namespace davu::detail
