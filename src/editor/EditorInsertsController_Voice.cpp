// Voice notes: recording one onto the current page, and playing or deleting
// a stored one.
#include "editor/EditorInsertsController.h"
#include "platform/ui/PageView.h"

#include "editor/EditorDocumentSession.h"

#include "editor/sheets/AudioPlayerViewController.h"
#include "editor/sheets/AudioRecorderViewController.h"
#include "editor/VoiceNotePlacement.h"
#include "model/AnnotationStore.h"
#include "model/AudioAnnotation.h"
#include "model/AudioStorageService.h"
#include "platform/audio/AudioInput.h"
#include "platform/audio/AudioPlayback.h"
#include "platform/core/Paths.h"
#include "platform/pdf/PdfPage.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace davu {

// The recording file passes to whoever handles onDone: insertVoiceNote stores or discards it, and
// if the controller has gone the file is removed right here.
AudioRecorderViewController* EditorInsertsController::presentVoiceRecorder()
{
    auto* recorder = new AudioRecorderViewController(m_host, makeAudioInput, makeAudioPlayback);
    QPointer<EditorInsertsController> self(this);
    recorder->onDone = [self](const QString& path, double seconds) {
        if (self)
            self->insertVoiceNote(path, seconds);
        else
            QFile::remove(path);
    };
    recorder->onDismiss = [recorder](int) { recorder->deleteLater(); };
    recorder->present(sheetWindow());
    return recorder;
}

// The recording is stored first and the annotation is made from the stored name, so a note in the
// document refers to a file that was stored successfully.
void EditorInsertsController::insertVoiceNote(const QString& recordingPath, double duration)
{
    // A take that does not become a voice note is not left behind.
    auto discard = [&recordingPath] { QFile::remove(recordingPath); };
    const PdfDocument pdf = m_session.pdfDocument;
    if (pdf.isNull() || !m_session.audioService) {
        discard();
        return;
    }
    const QString fileName = Paths::newUuidString() + QStringLiteral(".m4a");
    const std::optional<QString> stored = m_session.audioService->storeRecording(recordingPath, fileName);
    if (!stored) {
        discard();
        return;
    }
    if (pdf.pageCount() < 1)
        return; // the stored recording stays in the voice-note folder
    // Without a current page, or with an index the document does not have, the note goes on the
    // first page: index 7 in a document of 5 pages becomes 0. The page count was checked above, so
    // page 0 exists.
    int index = m_pages.currentPage().value_or(0);
    if (index < 0 || index >= pdf.pageCount())
        index = 0;
    const PdfPage page = pdf.page(index);
    if (page.isNull())
        return;
    AnyAnnotation note = VoiceNotePlacement::make(*stored, duration, index, page.mediaBox());
    // The id is read before the note is moved into the store, because it is needed for the
    // selection afterwards.
    const QUuid id = note.id();
    store().addAnnotation(std::move(note));
    emit toolWanted(EditorTool(EditorTool::Kind::select));
    store().select(id);
}

// Gives null, and shows nothing, when there is no audio service, the name does not resolve or no
// regular file is there.
AudioPlayerViewController* EditorInsertsController::openAudioMarker(const AudioAnnotation& note)
{
    if (!m_session.audioService)
        return nullptr;
    // The stored name may come from a PDF: only a bare name inside the folder.
    const std::optional<QString> path = m_session.audioService->pathForName(note.audioFileName);
    if (!path || !QFileInfo(*path).isFile())
        return nullptr;
    auto* player = new AudioPlayerViewController(*path, note.createdAt, note.duration, m_host, makeAudioPlayback);
    // A locked note gets no onDelete handler, so it cannot be deleted through this callback.
    if (!note.isLocked) {
        QPointer<EditorInsertsController> self(this);
        // The note is captured by value, since the caller's reference may no longer be valid when
        // the user presses delete.
        player->onDelete = [self, note] {
            if (self)
                self->deleteVoiceNoteFromPlayer(note);
        };
    }
    player->onDismiss = [player](int) { player->deleteLater(); };
    player->present(sheetWindow());
    return player;
}

void EditorInsertsController::deleteVoiceNoteFromPlayer(const AudioAnnotation& note)
{
    // Removal goes by id, so changes made to the note while the player was open do not matter.
    store().removeAnnotation(note.id, false);
}

} // namespace davu
