/*
 * Routes the questions of the save prompt interface to std::function slots that a test may fill.
 * An override looks at its slot at the moment it is asked, so a test can set, replace or clear an
 * answer between two steps of one flow. Tests get the object from scriptSavePrompts, which
 * installs it in the controller and hands back a reference for filling the slots.
 */
#pragma once
// Answers the save flows' panels and alerts without a person: each answer is
// what the test scripts, and an unscripted question is answered "no".
#include "editor/EditorSaveController.h"
#include "editor/EditorSavePrompts.h"
#include "design/SignedSaveGate.h"

#include <functional>
#include <memory>

namespace davu::test {

class ScriptedSavePrompts : public EditorSavePrompts {
public:
    // Slots start empty, which selects the fallback in the matching override. Whatever a slot
    // captures by reference must outlive the last question the controller asks, because the slot
    // stays in place until it is reassigned or the object is destroyed.
    std::function<std::optional<QString>()> untitledSavePath;
    std::function<std::optional<QString>(const QString& refusedPath)> writableSavePath;
    std::function<RedactionChoice()> redactionChoice;
    std::function<LostPagesChoice(const QList<int>& pages)> lostPagesChoice;
    std::function<KeptChangesChoice(const KeptChanges& kept)> keptChangesChoice;
    std::function<ChangedFileChoice(const QString& path)> changedFileChoice;
    std::function<RewrittenFileChoice(const QString& path, const DocumentChanges& lost)> rewrittenFileChoice;
    std::function<UnwrittenCloseChoice(const UnwrittenClose& close)> unwrittenCloseChoice;
    std::function<bool(const FailureAlert&)> failureOfferingRepair;
    std::function<int(bool allowDiscard)> signedDecision;
    std::function<std::optional<QString>(const QString& documentPath)> copyPath;
    std::function<std::optional<QPageLayout>(const QPageLayout& current, QWidget* parent)> pageSetup;
    std::function<bool(QPrinter& printer, int pageCount)> print;
    // This slot and printFailure return nothing, so leaving them empty drops the alert silently. A
    // test that expects no failure has to set them to notice one.
    std::function<void(const FailureAlert&)> failure;
    std::function<void(const SaveError&)> printFailure;

    std::optional<QString> askUntitledSavePath() override
    {
        // The check comes first because calling an empty std::function throws
        // std::bad_function_call. With no slot the flow gets nullopt, meaning no path was chosen.
        return untitledSavePath ? untitledSavePath() : std::nullopt;
    }
    std::optional<QString> askWritableSavePath(const QString& refusedPath) override
    {
        return writableSavePath ? writableSavePath(refusedPath) : std::nullopt;
    }
    RedactionChoice askRedactionChoice() override
    {
        return redactionChoice ? redactionChoice() : RedactionChoice::cancel;
    }
    LostPagesChoice askAboutLostPages(const QList<int>& pages) override
    {
        return lostPagesChoice ? lostPagesChoice(pages) : LostPagesChoice::cancel;
    }
    KeptChangesChoice askAboutKeptChanges(const KeptChanges& kept) override
    {
        return keptChangesChoice ? keptChangesChoice(kept) : KeptChangesChoice::dismiss;
    }
    ChangedFileChoice askAboutChangedFile(const QString& path) override
    {
        return changedFileChoice ? changedFileChoice(path) : ChangedFileChoice::cancel;
    }
    RewrittenFileChoice askAboutRewrittenFile(const QString& path, const DocumentChanges& lost) override
    {
        return rewrittenFileChoice ? rewrittenFileChoice(path, lost) : RewrittenFileChoice::cancel;
    }
    UnwrittenCloseChoice askToCloseUnwritten(const UnwrittenClose& close) override
    {
        return unwrittenCloseChoice ? unwrittenCloseChoice(close) : UnwrittenCloseChoice::stay;
    }
    int askSignedDecision(bool allowDiscard) override
    {
        // The fallback is the same whether or not allowDiscard is set; a slot that answers
        // differently must look at the flag itself.
        return signedDecision ? signedDecision(allowDiscard) : SignedSaveGate::decisionCancel;
    }
    std::optional<QString> chooseCopyPath(const QString& documentPath) override
    {
        return copyPath ? copyPath(documentPath) : std::nullopt;
    }
    std::optional<QPageLayout> askPageSetup(const QPageLayout& current, QWidget* parent) override
    {
        return pageSetup ? pageSetup(current, parent) : std::nullopt;
    }
    bool askPrint(QPrinter& printer, int pageCount, QWidget*) override
    {
        // Short-circuiting keeps an empty slot from being called and yields false. The parent
        // widget is not passed on, unlike in askPageSetup.
        return print && print(printer, pageCount);
    }
    void showFailure(const FailureAlert& alert) override
    {
        if (failure)
            failure(alert);
    }
    bool showFailureOfferingRepair(const FailureAlert& alert) override
    {
        return failureOfferingRepair && failureOfferingRepair(alert);
    }
    void showPrintFailure(const SaveError& error) override
    {
        if (printFailure)
            printFailure(error);
    }
    QWidget* dialogParent() override { return nullptr; }
};

// Puts scripted prompts in place of the window's dialogs, or returns the
// ones already put there; the controller keeps them.
inline ScriptedSavePrompts& scriptSavePrompts(EditorSaveController& save)
{
    // The cast gives null both for no prompts and for prompts of another type, and either way new
    // ones are installed. A second call finds the first object, so slots already filled survive.
    if (auto* already = dynamic_cast<ScriptedSavePrompts*>(save.prompts()))
        return *already;
    auto prompts = std::make_unique<ScriptedSavePrompts>();
    // Taken before the move, which leaves the unique_ptr null; the object itself stays at the same
    // address under its new owner.
    ScriptedSavePrompts& scripted = *prompts;
    save.setPrompts(std::move(prompts));
    return scripted;
}

} // namespace davu::test
