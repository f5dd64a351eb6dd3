#pragma once
// Copies handed to the share menu (the editor's document, exported pages).
// Each lives in a fresh folder in the user's private temporary folder (0700,
// never the shared /tmp), kept while the share may still read it and removed
// when the program ends; folders more than a day old that an abrupt end left
// behind are removed by the next share.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace davu {

// A file under name (one bare file name) in a new private folder, written
// there by `write` (given its path; false: it could not be), as the write
// path writes a document straight into its place; the file's path, or
// nothing when it could not be written.
std::optional<QString> makeShareCopy(const QString& name, const std::function<bool(const QString& path)>& write);
// The same holding `bytes` (an image, not a document).
std::optional<QString> makeShareCopy(const QByteArray& bytes, const QString& name);

} // namespace davu
