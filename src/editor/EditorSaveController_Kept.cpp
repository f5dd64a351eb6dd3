// What a save does with changes the file cannot take: those on pages
// nothing can be read of, and everything where no save can write the file.
// They are kept in the sidecar, which brings them back at the next open
// (where another program cut the file short or rewrote it, once it holds
// again what the window knew), and one alert says so; closing then goes
// on, or, where nothing could be written, goes on when the user says so.
#include "editor/EditorSaveController.h"

#include "editor/EditorDocumentSession.h"
#include "interchange/SaveErrorText.h"
#include "platform/core/Log.h"
#include "strings/Strings.h"

#include <QFileInfo>

namespace davu {

EditorSaveController::KeptWhere EditorSaveController::keepEditsInSidecar()
{
    const std::optional<EditorDocumentSession::KeptIn> kept = m_session.keepAnnotationsInSidecar();
    if (!kept)
        return KeptWhere::nowhere;
    return *kept == EditorDocumentSession::KeptIn::sidecar ? KeptWhere::withFile : KeptWhere::untilBack;
}

SaveStatus EditorSaveController::closeUnwritten(const FailureAlert& failure, const SaveError& error)
{
    davuLog("[Editor]", "%s %s", qPrintable(failure.message), qPrintable(error.detail));
    const KeptWhere kept = keepEditsInSidecar();
    const UnwrittenCloseChoice choice =
        m_prompts ? m_prompts->askToCloseUnwritten({failure, kept, QFileInfo(m_session.pdfFileURL).fileName()})
                  : UnwrittenCloseChoice::stay;
    m_closeAnyway = choice == UnwrittenCloseChoice::close;
    if (m_closeAnyway)
        davuLog("[Editor]", kept == KeptWhere::nowhere ? "Closed without saving: the changes could not be kept"
                                                       : "Closed without saving: the changes are in the sidecar");
    return SaveStatus::failure(error);
}

void EditorSaveController::sayChangesKept(const KeptChanges& kept)
{
    davuLog("[Editor]", "Changes kept in the sidecar, not in the file: pages %s",
            qPrintable(Strings::pageList(kept.pages)));
    const bool asking = m_prompts && !m_quitting;
    switch (asking ? m_prompts->askAboutKeptChanges(kept) : KeptChangesChoice::dismiss) {
    case KeptChangesChoice::saveCopy:
        m_stayOpen = m_closing;
        emit saveCopyRequested();
        break;
    case KeptChangesChoice::repair:
        m_stayOpen = m_closing;
        emit repairRequested();
        break;
    case KeptChangesChoice::dismiss:
        break;
    }
}

bool EditorSaveController::repairMayHelp(const SaveError& error) const
{
    if (error.reason != SaveErrorReason::EncodeFailed && error.reason != SaveErrorReason::VerificationFailed)
        return false;
    const PdfDocument& document = m_session.pdfDocument;
    if (m_session.pdfFileURL.isEmpty() || !QFileInfo::exists(m_session.pdfFileURL) || document.isNull()
        || document.isLocked())
        return false;
    // Repair reads the file at least as leniently as the document did, and
    // takes every page the document reads: one is enough. Each page is
    // asked alone, nothing of the rest of the tree read.
    const int pages = document.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (document.isReadablePage(i))
            return true;
    }
    return false;
}

SaveStatus EditorSaveController::failOfferingRepair(const SaveError& error)
{
    davuLog("[Editor]", "%s %s", qPrintable(Strings::saveFailed()), qPrintable(error.detail));
    // Closing cannot wait for a file no save can write: the edits go to
    // the sidecar, which brings them back at the next open.
    if (m_closing || m_quitting) {
        if (keepEditsInSidecar() == KeptWhere::nowhere && m_closing)
            return closeUnwritten({Strings::saveFailed(), saveErrorText(error.reason), error.detail, error.reason},
                                  error);
        m_closeAnyway = m_closing;
    }
    if (!m_prompts || m_quitting)
        return SaveStatus::failure(error);
    QString reason = saveErrorText(error.reason) + QLatin1Char(' ') + Strings::saveRepairRecovers();
    if (m_closing)
        reason += QLatin1Char(' ') + Strings::saveChangesKeptNote();
    if (m_prompts->showFailureOfferingRepair({Strings::saveFailed(), reason, error.detail, error.reason})) {
        m_stayOpen = m_closing;
        emit repairRequested();
    }
    return SaveStatus::failure(error);
}

} // namespace davu
