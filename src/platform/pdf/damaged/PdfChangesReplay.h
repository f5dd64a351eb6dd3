#pragma once

// Internal to src/platform/pdf/damaged: what a document changed since it was opened,
// set by number in another reading of the same file, so that the other one
// holds what it holds and a change made there is written as one update of
// that file with the rest.

#include "platform/pdf/base/MuContext.h"

namespace davu::detail {

// Sets in `to`, a document opened again from the bytes `from` was opened
// from (and repaired as `from` was), every object `from` changed, made or
// deleted since, by its number, stream data included, and the trailer's
// /Root and /Info where they changed. The caller holds both locks; neither
// document is repaired meanwhile.
mu::Caught replayChanges(fz_context* ctx, pdf_document* from, pdf_document* to);

} // namespace davu::detail
