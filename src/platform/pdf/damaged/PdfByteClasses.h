#pragma once

// Internal to src/platform/pdf/damaged: the classes of a byte as readers
// of a file's syntax tell them, for the code that reads a damaged file's
// bytes apart from MuPDF.

#include "platform/pdf/base/PdfTokenizer.h"

namespace davu::detail {

// The tokenizer's, so that code reading bytes on its own tells them apart
// as the tokenizer does.
// White space; a NUL counts, as readers pass over it between tokens.
inline bool isSpace(unsigned char c)
{
    return PdfTokenizer::isSpace(c);
}

// What ends a token: white space or a delimiter.
inline bool isDelimiter(unsigned char c)
{
    return PdfTokenizer::isDelimiter(c);
}

inline bool isDigit(unsigned char c)
{
    return PdfTokenizer::isDigit(c);
}

} // namespace davu::detail
