#pragma once
// Finding outside programs (support/ExternalToolsFinder.h) and running them.
#include "support/ExternalToolsFinder.h"

#include <optional>

namespace davu::test {

struct ToolRun {
    int exitCode = -1; // -1 when it did not start or crashed
    QByteArray out;    // standard output, with standard error too when merged
    QByteArray err;    // standard error when kept apart
};

enum class ToolChannels { Merged, Separate };

struct ToolRunOptions {
    ToolChannels channels = ToolChannels::Merged;
    QString workingDirectory; // empty: the test's own
};

// Runs `program` to its end, however long it takes.
ToolRun runTool(const QString& program, const QStringList& args, const ToolRunOptions& options = {});

// Each of the first `pages` pages' text as another reader reads it, white
// space folded: Poppler (pdftotext -f N -l N) and MuPDF's own tool (mutool
// draw -F txt) and Ghostscript (its txtwrite device). A page the reader
// cannot read gives an empty text.
QStringList popplerPageTexts(const QString& path, int pages, const QString& password = {});
QStringList mutoolPageTexts(const QString& path, int pages, const QString& password = {});
QStringList ghostscriptPageTexts(const QString& path, int pages);

// A page as pdf.js reads it: its text, white space folded, and the subtypes
// of its annotations ("Ink", "Link"); `read` false for a page it cannot read.
struct PdfjsPage {
    bool read = false;
    QString text;
    QStringList annotations;
    bool operator==(const PdfjsPage&) const = default;
};

// Every page of the file as pdf.js reads it (tools/pdfjs, which the set-up
// installs where Node.js and npm are), and an empty list for a file it cannot
// open. None where pdf.js is not installed or does not work; on CI, where
// Node.js and npm are, that also records a failure, so its checks cannot
// quietly drop out. `password` opens a protected file.
std::optional<QList<PdfjsPage>> pdfjsPages(const QString& path, const QString& password = {});
// The same with the reader in `folder`, laid out as tools/pdfjs.
std::optional<QList<PdfjsPage>> pdfjsPagesFrom(const QString& folder, const QString& path,
                                               const QString& password = {});
// Every page of each file, `paths`' order, read by one pdf.js process;
// none as for pdfjsPages.
std::optional<QList<QList<PdfjsPage>>> pdfjsPagesOfEach(const QStringList& paths);

} // namespace davu::test
