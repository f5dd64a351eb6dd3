#include "doctools_ui/MultiFileToolFlows.h"

#include "doctools/CompressionEngines.h"
#include "doctools/PageOrganisation.h"
#include "doctools/ToolPasswords.h"
#include "doctools_ui/ToolPasswordRules.h"
#include "strings/StringFormat.h"
#include "strings/Strings.h"

#include <QFileInfo>

#include <array>

namespace davu {

namespace {

using MultiDocumentEngine = ToolStatus (*)(ToolRun&, const QList<PdfDocument>&, const QString&, const QStringList&);

// `protection`: the exact protection of one input (its owner password and
// permissions too), a new password the user chose, or none.
void startMultiDocumentRun(ToolsRouter& router, MultiDocumentEngine engine, const QList<PdfDocument>& documents,
                           const QStringList& names, const QString& baseName, PdfOutputProtection protection,
                           bool newPassword)
{
    ToolRunRequest request;
    request.work = [engine, documents, names, baseName](ToolRun& run) {
        return engine(run, documents, baseName, names);
    };
    request.protection = std::move(protection);
    request.newPassword = newPassword;
    router.startRun(std::move(request));
}

// Asks for the result's password until the answer is usable: none when the
// user cancels, an empty password for "no password".
std::optional<QString> askForResultPassword(ToolsRouter& router)
{
    if (!router.hooks.askResultPassword)
        return std::nullopt;
    QString error;
    for (;;) {
        const ResultPasswordAnswer answer = router.hooks.askResultPassword(error);
        switch (answer.choice) {
        case ResultPasswordAnswer::Choice::cancel:
            return std::nullopt;
        case ResultPasswordAnswer::Choice::noPassword:
            return QString();
        case ResultPasswordAnswer::Choice::lock:
            if (auto refusal = newToolPasswordError(answer.password, answer.confirmation)) {
                error = *refusal; // asked again, the fields empty
                break;
            }
            return answer.password;
        }
    }
}

void submitMultiDocument(ToolsRouter& router, MultiDocumentEngine engine, const ToolInputs& opened,
                         const QString& baseName)
{
    QList<std::optional<QString>> passwords;
    QList<PdfDocument> documents;
    QStringList names;
    for (const ToolInput& input : opened.inputs) {
        passwords << input.password;
        documents << input.document;
        names << QFileInfo(input.path).completeBaseName();
    }
    const QStringList distinct = distinctPasswords(passwords);
    if (distinct.size() <= 1) {
        // The inputs' one password (or none) goes back on the result with
        // the protection of an input it opened, not as a password of its own.
        const QString password = distinct.value(0);
        startMultiDocumentRun(router, engine, documents, names, baseName,
                              PdfOutputProtection::like(protectionToCarry(documents, passwords, password)), false);
        return;
    }
    const std::optional<QString> chosen = askForResultPassword(router);
    if (!chosen)
        return;
    // The passwords differ: the one chosen is the result's user and owner password.
    startMultiDocumentRun(router, engine, documents, names, baseName, PdfOutputProtection::withPassword(*chosen),
                          !chosen->isEmpty());
}

// The password prompt of the files to merge or mix: a wrong password is
// said and asked for again, as the editor does, until the file opens or the
// user cancels (the file is then left out).
ToolPasswordPrompt promptUntilUnlocked(ToolsRouter& router)
{
    QPointer<ToolsRouter> weak = &router;
    return [weak](const QString& path) -> std::optional<QString> {
        for (;;) {
            if (!weak || !weak->hooks.promptPassword)
                return std::nullopt;
            const std::optional<QString> typed = weak->hooks.promptPassword(path);
            if (!typed)
                return std::nullopt;
            auto probe = PdfDocument::openFile(path);
            // A file that no longer opens is reported by the unlocking itself.
            if (!probe.ok() || probe.value().unlock(*typed))
                return typed;
            weak->showError(Strings::passwordWrongMsg());
        }
    };
}

void runMultiDocumentFlow(ToolsRouter& router, const ToolTask& task, const QString& actionTitle,
                          MultiDocumentEngine engine)
{
    const QStringList chosen = router.pickPDFs(true);
    if (chosen.isEmpty())
        return;
    if (chosen.size() < 2) {
        router.showError(Strings::toolsErrMixNeedTwo());
        return;
    }
    const ToolInputs opened = unlockToolInputs(chosen, promptUntilUnlocked(router), router.hooks.showError);
    // A file that cannot be opened stops the tool (its alert named it):
    // carrying on would silently leave it and every file after it out.
    if (opened.unopenedPath)
        return;
    if (opened.inputs.size() < 2) {
        router.showError(Strings::toolsErrMixNeedTwo());
        return;
    }
    // The sheet lists what goes in, and names the locked files left out.
    QStringList included;
    for (const ToolInput& input : opened.inputs)
        included << input.path;
    ToolOptionsRequest request;
    request.rows.push_back(ToolOptionRow::fileList(Strings::toolsFileOrderInfo(), included));
    if (!opened.skippedPaths.isEmpty()) {
        QStringList names;
        for (const QString& path : opened.skippedPaths)
            names << QFileInfo(path).fileName();
        const std::array<FormatArg, 1> args{names.join(QStringLiteral(", "))};
        request.rows.push_back(ToolOptionRow::info(StringFormat::apply(Strings::toolsLeftOutFiles(), args)));
    }
    request.actionTitle = actionTitle;
    // Named after the first file that goes in: one left out gives no name.
    const QString baseName = toolBaseName(opened.inputs.front().path);
    QPointer<ToolsRouter> weak = &router;
    request.submit = [weak, engine, opened, baseName](const ToolOptionValues&) {
        if (weak)
            submitMultiDocument(*weak, engine, opened, baseName);
    };
    router.makeOptionsSheet(task, std::move(request));
}

} // namespace

void runMergeFlow(ToolsRouter& router, const ToolTask& task)
{
    runMultiDocumentFlow(router, task, Strings::toolsActionMerge(), &mergePDFs);
}

void runAlternateMixFlow(ToolsRouter& router, const ToolTask& task)
{
    runMultiDocumentFlow(router, task, Strings::toolsActionMix(), &alternateMixPDFs);
}

void runZipFlow(ToolsRouter& router, const ToolTask& task)
{
    // The files are packed as they are: nothing is opened or unlocked.
    const QStringList chosen = router.pickPDFs(true);
    if (chosen.isEmpty())
        return;
    ToolOptionsRequest request;
    const std::array<FormatArg, 1> count{chosen.size()};
    request.rows.push_back(ToolOptionRow::info(StringFormat::apply(Strings::toolsZipInfo(), count)));
    request.rows.push_back(ToolOptionRow::fileList(Strings::toolsFileOrderInfo(), chosen));
    request.actionTitle = Strings::toolsActionZip();
    QPointer<ToolsRouter> weak = &router;
    request.submit = [weak, chosen](const ToolOptionValues&) {
        if (!weak)
            return;
        ToolRunRequest run;
        run.work = [chosen](ToolRun& job) { return zipPDFFiles(job, chosen); };
        weak->startRun(std::move(run));
    };
    router.makeOptionsSheet(task, std::move(request));
}

} // namespace davu
