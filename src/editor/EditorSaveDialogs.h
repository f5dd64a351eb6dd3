#pragma once
// The editor window's answers to the save flows: file dialogs and message
// boxes over the window.
#include "editor/EditorSavePrompts.h"

#include <QPointer>
#include <QWidget>

namespace davu {

class EditorSaveDialogs : public EditorSavePrompts {
public:
    // The dialogs open over `editor`'s window; none once it is gone.
    explicit EditorSaveDialogs(QWidget* editor);

    std::optional<QString> askUntitledSavePath() override;
    std::optional<QString> askWritableSavePath(const QString& refusedPath) override;
    RedactionChoice askRedactionChoice() override;
    LostPagesChoice askAboutLostPages(const QList<int>& pages) override;
    KeptChangesChoice askAboutKeptChanges(const KeptChanges& kept) override;
    ChangedFileChoice askAboutChangedFile(const QString& path) override;
    RewrittenFileChoice askAboutRewrittenFile(const QString& path, const DocumentChanges& lost) override;
    UnwrittenCloseChoice askToCloseUnwritten(const UnwrittenClose& close) override;
    int askSignedDecision(bool allowDiscard) override;
    std::optional<QString> chooseCopyPath(const QString& documentPath) override;
    std::optional<QPageLayout> askPageSetup(const QPageLayout& current, QWidget* parent) override;
    bool askPrint(QPrinter& printer, int pageCount, QWidget* parent) override;
    void showFailure(const FailureAlert& alert) override;
    bool showFailureOfferingRepair(const FailureAlert& alert) override;
    void showPrintFailure(const SaveError& error) override;
    QWidget* dialogParent() override;

private:
    QPointer<QWidget> m_editor;
};

} // namespace davu
