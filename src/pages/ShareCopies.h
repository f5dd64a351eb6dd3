#pragma once
// Copies of exported pages handed to the share menu. Each lives in a fresh
// folder only this user can read, removed when the program ends.
#include <QByteArray>
#include <QString>

#include <optional>

namespace davu::ShareCopies {

// Writes bytes under name (one bare file name) into a new private folder;
// the file's path, or nothing when it could not be written.
std::optional<QString> write(const QByteArray& bytes, const QString& name);

} // namespace davu::ShareCopies
