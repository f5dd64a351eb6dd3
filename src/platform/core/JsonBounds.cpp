/*
 * Scans the raw bytes once with a depth counter and two string flags, and stops at the first limit
 * broken. It does not check that the text is valid JSON.
 */
#include "platform/core/JsonBounds.h"

namespace davu::JsonBounds {

std::optional<QString> refusal(QByteArrayView text, const Limits& limits)
{
    if (text.size() > limits.maxBytes)
        return QStringLiteral("the file is larger than %1 bytes").arg(limits.maxBytes);
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // With maxDepth 2, "[[1]]" passes and "[[[" is refused at its third bracket.
            if (++depth > limits.maxDepth)
                return QStringLiteral("values are nested more than %1 deep").arg(limits.maxDepth);
            break;
        case ']':
        case '}':
            // Unbalanced closers are the parser's to reject.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

} // namespace davu::JsonBounds
