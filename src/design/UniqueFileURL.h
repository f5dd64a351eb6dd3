#pragma once

#include <QString>

namespace davu {

// The first free name "<base> (n).<ext>" (n = 1, 2, …) in `folder` for a copy
// of `filePath`; the extension is the file's own, or "pdf" when it has none.
QString uniqueFileURL(const QString& filePath, const QString& folder);

} // namespace davu
