#pragma once
// Names of tool outputs: a tool never overwrites an existing item.

#include "doctools/ToolEngineError.h"

#include <QString>

namespace davu {

// folder/base.ext, or folder/base (n).ext with n = 2, 3, … when an item of any
// kind already has the name. An empty folder means the user's Documents
// folder. Nothing is created: see reserveOutputFile for a name that stays free.
QString uniqueOutputURL(const QString& baseName, const QString& extension, const QString& folder = {});

// Like uniqueOutputURL, but the name is taken by creating an empty file
// exclusively, so a writer racing for the same name cannot be overwritten.
ToolResult<QString> reserveOutputFile(const QString& baseName, const QString& extension, const QString& folder = {});

// Documents/name, or Documents/name (n), created (exclusively) and returned.
ToolResult<QString> uniqueOutputFolderURL(const QString& name, const QString& parent = {});

// Size in bytes; 0 when the item is missing or unreadable.
qint64 fileSizeAtURL(const QString& path);

// base + " – " + suffix: the output base name of a tool.
QString outputBaseName(const QString& baseName, const QString& suffix);

} // namespace davu
