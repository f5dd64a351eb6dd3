#pragma once

#include <QString>

namespace davu {

// The user-visible texts of the model come through here, by catalog key and English default.
QString modelText(const char* key, const char* english);

} // namespace davu
