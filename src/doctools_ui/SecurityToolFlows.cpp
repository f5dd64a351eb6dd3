/*
 * Puts a new password on a PDF or takes the existing one off. Protect goes through a sheet with
 * two password fields, while unlock checks the file itself and then asks for its password. Both
 * pass false to startDocumentRun so that the input's own protection is not put back on the output.
 */
#include "doctools_ui/SecurityToolFlows.h"

#include "doctools/SecurityEngines.h"
#include "doctools_ui/ToolFlowSupport.h"
#include "doctools_ui/ToolPasswordRules.h"
#include "strings/Strings.h"

namespace davu {

void runProtectFlow(ToolsRouter& router, const ToolTask& task)
{
    pickPDFThenOptions(router, task, [&router](const ToolInput& input) {
        ToolOptionsRequest request;
        request.rows = {
            ToolOptionRow::secureField(QStringLiteral("password"), Strings::toolsOptionPassword(),
                                       Strings::toolsOptionPassword()),
            ToolOptionRow::secureField(QStringLiteral("confirm"), Strings::toolsOptionPasswordConfirm(),
                                       Strings::toolsOptionPassword()),
            ToolOptionRow::info(Strings::toolsProtectInfo()),
        };
        request.actionTitle = Strings::toolsActionProtect();
        // Compares both entries before submit, which then reads just the first one.
        request.validate = [](const ToolOptionValues& values) {
            return newToolPasswordError(values.string(QStringLiteral("password")),
                                        values.string(QStringLiteral("confirm")));
        };
        QPointer<ToolsRouter> weak = &router;
        request.submit = [weak, input](const ToolOptionValues& values) {
            const QString password = values.string(QStringLiteral("password"));
            // The new password replaces the input's own: nothing to put back.
            startDocumentRun(
                *weak, input,
                [password](ToolRun& run, const ToolInput& in, const QString& base) {
                    return protectPDFToFile(run, in.document, base, password);
                },
                false);
        };
        return request;
    });
}

// Opens the file itself before asking for a password, so that an unreadable file and one that is
// not locked get their own messages.
void runUnlockFlow(ToolsRouter& router, const ToolTask&)
{
    const QStringList chosen = router.pickPDFs(false);
    if (chosen.isEmpty())
        return;
    auto opened = PdfDocument::openFile(chosen.front());
    if (!opened.ok()) {
        router.showError(Strings::toolsErrCannotOpen());
        return;
    }
    // A PDF that merely restricts what may be done opens unlocked, so it ends here too.
    if (!opened.value().isLocked()) {
        router.showError(Strings::toolsErrNotLocked());
        return;
    }
    // Hands on a list with just the file checked above.
    const ToolInputs unlocked = router.unlockInputs(chosen.mid(0, 1));
    if (unlocked.inputs.empty())
        return;
    // The final false matters: putting the input's password back would undo the unlocking.
    startDocumentRun(
        router, unlocked.inputs.front(),
        [](ToolRun& run, const ToolInput& in, const QString& base) { return unlockPDF(run, in.document, base); },
        false);
}

} // namespace davu
