#pragma once

// Internal to src/platform/pdf: one page copied into another document
// through a graft map, for insertPageCopy (a map of its own) and
// insertPageCopies (one map per source document, so what pages share
// arrives once).

#include "MuContext.h"

namespace davu::detail {

// A new page object in `dst` standing for `srcPage`: its contents,
// resources, boxes, group and rotation (inherited ones made its own) copied
// through `map`, and its annotations rebuilt key by key so that /P, /Popup,
// /IRT point at the copies and nothing drags the source's page tree along;
// a widget leaves its field behind, and a link to a page of the source
// goes without its target. Not yet in the page tree. The caller drops it.
// Plain C-style: runs under fz_try.
pdf_obj* copyPageObject(fz_context* ctx, pdf_document* dst, pdf_graft_map* map, pdf_obj* srcPage);

} // namespace davu::detail
