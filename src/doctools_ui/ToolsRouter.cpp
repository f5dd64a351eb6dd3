#include "doctools_ui/ToolsRouter.h"

#include "doctools/ImageConversions.h"
#include "doctools/PageLayout.h"
#include "doctools/PageOrganisation.h"
#include "doctools/SecurityEngines.h"
#include "doctools/TextConversions.h"
#include "doctools_ui/ToolRunController.h"
#include "platform/ui/FileManagerReveal.h"
#include "strings/Strings.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <map>

namespace davu {

namespace {

using SingleDocumentEngine = std::function<ToolStatus(ToolRun&, const PdfDocument&, const QString&)>;

// The single-document tools without options, by catalogue id.
const std::map<QString, SingleDocumentEngine>& singleDocumentEngines()
{
    static const std::map<QString, SingleDocumentEngine> table = {
        {QStringLiteral("reversePages"), &writeReversedPages},
        {QStringLiteral("flatten"), &flattenPDF},
        {QStringLiteral("combineSinglePage"), &combineToSinglePage},
        {QStringLiteral("removeBlankPages"), &dropBlankPages},
        {QStringLiteral("pdfToText"),
         [](ToolRun& run, const PdfDocument& document, const QString& baseName) {
             return writeTextExtract(run, document, baseName);
         }},
        {QStringLiteral("grayscale"),
         [](ToolRun& run, const PdfDocument& document, const QString& baseName) {
             return recolorPDF(run, document, baseName, RecolorMode::grayscale, Strings::toolsSuffixGrayscale());
         }},
        {QStringLiteral("invertColors"),
         [](ToolRun& run, const PdfDocument& document, const QString& baseName) {
             return recolorPDF(run, document, baseName, RecolorMode::invert, Strings::toolsSuffixInverted());
         }},
    };
    return table;
}

} // namespace

ToolsRouter::ToolsRouter(QWidget* presenter)
    : QObject(presenter), m_presenter(presenter), m_runner(new ToolRunController(this))
{
    hooks.pickPDFs = [this](bool multiple) {
        const QString filter = QStringLiteral("PDF (*.pdf *.PDF)");
        if (multiple)
            return QFileDialog::getOpenFileNames(m_presenter, Strings::toolsPickPDFs(), QString(), filter);
        const QString path = QFileDialog::getOpenFileName(m_presenter, Strings::toolsPickPDF(), QString(), filter);
        return path.isEmpty() ? QStringList() : QStringList{path};
    };
    hooks.promptPassword = [this](const QString& path) -> std::optional<QString> {
        bool ok = false;
        const QString typed = QInputDialog::getText(m_presenter, QFileInfo(path).fileName(),
                                                    Strings::toolsPromptPassword(), QLineEdit::Password, QString(), &ok);
        return ok ? std::optional<QString>(typed) : std::nullopt;
    };
    hooks.showError = [this](const QString& message) {
        QMessageBox box(QMessageBox::Warning, Strings::toolsErrTitle(), Strings::toolsErrTitle(), QMessageBox::Ok,
                        m_presenter);
        box.setInformativeText(message);
        box.exec();
    };
    hooks.showResult = [this](const ToolResultReport& report, const QStringList& outputs) {
        presentResult(report, outputs);
    };
}

bool ToolsRouter::handles(const QString& toolID)
{
    return singleDocumentEngines().count(toolID) > 0;
}

bool ToolsRouter::run(const ToolTask& task)
{
    if (!handles(task.id))
        return false;
    runSingleDocument(task);
    return true;
}

void ToolsRouter::runSingleDocument(const ToolTask& task)
{
    if (m_runner->isRunning() || !hooks.pickPDFs)
        return;
    const QStringList chosen = hooks.pickPDFs(false);
    if (chosen.isEmpty())
        return;
    ToolInputs opened = unlockToolInputs(chosen.mid(0, 1), hooks.promptPassword, hooks.showError);
    if (opened.inputs.empty())
        return;
    const ToolInput input = opened.inputs.front();
    const SingleDocumentEngine engine = singleDocumentEngines().at(task.id);
    ToolRunRequest request;
    const QString baseName = QFileInfo(input.path).completeBaseName();
    request.work = [engine, document = input.document, baseName](ToolRun& run) { return engine(run, document, baseName); };
    request.inputPassword = input.password.value_or(QString());
    request.outputFolder = outputFolder;
    m_runner->onFinished = [this](const ToolResultFacts& result) {
        ToolResultFacts facts = result;
        facts.editorAvailable = bool(onOpenEditor);
        if (auto report = ToolResultReport::make(facts); report && hooks.showResult)
            hooks.showResult(*report, facts.outputs);
    };
    m_runner->onFailed = [this](const QString& message) {
        if (hooks.showError)
            hooks.showError(message);
    };
    m_runner->start(std::move(request), m_presenter.data());
}

void ToolsRouter::presentResult(const ToolResultReport& report, const QStringList& outputs)
{
    QMessageBox box(QMessageBox::Information, report.title, report.title, QMessageBox::NoButton, m_presenter);
    box.setInformativeText(report.text);
    QPushButton* reveal = box.addButton(Strings::toolsRevealInFinder(), QMessageBox::ActionRole);
    QPushButton* open = report.offersOpenInEditor ? box.addButton(Strings::toolsOpenInEditor(), QMessageBox::ActionRole)
                                                  : nullptr;
    box.addButton(Strings::commonDone(), QMessageBox::AcceptRole);
    box.exec();
    if (box.clickedButton() == reveal)
        FileManagerReveal::showInFolder(outputs);
    else if (open && box.clickedButton() == open && onOpenEditor)
        onOpenEditor(outputs.front());
}

} // namespace davu
