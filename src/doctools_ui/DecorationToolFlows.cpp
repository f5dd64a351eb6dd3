/*
 * Defines the sheets of the four decoration tools and turns their values into engine calls. Each
 * tool's flow passes its rows, an optional check and a work factory to runDecorationFlow, which
 * picks the PDF and shows the sheet. On submit the factory reads the values once and returns an
 * OverlayWork holding the finished settings; the run later calls it with the input and base name.
 * The row ids tie each sheet to its reader, and for choices from a list the position is the value,
 * so the order of the entries matters.
 */
#include "doctools_ui/DecorationToolFlows.h"

#include "doctools/OutputNaming.h"
#include "doctools_ui/ToolFlowSupport.h"
#include "doctools_ui/ToolOptionLabels.h"
#include "strings/Strings.h"

#include <algorithm>

namespace davu {

namespace {

// Spaces and tabs only: a line break typed into the field is content.
bool blankText(const QString& text)
{
    // An empty text has no character to fail the test, so it is blank as well. " \t" is blank,
    // "\n" is not.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

// Reduces an engine's result to success or failure: the path in a successful result is dropped,
// and an error is passed on through toolFailure.
ToolStatus overlayStatus(const ToolResult<OverlayPath>& result)
{
    return result ? ToolStatus() : toolFailure(result.error());
}

// Describes where an overlay comes from and goes to. The artifact properties are taken by value
// and moved into the target, so each call needs its own.
OverlayTarget overlayTarget(const ToolInput& input, const QString& baseName, const QString& suffix, bool below,
                            QByteArray properties)
{
    OverlayTarget target;
    target.sourcePath = input.path;
    // The name is chosen inside the run, when the output is published.
    target.outputBaseName = outputBaseName(baseName, suffix);
    // Only the background flow passes true, as its colour must lie beneath the page's content; the
    // other three draw over it.
    target.below = below;
    target.artifactProperties = std::move(properties);
    return target;
}

using OverlayWork = std::function<ToolStatus(ToolRun&, const ToolInput&, const QString& baseName)>;
using OverlaySheet = std::function<ToolOptionsRequest(const ToolInput&)>;

// Every decoration tool: its sheet for the picked document, and on submit a
// run that keeps the input's password on the output.
void runDecorationFlow(ToolsRouter& router, const ToolTask& task,
                       std::function<std::vector<ToolOptionRow>(const ToolInput&)> rows, QString actionTitle,
                       std::function<std::optional<QString>(const ToolOptionValues&)> validate,
                       std::function<OverlayWork(const ToolOptionValues&)> work)
{
    QPointer<ToolsRouter> weak = &router;
    // The copies are needed because the parameters of this function end with it, while the sheet's
    // callbacks live on. The router is reached only through the weak pointer.
    pickPDFThenOptions(router, task, [=](const ToolInput& input) {
        ToolOptionsRequest request;
        request.rows = rows(input);
        request.actionTitle = actionTitle;
        // Page numbers and background pass nullptr, which leaves this function empty: their sheets
        // have no check.
        request.validate = validate;
        request.submit = [weak, input, work](const ToolOptionValues& values) {
            // The values are turned into settings here, at submit, so the run itself no longer
            // depends on the sheet.
            if (weak)
                startDocumentRun(*weak, input, work(values));
        };
        return request;
    });
}

} // namespace

QList<QColor> watermarkColors()
{
    // The sheet preselects index 0 and watermarkStyleFromValues falls back to the front, so the
    // first colour is the default in both places.
    return {QColor(142, 142, 147), QColor(255, 59, 48), QColor(0, 122, 255), QColor(Qt::black)};
}

std::vector<ToolOptionRow> watermarkOptionRows()
{
    // The opacity starts at 0.3 and cannot go below 0.05, so the text is never made fully
    // transparent. The size runs from 24 to 96 points and starts at 48.
    return {ToolOptionRow::textField(QStringLiteral("text"), Strings::toolsOptionWatermarkText(),
                                     Strings::toolsWatermarkDefault(), Strings::toolsWatermarkDefault()),
            ToolOptionRow::colorSwatches(QStringLiteral("color"), Strings::toolsOptionColor(), watermarkColors(), 0),
            ToolOptionRow::slider(QStringLiteral("size"), Strings::toolsOptionFontSize(), 24, 96, 48, &ToolOptionLabels::formatPoints),
            ToolOptionRow::slider(QStringLiteral("opacity"), Strings::toolsOptionOpacity(), 0.05, 1.0, 0.3,
                                  &ToolOptionLabels::formatPercent),
            ToolOptionRow::toggle(QStringLiteral("tiled"), Strings::toolsOptionTiled(), true)};
}

std::optional<QString> validateWatermarkOptions(const ToolOptionValues& values)
{
    // Only the check ignores spaces and tabs. A text such as " DRAFT " passes and keeps its
    // spaces.
    if (blankText(values.string(QStringLiteral("text"))))
        return Strings::toolsErrWatermarkEmpty();
    return std::nullopt;
}

WatermarkStyle watermarkStyleFromValues(const ToolOptionValues& values)
{
    WatermarkStyle style;
    style.text = values.string(QStringLiteral("text")); // as typed: its spaces are drawn
    style.color = values.color(QStringLiteral("color"), watermarkColors().front());
    style.opacity = values.number(QStringLiteral("opacity"), 0);
    style.fontSize = values.number(QStringLiteral("size"), 0);
    style.tiled = values.flag(QStringLiteral("tiled"), false);
    return style;
}

// The format choices are samples rather than names: each is the text for page 1 in a document of
// pageCount pages, which is why this sheet needs the picked input.
std::vector<ToolOptionRow> pageNumberOptionRows(int pageCount)
{
    return {ToolOptionRow::positionGrid(QStringLiteral("position"), Strings::toolsOptionPosition(), 4),
            ToolOptionRow::segmented(QStringLiteral("format"), Strings::toolsOptionNumberFormat(),
                                     {pageNumberText(1, pageCount, PageNumberStyle::plain),
                                      pageNumberText(1, pageCount, PageNumberStyle::ofTotal),
                                      pageNumberText(1, pageCount, PageNumberStyle::pageWord)},
                                     0),
            ToolOptionRow::slider(QStringLiteral("size"), Strings::toolsOptionFontSize(), 8, 24, 12, &ToolOptionLabels::formatPoints)};
}

PageNumberStyle pageNumberStyleFromValues(const ToolOptionValues& values)
{
    // The numbers are the positions of the samples in pageNumberOptionRows: 0 plain, 1 with the
    // total, 2 with the page word. The default covers 0 and anything unexpected, so a new sample
    // needs its own case here.
    switch (values.integer(QStringLiteral("format"), 0)) {
    case 1: return PageNumberStyle::ofTotal;
    case 2: return PageNumberStyle::pageWord;
    default: return PageNumberStyle::plain;
    }
}

std::vector<ToolOptionRow> headerFooterOptionRows()
{
    // Both texts start empty, so the sheet is refused until one is filled in. The alignment starts
    // at 1, the centre.
    return {ToolOptionRow::textField(QStringLiteral("header"), Strings::toolsOptionHeaderText(), QString(), QString()),
            ToolOptionRow::textField(QStringLiteral("footer"), Strings::toolsOptionFooterText(), QString(), QString()),
            ToolOptionRow::segmented(QStringLiteral("align"), Strings::toolsOptionAlignment(),
                                     {Strings::toolsPosLeft(), Strings::toolsPosCenter(), Strings::toolsPosRight()}, 1),
            ToolOptionRow::slider(QStringLiteral("size"), Strings::toolsOptionFontSize(), 8, 20, 11, &ToolOptionLabels::formatPoints)};
}

std::optional<QString> validateHeaderFooterOptions(const ToolOptionValues& values)
{
    // One text is enough: a header with an empty footer passes, and so does the reverse.
    if (blankText(values.string(QStringLiteral("header"))) && blankText(values.string(QStringLiteral("footer"))))
        return Strings::toolsErrHFEmpty();
    return std::nullopt;
}

QList<QColor> backgroundColors()
{
    // The components are fractions from 0 to 1, not the 0 to 255 used for the watermark colours.
    return {QColor::fromRgbF(1, 0.973f, 0.882f), QColor::fromRgbF(1, 0.945f, 0.788f),
            QColor::fromRgbF(0.91f, 0.961f, 0.914f), QColor::fromRgbF(0.89f, 0.949f, 0.992f),
            QColor::fromRgbF(0.961f, 0.961f, 0.961f)};
}

std::vector<ToolOptionRow> backgroundOptionRows()
{
    return {ToolOptionRow::colorSwatches(QStringLiteral("color"), Strings::toolsOptionColor(), backgroundColors(), 0),
            ToolOptionRow::info(Strings::toolsBackgroundInfo())};
}

QColor backgroundColorFromValues(const ToolOptionValues& values)
{
    // Without a chosen colour the first one is used, the same that the sheet preselects.
    return values.color(QStringLiteral("color"), backgroundColors().front());
}

void runWatermarkFlow(ToolsRouter& router, const ToolTask& task)
{
    runDecorationFlow(
        router, task, [](const ToolInput&) { return watermarkOptionRows(); }, Strings::toolsActionWatermark(),
        &validateWatermarkOptions, [](const ToolOptionValues& values) -> OverlayWork {
            // The style is worked out as the closure is made, so the job carries a finished
            // WatermarkStyle.
            return [style = watermarkStyleFromValues(values)](ToolRun& run, const ToolInput& input, const QString& base) {
                return overlayStatus(addWatermark(
                    run, input.document,
                    overlayTarget(input, base, Strings::toolsSuffixWatermarked(), false, watermarkArtifactProperties()),
                    style));
            };
        });
}

void runPageNumbersFlow(ToolsRouter& router, const ToolTask& task)
{
    runDecorationFlow(
        router, task, [](const ToolInput& input) { return pageNumberOptionRows(input.document.pageCount()); },
        Strings::toolsActionPageNumbers(), nullptr, [](const ToolOptionValues& values) -> OverlayWork {
            const PageNumberStyle style = pageNumberStyleFromValues(values);
            // This one position goes both to the artifact properties and to the engine, so the
            // description stored with the number and its place on the page agree.
            const int position = int(values.integer(QStringLiteral("position"), 0));
            const double fontSize = values.number(QStringLiteral("size"), 0);
            return [=](ToolRun& run, const ToolInput& input, const QString& base) {
                return overlayStatus(addPageNumbers(
                    run, input.document,
                    overlayTarget(input, base, Strings::toolsSuffixNumbered(), false,
                                  pageNumberArtifactProperties(position)),
                    style, fontSize, input.document.pageCount(), position));
            };
        });
}

void runHeaderFooterFlow(ToolsRouter& router, const ToolTask& task)
{
    runDecorationFlow(
        router, task, [](const ToolInput&) { return headerFooterOptionRows(); }, Strings::toolsActionHeaderFooter(),
        &validateHeaderFooterOptions, [](const ToolOptionValues& values) -> OverlayWork {
            // As typed: a text of spaces alone passes to the engine unchanged.
            const QString header = values.string(QStringLiteral("header"));
            const QString footer = values.string(QStringLiteral("footer"));
            const double fontSize = values.number(QStringLiteral("size"), 0);
            // The index follows the order of the sheet's choices: 0 left, 1 centre, 2 right.
            const int alignment = int(values.integer(QStringLiteral("align"), 0));
            // Copies the two texts, the size and the alignment into the job, as these locals end
            // when the factory returns.
            return [=](ToolRun& run, const ToolInput& input, const QString& base) {
                return overlayStatus(addHeaderFooter(
                    run, input.document,
                    overlayTarget(input, base, Strings::toolsSuffixHeaderFooter(), false,
                                  headerFooterArtifactProperties()),
                    alignment, fontSize, header, footer));
            };
        });
}

void runBackgroundColorFlow(ToolsRouter& router, const ToolTask& task)
{
    runDecorationFlow(
        router, task, [](const ToolInput&) { return backgroundOptionRows(); }, Strings::toolsActionBackground(),
        nullptr, [](const ToolOptionValues& values) -> OverlayWork {
            // The colour is the only setting, so the job needs nothing else from the sheet.
            return [color = backgroundColorFromValues(values)](ToolRun& run, const ToolInput& input, const QString& base) {
                return overlayStatus(addBackgroundColor(
                    run, input.document,
                    overlayTarget(input, base, Strings::toolsSuffixBackground(), true, backgroundArtifactProperties()),
                    color));
            };
        });
}

} // namespace davu
