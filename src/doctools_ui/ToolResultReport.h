#pragma once
// What the alert after a finished tool run says: a line naming what was
// saved, for a single compressed output the size before and after, and a
// line when a password was put back on the outputs. It also says whether the
// alert offers to open the output in the editor (one PDF only).

#include <QStringList>

#include <optional>

namespace davu {

struct ToolResultFacts {
    QStringList outputs;
    std::optional<qint64> sizeBefore; // only the compress tool gives one
    bool passwordReapplied = false;
    bool newPassword = false; // the password was chosen for the result, not kept
    bool editorAvailable = false;
    QStringList notes; // the engine's own lines (inputs left out), shown last
};

struct ToolResultReport {
    QString title;
    QString text;
    bool offersOpenInEditor = false;

    // No outputs: nothing to report.
    static std::optional<ToolResultReport> make(const ToolResultFacts& facts);
    // How much smaller the output is, in whole percent, never negative.
    static int percentSmaller(qint64 before, qint64 after);
};

} // namespace davu
