/*
 * Sorts each path into one of three places: opened or unlocked files go to the inputs, locked ones
 * left closed to the skipped paths, and the first that cannot be opened ends the walk. Check
 * unopenedPath before using the inputs, since those gathered earlier are still returned.
 */
#include "doctools_ui/ToolInputUnlocking.h"

#include "strings/StringFormat.h"
#include "strings/Strings.h"

#include <QFileInfo>

#include <array>

namespace davu {

ToolInputs unlockToolInputs(const QStringList& paths, const ToolPasswordPrompt& prompt,
                            const ToolErrorReport& reportError)
{
    const auto report = [&] {
        if (reportError)
            reportError(Strings::toolsErrCannotOpen());
    };
    ToolInputs result;
    for (const QString& path : paths) {
        auto opened = PdfDocument::openFile(path);
        if (!opened.ok()) {
            // Among several files, say which one: the tool stops without it.
            if (paths.size() > 1 && reportError) {
                const std::array<FormatArg, 1> args{QFileInfo(path).fileName()};
                reportError(StringFormat::apply(Strings::toolsErrCannotOpenNamed(), args));
            } else {
                report();
            }
            result.unopenedPath = path;
            return result;
        }
        PdfDocument document = opened.value();
        if (!document.isLocked()) {
            // No password is recorded, which differs from an empty one that was typed.
            result.inputs.push_back({document, path, std::nullopt});
            continue;
        }
        // Taken as typed, also when empty: never trimmed.
        const std::optional<QString> typed = prompt ? prompt(path) : std::nullopt;
        if (!typed) {
            result.skippedPaths << path;
            continue;
        }
        // One try per file: a wrong password is reported and the walk goes on.
        if (!document.unlock(*typed)) {
            report();
            result.skippedPaths << path;
            continue;
        }
        result.inputs.push_back({document, path, typed});
    }
    return result;
}

} // namespace davu
