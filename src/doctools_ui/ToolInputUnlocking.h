#pragma once
// The first stretch of every tool that opens its inputs: each chosen file is
// opened in the chosen order and a locked one is unlocked with a password the
// user types. Typed passwords live with their document for one run only.

#include "platform/pdf/PdfDocument.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace davu {

struct ToolInput {
    PdfDocument document; // unlocked when it was locked
    QString path;
    std::optional<QString> password; // what unlocked it; none for an open file
};

struct ToolInputs {
    std::vector<ToolInput> inputs; // in the chosen order, skipped files left out
    // The file that could not be opened; the files after it were not tried.
    // A multi-file tool ends here rather than carry on without them.
    std::optional<QString> unopenedPath;
    // Locked files left out: a cancelled prompt or a wrong password.
    QStringList skippedPaths;
};

// Asks for the password of a locked file; none when the user cancels.
using ToolPasswordPrompt = std::function<std::optional<QString>(const QString& path)>;
using ToolErrorReport = std::function<void(const QString& message)>;

// A file that cannot be opened, or a wrong password, is reported through
// `reportError` with the "could not open" text (naming the file that cannot
// be opened when there are several); a cancelled prompt skips the file
// silently.
ToolInputs unlockToolInputs(const QStringList& paths, const ToolPasswordPrompt& prompt,
                            const ToolErrorReport& reportError);

} // namespace davu
