#pragma once

// Internal to src/platform/pdf: the references a page tree node's /Kids
// lists as the node's bytes hold them, read through the code's own
// tokenizer. MuPDF reads "51 0R" as a number and a null, where other
// readers lex it as 51 0 R; its array then stands apart from theirs.

#include <optional>
#include <vector>

#include "PdfTokenizer.h"

namespace davu::detail {

// The object numbers of each "num gen R" of the /Kids array of the
// dictionary of object `num`, whose header is the first token at or after
// `at`, in order. Anything else in the array (a stray delimiter, a lone
// number, a keyword) is no kid of it. Nothing where the header is not
// object `num`'s, the object is no dictionary, it lists no /Kids array, or
// the array or the dictionary is not closed before the object ends.
std::optional<std::vector<int>> kidsAsHeld(PdfTokenizer& tokens, qint64 at, int num);

} // namespace davu::detail
