#include "model/ModelText.h"

namespace davu {

QString modelText(const char* key, const char* english)
{
    Q_UNUSED(key);
    return QString::fromUtf8(english);
}

} // namespace davu
