#pragma once
// A user who answers the tool router's dialogs from a script, so that whole
// tool flows run headless: the files each open panel returns, a password per
// locked file, the values (or a cancel) for each option sheet, and the
// answers to the result-password prompt. Everything shown is recorded.

#include "DoctoolsTestSupport.h"
#include "doctools_ui/ToolsRouter.h"
#include "support/EventWait.h"

#include <QMap>
#include <QTest>

#include <deque>

namespace davu::test {

struct ScriptedToolUser {
    // --- the script ---
    std::deque<QStringList> picks;                      // one per panel; none left: cancel
    QMap<QString, std::optional<QString>> passwords;    // by file name; missing: cancel
    // By file name, one answer per prompt, used up before `passwords`.
    QMap<QString, std::deque<std::optional<QString>>> passwordAnswers;
    std::deque<std::optional<ToolOptionValues>> sheets; // one per sheet; none left or empty: cancel
    std::deque<ResultPasswordAnswer> resultAnswers;     // none left: cancel

    // --- what the user saw ---
    QList<ToolFilePick> panels;
    QStringList prompts; // file names asked for
    QList<ToolOptionsRequest> shownSheets;
    QStringList sheetErrors; // refusals shown inside a sheet (the sheet stays open)
    QStringList resultPromptErrors;
    QStringList errors;
    QStringList notices;
    std::optional<ToolResultReport> report;
    QStringList outputs;
    QList<std::pair<QString, std::optional<EditorLaunchAction>>> opened;

    void attach(ToolsRouter& router)
    {
        router.hooks.pickFiles = [this](const ToolFilePick& pick) {
            panels << pick;
            if (picks.empty())
                return QStringList();
            QStringList chosen = picks.front();
            picks.pop_front();
            return chosen;
        };
        router.hooks.promptPassword = [this](const QString& path) {
            const QString name = QFileInfo(path).fileName();
            prompts << name;
            if (auto queued = passwordAnswers.find(name); queued != passwordAnswers.end() && !queued->empty()) {
                const std::optional<QString> answer = queued->front();
                queued->pop_front();
                return answer;
            }
            return passwords.value(name, std::nullopt);
        };
        router.hooks.askResultPassword = [this](const QString& error) {
            resultPromptErrors << error;
            if (resultAnswers.empty())
                return ResultPasswordAnswer{};
            ResultPasswordAnswer answer = resultAnswers.front();
            resultAnswers.pop_front();
            return answer;
        };
        router.hooks.showOptions = [this](const ToolTask&, const ToolOptionsRequest& request) {
            shownSheets << request;
            if (sheets.empty() || !sheets.front()) {
                if (!sheets.empty())
                    sheets.pop_front();
                return;
            }
            const ToolOptionValues values = *sheets.front();
            sheets.pop_front();
            if (request.validate) {
                if (auto refusal = request.validate(values)) {
                    sheetErrors << *refusal;
                    return;
                }
            }
            request.submit(values);
        };
        router.hooks.showError = [this](const QString& message) { errors << message; };
        router.hooks.showNotice = [this](const QString& message) { notices << message; };
        router.hooks.showResult = [this](const ToolResultReport& r, const QStringList& paths) {
            report = r;
            outputs = paths;
        };
        router.onOpenEditor = [this](const QString& path, const std::optional<EditorLaunchAction>& action) {
            opened.push_back({path, action});
        };
    }

    // Runs the tool and waits for its run, when one started, to end.
    void use(ToolsRouter& router, const QString& id)
    {
        for (const ToolTask& task : ToolTask::all()) {
            if (task.id == id) {
                router.run(task);
                break;
            }
        }
        if (router.isRunning()) {
            test::waitFor([&] { return !router.isRunning(); });
        }
    }
};

// Values for a sheet, one dictionary entry at a time.
inline ToolOptionValues sheetValues(std::initializer_list<std::pair<const char*, QVariant>> entries)
{
    ToolOptionValues values;
    for (const auto& [key, value] : entries) {
        const QString id = QString::fromLatin1(key);
        switch (value.typeId()) {
        case QMetaType::QString: values.strings.insert(id, value.toString()); break;
        case QMetaType::Double: values.doubles.insert(id, value.toDouble()); break;
        case QMetaType::Bool: values.bools.insert(id, value.toBool()); break;
        case QMetaType::QColor: values.colorValues.insert(id, value.value<QColor>()); break;
        default: values.ints.insert(id, value.toLongLong()); break;
        }
    }
    return values;
}

// The page count as qpdf reads it; -1 when qpdf is missing or fails.
inline int qpdfPageCount(const QString& path, const QString& password = {})
{
    QStringList args{QStringLiteral("--show-npages")};
    if (!password.isEmpty())
        args << QStringLiteral("--password=") + password;
    args << path;
    QByteArray out;
    if (runProgram(QStringLiteral("qpdf"), args, &out) != 0)
        return -1;
    return out.trimmed().toInt();
}

} // namespace davu::test
