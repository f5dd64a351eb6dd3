#pragma once

#include <QString>

class QFile;

namespace davu {

// The hidden files a save writes beside the document it replaces (the new
// file before it is renamed over the old one, the snapshot it is written
// from), and the sweep that removes those a killed save left behind. A
// running save holds its files locked, so a sweep from this or another
// process never takes a file still in use.
class SaveLeftovers {
public:
    // A QTemporaryFile template in `folder` for the new bytes of `fileName`.
    static QString replacementTemplate(const QString& folder, const QString& fileName);
    // A QTemporaryFile template in `folder` for a save's snapshot.
    static QString snapshotTemplate(const QString& folder);
    // Whether `fileName` is one of those files.
    static bool isLeftoverName(const QString& fileName);
    // Holds `file` (open) as in use for as long as it stays open.
    static void holdWhileOpen(const QFile& file);
    // Removes from `folder` every such file that no running save holds and
    // that nothing changed for a minute. Returns how many it removed.
    static int removeFrom(const QString& folder);
};

} // namespace davu
