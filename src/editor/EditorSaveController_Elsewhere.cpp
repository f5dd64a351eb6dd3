// Saves over a file that is no longer the one the document read or last
// wrote: another program or window saved, moved or removed it, or wrote
// into it. What another program appended leaves the document's bytes where
// they were; a file rewritten while it was open does not, and the edits go
// on the file as it is now, opened again, or on a copy of it.
#include "editor/EditorSaveController.h"

#include "design/UniqueFileURL.h"
#include "editor/EditorDocumentSession.h"
#include "platform/core/Log.h"
#include "strings/Strings.h"

#include <QDir>
#include <QFileInfo>

namespace davu {

namespace {

const SaveError cancelled{SaveErrorReason::Cancelled, {}};

} // namespace

QString EditorSaveController::copyBeside(const QString& target)
{
    const QString folder = QFileInfo(target).absolutePath();
    return QDir(folder).filePath(uniqueFileURL(target, folder));
}

std::optional<QString> EditorSaveController::targetOverChangedFile(const QString& target)
{
    davuLog("[Editor]", "The file was replaced, changed or moved away since it was read or saved: %s",
            qPrintable(QFileInfo(target).fileName()));
    if (m_quitting)
        return copyBeside(target);
    switch (m_prompts ? m_prompts->askAboutChangedFile(target) : ChangedFileChoice::cancel) {
    case ChangedFileChoice::saveAnyway:
        return target;
    case ChangedFileChoice::saveCopy:
        return m_prompts->chooseCopyPath(target);
    case ChangedFileChoice::cancel:
        break;
    }
    return std::nullopt;
}

SaveResult<QString> EditorSaveController::targetOverRewrittenFile(const QString& target)
{
    using R = SaveResult<QString>;
    davuLog("[Editor]", "Another program rewrote the file while it was open: %s",
            qPrintable(QFileInfo(m_session.pdfFileURL).fileName()));
    // What the document held in itself was made on the file as it was:
    // the file as it is now cannot take it, and the question says so.
    const DocumentChanges lost = m_session.documentChanges;
    // Nothing is offered that cannot be done: a file that does not open as
    // it is now (cut short, say) fails here, before any question.
    SaveResult<EditorDocumentSession::FileAsItIsNow> now = m_session.openFileAsItIsNow();
    if (!now)
        return R::failure(now.error());
    std::optional<QString> into;
    if (m_quitting) {
        into = copyBeside(target);
        if (lost.lostByReopening())
            davuLog("[Editor]", "Quitting: the changes made to the document itself cannot go on the file as it is now");
    } else {
        switch (m_prompts ? m_prompts->askAboutRewrittenFile(target, lost) : RewrittenFileChoice::cancel) {
        case RewrittenFileChoice::reopen:
            into = target;
            break;
        case RewrittenFileChoice::saveCopy:
            into = m_prompts->chooseCopyPath(target);
            break;
        case RewrittenFileChoice::cancel:
            break;
        }
    }
    if (!into || into->isEmpty())
        return R::failure(cancelled);
    m_session.reopenOn(std::move(now).value());
    emit documentReplaced(m_session.pdfDocument);
    return *into;
}

SaveStatus EditorSaveController::failReopening(const SaveError& error)
{
    const QString name = QFileInfo(m_session.pdfFileURL).fileName();
    if (m_closing)
        return closeUnwritten(
            {Strings::saveFailed(), Strings::format(Strings::saveCloseUnopenable(), name), error.detail, error.reason},
            error);
    davuLog("[Editor]", "%s %s", qPrintable(Strings::saveFailed()), qPrintable(error.detail));
    // Quitting, the edits cannot stay in the window: they go where the
    // file, once it is back as the window knew it, brings them back.
    if (m_quitting)
        keepEditsInSidecar();
    else if (m_prompts)
        m_prompts->showFailure({Strings::saveFailed(), Strings::saveErrReopen(), error.detail, error.reason});
    return SaveStatus::failure(error);
}

} // namespace davu
