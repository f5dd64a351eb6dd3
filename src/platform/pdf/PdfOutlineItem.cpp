#include "PdfOutlineItem.h"

namespace davu {

// Out of line: the comparison recurses into a list of the type itself.
bool PdfOutlineItem::operator==(const PdfOutlineItem& other) const
{
    if (label != other.label || destination != other.destination || open != other.open
        || children.size() != other.children.size())
        return false;
    for (qsizetype i = 0; i < children.size(); ++i)
        if (!(children[i] == other.children[i]))
            return false;
    return true;
}

} // namespace davu
