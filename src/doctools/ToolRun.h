#pragma once
// One run of a document tool: progress, cancellation and the outputs.
//
// Engines never write into the output folder themselves. They write each
// output into the run's private folder (0700) through stageFile/stageFolder;
// publish() then passes every PDF through the run's protection (the input's
// own, a new password, or none) and only afterwards publishes the outputs as
// one set (publishSet): each gets a free name in the output folder in a
// rename that replaces nothing, and a kill part-way leaves all of them or
// none. A failed or cancelled run therefore leaves nothing behind, and no
// unprotected copy of a protected input ever reaches the folder. A run that
// protects its outputs stages them in memory, so they never reach a disk
// unprotected either.

#include "doctools/ToolEngineError.h"
#include "doctools/ToolRunPublishing.h"
#include "platform/pdf/PdfOutputProtection.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QTemporaryDir;

namespace davu {

using ToolProgressFn = std::function<void(double)>;
// Set from any thread to stop a run at its next page.
using ToolCancelFlag = std::shared_ptr<std::atomic<bool>>;

// Where a run keeps its outputs until they are published.
enum class ToolStaging {
    privateFolder, // the private temporary folder on disk, unless the run protects its outputs
    memory,        // a private folder held in memory
};

struct PublishedOutputs {
    QStringList paths;        // final paths, in the order the engine made them
    bool reprotected = false; // at least one PDF is published that opens only with a password
    QStringList notes;        // what the engine tells the user besides (inputs left out), in order
};

class ToolRun {
public:
    struct Options {
        QString outputFolder; // empty: the user's Documents folder
        ToolProgressFn progress;
        ToolCancelFlag cancel;
        ToolStaging staging = ToolStaging::privateFolder;
        // What every PDF output carries when it is published; a run with a
        // protection stages in memory.
        PdfOutputProtection protection;
    };

    ToolRun();
    explicit ToolRun(Options options);
    ~ToolRun();
    ToolRun(const ToolRun&) = delete;
    ToolRun& operator=(const ToolRun&) = delete;

    void report(double fraction) const;
    bool cancelled() const;
    // A cancelled-run error when cancelled, else success: `if (auto s = run.check(); !s) return s;`
    ToolStatus check() const;

    // Where to write the output that will be published as base.ext.
    ToolResult<QString> stageFile(const QString& baseName, const QString& extension);
    // A folder for outputs of many files, published as `name` (or name (n)).
    ToolResult<QString> stageFolder(const QString& name);
    // Drops a staged output (the engine decided against it).
    void discardStaged(const QString& stagedPath);
    QStringList stagedPaths() const;
    // A line for the result report (an input left out), in the interface language.
    void addNote(const QString& text);

    // The protection every PDF output gets. An engine that writes a
    // document of its own may put it on before writing (protect), so that
    // not even its scratch files hold the content plain; publish() makes
    // sure of it for every PDF, whoever wrote it.
    const PdfOutputProtection& protection() const { return m_options.protection; }

    ToolResult<PublishedOutputs> publish();

private:
    ToolResult<QString> makeSlot();

    Options m_options;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<StagedOutput> m_staged;
    QStringList m_notes;
    int m_slots = 0;
};

} // namespace davu
