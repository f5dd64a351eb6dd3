#pragma once
// One document tool run on a file as the Tools page runs it, without a
// person: the router's open panel picks the file, its option sheet is built
// and submitted with the values it starts with, the run goes behind the
// progress sheet, and what the user would have been shown (the result
// report and its outputs, or the error) is kept.
#include <QString>
#include <QStringList>

#include <optional>

namespace davu::sweep {

struct ToolOutcome {
    bool started = false;      // the tool reached its run
    bool finished = false;     // the run ended within the wait
    QStringList outputs;       // the published files, in the order the tool made them
    std::optional<QString> reportTitle;
    QString reportText;        // the result alert's text, the engine's notes last
    QStringList errors;        // error alerts, in order
    QStringList notices;
    QStringList sheetRefusals; // a sheet that refused its own starting values
    QStringList sheetStrings;  // the sheet's text values as submitted, "id=value"
};

// Runs the tool named by its raw id ("compress", "rotatePages", "split",
// "watermark") on `path`, publishing into `outputFolder`.
ToolOutcome runTool(const QString& toolId, const QString& path, const QString& outputFolder);

} // namespace davu::sweep
