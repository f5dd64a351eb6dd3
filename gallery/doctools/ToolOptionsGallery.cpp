/*
 * Opens the option sheets of a number of document tools and saves each in a light and a dark
 * picture. The scene at the end supplies a tool id, the option rows and a button title; shootSheet
 * finds the task, presents the sheet, grabs its window twice and cancels it. An optional callback
 * can change the open sheet before it is measured. The sheets share the appearance of the
 * application, so they are taken strictly one after another.
 */
#include "Gallery.h"

#include "design/Theme.h"
#include "doctools_ui/CropToolFlow.h"
#include "doctools_ui/DecorationToolFlows.h"
#include "doctools_ui/OptimiseToolFlows.h"
#include "doctools_ui/ToolOptionsSheet.h"
#include "platform/ui/SystemAppearance.h"
#include "strings/Strings.h"

#include <QApplication>

using namespace davu;

namespace {

// The option sheets of the document tools, one per row kind at least, in
// the light and the dark appearance, with the tool's header as the Tools
// page shows it.

void settleOptions()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Searches the task list by id and returns a reference into it. An id that is not found yields the
// first task, so a mistyped id shows up as a wrong header in the picture and not as an error. The
// list must not be empty.
const ToolTask& galleryTask(const char* id)
{
    for (const ToolTask& task : ToolTask::all())
        if (task.id == QLatin1String(id))
            return task;
    return ToolTask::all().front();
}

// The rows are taken by value and moved into the request, so callers can pass a temporary list.
// The file name is given apart from the tool id, since the two can differ, as with protect and
// secure-fields.
void shootSheet(const char* toolID, std::vector<ToolOptionRow> rows, const QString& action, const QString& name,
                const QDir& out, const std::function<void(ToolOptionsSheetController&)>& prepare = {})
{
    QWidget page;
    page.resize(900, 700);
    ToolOptionsRequest request;
    request.rows = std::move(rows);
    request.actionTitle = action;
    // Accepts whatever the sheet holds by returning no message. The picture of a refused sheet
    // therefore sets its message through prepare.
    request.validate = [](const ToolOptionValues&) { return std::optional<QString>(); };
    // The call returns while the sheet is still open, which is what lets the code below grab it.
    // The QPointer turns null if the sheet is destroyed elsewhere.
    QPointer<ToolOptionsSheetController> sheet = presentToolOptionsSheet(nullptr, galleryTask(toolID), request);
    // Runs before the window is sized, so that content it reveals is counted in the height. The
    // default is an empty function, which tests as false.
    if (prepare)
        prepare(*sheet);
    QWidget* view = sheet->view();
    view->window()->adjustSize();
    settleOptions();
    for (const auto& [appearance, suffix] :
         {std::pair{Appearance::light, QString("light")}, std::pair{Appearance::dark, QString("dark")}}) {
        // Keeps the system side light in both passes, so the application's choice alone makes the
        // difference.
        SystemAppearance::instance().overrideForTesting(false);
        setApplicationAppearance(appearance);
        settleOptions();
        save(view->window()->grab().toImage(), out, name + "-" + suffix);
    }
    setApplicationAppearance(std::nullopt);
    // Closes the sheet as if it were cancelled, and the events that follow are handled before the
    // next sheet opens.
    sheet->finish(DSSheetController::responseCancel);
    settleOptions();
}

} // namespace

DAVU_GALLERY(ToolOptionSheets)
{
    // text field, colour swatches, sliders, switch
    shootSheet("watermark", watermarkOptionRows(), Strings::toolsActionWatermark(), "watermark", out);
    // position grid, segmented, slider
    shootSheet("pageNumbers", pageNumberOptionRows(12), Strings::toolsActionPageNumbers(), "page-numbers", out);
    // swatches and an information note
    shootSheet("backgroundColor", backgroundOptionRows(), Strings::toolsActionBackground(), "background", out);
    // four percent sliders and a note
    shootSheet("crop", cropOptionRows(), Strings::toolsActionCrop(), "crop", out);
    // segmented and note
    shootSheet("compress", compressOptionRows(1), Strings::toolsActionCompress(), "compress", out);
    // prefilled text fields
    shootSheet("editMetadata",
               metadataOptionRows({{"Title", "Quarterly report"}, {"Author", "Ann Lee"}, {"Keywords", QStringList{"alpha", "beta"}}}),
               Strings::toolsActionSaveMeta(), "edit-metadata", out);
    // password fields
    shootSheet("protect",
               {ToolOptionRow::secureField("password", Strings::toolsOptionPassword(), Strings::toolsOptionPassword()),
                ToolOptionRow::secureField("confirm", Strings::toolsOptionPasswordConfirm(),
                                           Strings::toolsOptionPasswordConfirm())},
               Strings::toolsActionProtect(), "secure-fields", out);
    // page range with its hint
    shootSheet("extractPages", {ToolOptionRow::pageRange("pages", Strings::toolsOptionPages(), 12)},
               Strings::toolsActionExtract(), "page-range", out);
    // file list
    shootSheet("pdfsToZip",
               {ToolOptionRow::info(Strings::format(Strings::toolsZipInfo(), 3)),
                ToolOptionRow::fileList(Strings::toolsFileOrderInfo(),
                                        {"/home/ann/Invoice March.pdf", "/home/ann/Contract.pdf",
                                         "/home/ann/A very long scanned document name from the office copier 2026-12-01.pdf"})},
               Strings::toolsActionZip(), "file-list", out);
    // the validation message under the rows
    shootSheet("headerFooter", headerFooterOptionRows(), Strings::toolsActionHeaderFooter(), "header-footer-refused", out,
               [](ToolOptionsSheetController& sheet) {
                   // The label is filled and shown directly, without a failed attempt to run the
                   // tool.
                   sheet.errorLabel()->setText(Strings::toolsErrHFEmpty());
                   sheet.errorLabel()->show();
               });
}
