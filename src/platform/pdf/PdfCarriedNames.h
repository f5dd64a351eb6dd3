#pragma once

// Internal to src/platform/pdf: the names a document built from copied pages
// carries, mended after the copy: named destinations whose page was not
// copied, and form fields of different sources that share a name.

#include <set>
#include <string>

#include "MuContext.h"

namespace davu::detail {

// Takes out of `doc`'s catalog every named destination whose page was not
// copied (its page reference became null): entries of the /Dests dictionary
// and pairs of the /Names /Dests tree, whose limits are set again and whose
// emptied nodes go. Destinations to copied pages stay as they are. Plain
// C-style: runs under fz_try.
void dropLostNamedDestinations(fz_context* ctx, pdf_document* doc);

// `fields` holds the top-level fields copied from one source. Each one whose
// name is in `taken` (the top-level names of the sources copied before) is
// renamed with "+n" appended, the smallest n that no field of either holds,
// so that it stays a field of its own; its kids, widgets and value stay as
// they are. Fields of one source are never renamed against each other. The
// names of `fields` then join `taken`. Plain C-style: runs under fz_try.
void renameClashingFields(fz_context* ctx, pdf_obj* fields, std::set<std::string>& taken);

} // namespace davu::detail
