// A node's /Kids as its bytes hold them (PdfKidsAsHeld.h).
#include "PdfKidsAsHeld.h"

#include <climits>

namespace davu::detail {

std::optional<std::vector<int>> kidsAsHeld(PdfTokenizer& tokens, qint64 at, int num)
{
    using Kind = PdfTokenizer::Kind;
    const auto header = tokens.objectHeader(at);
    if (!header || header->num != num)
        return std::nullopt;
    tokens.seek(header->end);
    PdfTokenizer::Token token = tokens.next();
    if (token.kind != Kind::delimiter || token.text != "<<")
        return std::nullopt;
    std::optional<std::vector<int>> kids;
    // Nesting inside the node's dictionary: a /Kids key counts only at its
    // own level, not inside a value.
    int depth = 0;
    bool keyBefore = false;
    for (token = tokens.next(); token.kind != Kind::end; token = tokens.next()) {
        if (token.isKeyword("endobj") || token.isKeyword("obj") || token.isKeyword("stream"))
            return std::nullopt;
        const bool kidsKey = keyBefore;
        keyBefore = depth == 0 && token.kind == Kind::name && token.text == "Kids";
        if (token.kind != Kind::delimiter)
            continue;
        if (token.text == ">>" && depth == 0)
            return kids;
        if (token.text == "[" && kidsKey) {
            // The array itself: each reference in it, in order. The last
            // /Kids written counts, as readers keep the last of a key.
            std::vector<int> listed;
            std::vector<PdfTokenizer::Token> last;
            for (token = tokens.next();; token = tokens.next()) {
                if (token.kind == Kind::end || token.isKeyword("endobj") || token.isKeyword("obj")
                    || (token.kind == Kind::delimiter && token.text != "]" && token.text != ")"))
                    return std::nullopt;
                if (token.kind == Kind::delimiter && token.text == "]")
                    break;
                last.push_back(token);
                if (last.size() > 3)
                    last.erase(last.begin());
                if (last.size() == 3 && last[0].isUnsigned(10) && last[1].isUnsigned(5) && last[2].isKeyword("R")
                    && last[0].value > 0 && last[0].value <= INT_MAX) {
                    listed.push_back(int(last[0].value));
                    last.clear();
                }
            }
            kids = std::move(listed);
            continue;
        }
        if (token.text == "<<" || token.text == "[")
            ++depth;
        else if (token.text == ">>" || token.text == "]")
            --depth;
        if (depth < 0)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace davu::detail
