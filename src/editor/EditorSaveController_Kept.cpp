// What a save does with changes the file cannot take: those on pages
// nothing can be read of, and everything where no save can write the file.
// They are kept in the sidecar, which brings them back at the next open,
// and one alert says so; closing then goes on.
#include "editor/EditorSaveController.h"

#include "editor/EditorDocumentSession.h"
#include "interchange/SaveErrorText.h"
#include "platform/core/Log.h"
#include "strings/Strings.h"

#include <QFileInfo>

namespace davu {

void EditorSaveController::keepEditsInSidecar()
{
    if (m_session.pdfFileURL.isEmpty())
        return;
    // Keyed by the file as it stays, so the next open finds them.
    m_session.storageService->saveAnnotations(m_session.store->annotations(), m_session.store->documentMeasureScale(),
                                              m_session.pdfFileURL, m_session.keptEntries);
    m_keptForClose = m_closing;
    davuLog("[Editor]", "Changes kept in the sidecar alone (PDF untouched)");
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
    if (m_closing || m_quitting)
        keepEditsInSidecar();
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
