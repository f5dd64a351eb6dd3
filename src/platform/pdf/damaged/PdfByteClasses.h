#pragma once

// Internal to src/platform/pdf/damaged: the classes of a byte as readers
// of a file's syntax tell them, for the code that reads a damaged file's
// bytes apart from MuPDF.

#include <cstring>

namespace davu::detail {

// White space; a NUL counts, as readers pass over it between tokens.
inline bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// What ends a token: white space or a delimiter.
inline bool isDelimiter(unsigned char c)
{
    return isSpace(c) || (c != 0 && std::strchr("()<>[]{}/%", c) != nullptr);
}

inline bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

} // namespace davu::detail
