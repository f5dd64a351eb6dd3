/*
 * Turns the facts of a finished run into the text of the result alert. make() writes the body from
 * top to bottom, and each optional line brings its own leading newline, so the order of the steps
 * is the order of the lines on screen. File names come from the output paths, while the size after
 * the run is read from disk, so the output must already be in its final place.
 */
#include "doctools_ui/ToolResultReport.h"

#include "strings/ByteCountText.h"
#include "strings/StringFormat.h"
#include "strings/Strings.h"

#include <QFileInfo>

#include <array>
#include <cmath>

namespace davu {

namespace {

QString sizeText(qint64 bytes)
{
    return byteCountText(bytes);
}

} // namespace

// Truncates, so a saving is not rounded up: 1000 to 346 bytes is 65.4 percent and gives 65. An
// output that grew, say 1000 to 1200, comes to -20 and is raised to 0.
int ToolResultReport::percentSmaller(qint64 before, qint64 after)
{
    if (before <= 0)
        return 0;
    const double percent = (1.0 - double(after) / double(before)) * 100.0;
    return std::max(0, int(std::trunc(percent)));
}

std::optional<ToolResultReport> ToolResultReport::make(const ToolResultFacts& facts)
{
    if (facts.outputs.isEmpty())
        return std::nullopt;
    ToolResultReport report;
    report.title = Strings::toolsDoneTitle();
    const bool single = facts.outputs.size() == 1;
    if (single) {
        const std::array<FormatArg, 1> args{QFileInfo(facts.outputs.front()).fileName()};
        report.text = StringFormat::apply(Strings::toolsDoneMsgOne(), args);
    } else {
        const std::array<FormatArg, 1> args{facts.outputs.size()};
        report.text = StringFormat::apply(Strings::toolsDoneMsgMany(), args);
    }
    // The size is tested for presence before it is read; several outputs have no single size to
    // compare.
    if (single && facts.sizeBefore && *facts.sizeBefore >= 1) {
        // An unreadable output counts as 0 bytes and gets no size line.
        const qint64 after = QFileInfo(facts.outputs.front()).size();
        if (after >= 1) {
            const std::array<FormatArg, 3> args{sizeText(*facts.sizeBefore), sizeText(after),
                                                percentSmaller(*facts.sizeBefore, after)};
            report.text += QLatin1Char('\n') + StringFormat::apply(Strings::toolsResultSizeDelta(), args);
        }
    }
    if (facts.passwordReapplied) {
        report.text += QLatin1Char('\n') +
                       (facts.newPassword ? Strings::toolsResultNewPassword() : Strings::toolsResultKeptPassword());
    }
    for (const QString& note : facts.notes)
        report.text += QLatin1Char('\n') + note;
    // The suffix is lower-cased first, so "Scan.PDF" counts as a PDF too.
    report.offersOpenInEditor = single && facts.editorAvailable &&
                                QFileInfo(facts.outputs.front()).suffix().toLower() == QLatin1String("pdf");
    return report;
}

} // namespace davu
