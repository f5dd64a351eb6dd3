#pragma once
// Opening a file for an editor window. A file that is no readable PDF says
// so, and a protected one asks for its password until it is given or the
// user cancels; in either failure no window opens and nothing is recorded.
#include "platform/core/FileStamp.h"
#include "platform/core/Result.h"
#include "platform/pdf/PdfDocument.h"

#include <QString>

#include <functional>
#include <optional>

namespace davu {

class EditorDocumentOpener {
public:
    struct Opened {
        PdfDocument document; // unlocked
        std::optional<QString> password; // what unlocked it
        // The file as it was just before it was opened: should it change
        // between the two, a save asks rather than trusting it.
        std::optional<FileStamp> file;
    };
    enum class Failure {
        unreadable, // not a PDF, damaged beyond repair, or without pages
        cancelled,  // the password prompt was cancelled
    };

    // Shows `message` and returns the typed password; nothing on Cancel.
    std::function<std::optional<QString>(const QString& message)> askPassword;
    // Shows why the file cannot be opened.
    std::function<void(const QString& message)> showError;
    // Where set, a file that does not open at all is reported here instead
    // of through showError, once it is known, off the UI thread and after
    // open() returned, how many pages Repair would recover of it (0: none),
    // so that Repair can be offered.
    std::function<void(const QString& path, int repairablePages)> showUnopenable;

    Result<Opened, Failure> open(const QString& path) const;
};

} // namespace davu
