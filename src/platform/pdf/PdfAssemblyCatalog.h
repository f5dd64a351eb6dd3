#pragma once

// Internal to src/platform/pdf: what a document built from pages of others
// copies of their catalogs beside the pages, and the mending of what the
// copied pages and the catalog lead to once the pages are in (see
// PdfAssembly.h).

#include "base/MuContext.h"
#include "PdfCarriedNames.h"

namespace davu::detail {

class PdfObjectCopier;

// The Info dictionary of `src`, an object of its own in `dst`. Plain
// C-style: runs under fz_try.
void copyInfo(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_document* dst);

// The catalog entries of `src` (its pages and page labels aside) and its
// Info dictionary, copied into `dst`. Plain C-style: runs under fz_try.
void copyCatalog(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_document* dst);

// What a merge takes of its first source's catalog besides pages, form,
// outline and names: its Info dictionary, XMP metadata, language, the way
// it opens and the viewer's settings, as qpdf keeps them of the file it
// takes as its primary input. Plain C-style: runs under fz_try.
void copyLeadingParts(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_document* dst);

// Removes the open action when its page stayed behind or it names a
// destination that is not among `named`.
void mendOpenAction(fz_context* ctx, pdf_document* doc, pdf_obj* root, const DestinationKeys& named);

// Links and annotations of a copied page whose target stayed behind, or
// whose named destination is not among `named`, lose their target; entries
// that became null leave /Annots.
void mendAnnotations(fz_context* ctx, pdf_obj* page, const DestinationKeys& named);

} // namespace davu::detail
