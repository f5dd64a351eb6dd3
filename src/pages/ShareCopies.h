#pragma once
// Copies handed to the share menu (the editor's document, exported pages).
// Each lives in a fresh folder in the user's private temporary folder (0700,
// never the shared /tmp), kept while the share may still read it and removed
// when the program ends; folders more than a day old that an abrupt end left
// behind are removed by the next share.
#include <QByteArray>
#include <QString>

#include <optional>

namespace davu {

// Writes bytes under name (one bare file name) into a new private folder;
// the file's path, or nothing when it could not be written.
std::optional<QString> makeShareCopy(const QByteArray& bytes, const QString& name);

} // namespace davu
