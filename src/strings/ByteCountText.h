#pragma once
// The one way file sizes are written, in every list, sheet and alert: as the
// file manager writes them ("Zero KB", "512 bytes", "36 KB", "1.4 MB"), in
// decimal units.
#include <QString>

namespace davu {

QString byteCountText(qint64 bytes);

} // namespace davu
