/*
 * Decodes key and default text as UTF-8 for the catalog lookup.
 */
#include "model/ModelText.h"

#include "strings/Strings.h"

namespace davu {

QString modelText(const char* key, const char* english)
{
    return Strings::lookup(QString::fromUtf8(key), QString::fromUtf8(english));
}

} // namespace davu
