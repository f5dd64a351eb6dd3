#include "doctools_ui/ToolInputUnlocking.h"

#include "strings/Strings.h"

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
            report();
            result.unopenedPath = path;
            return result;
        }
        PdfDocument document = opened.value();
        if (!document.isLocked()) {
            result.inputs.push_back({document, path, std::nullopt});
            continue;
        }
        // Taken as typed, also when empty: never trimmed.
        const std::optional<QString> typed = prompt ? prompt(path) : std::nullopt;
        if (!typed)
            continue;
        if (!document.unlock(*typed)) {
            report();
            continue;
        }
        result.inputs.push_back({document, path, typed});
    }
    return result;
}

} // namespace davu
