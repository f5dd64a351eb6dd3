#pragma once
// Loading the document into one editor window: the pages show at once; the
// annotations follow once page 1 is on screen and the file's digest (the
// sidecar's key) was read off the UI thread. The PDF's own annotations are
// read off the UI thread too, from a copy of the document, and taken in once
// read. A launch action waiting for the load runs once it is complete.
#include "editor/EditorDetachedImport.h"
#include "editor/EditorDocumentSession.h"
#include "model/EditorLaunchAction.h"
#include "platform/pdf/PdfDocument.h"

#include <QObject>

#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace davu {

class PageView;

class EditorDocumentLoader : public QObject {
    Q_OBJECT
public:
    // session: the editor's document session, which adopts the document;
    // pageView: the pages that show it, whose first page on screen lets the
    // annotations come. Both must outlive the loader.
    EditorDocumentLoader(EditorDocumentSession& session, PageView& pageView, QObject* parent = nullptr);
    // An import under way stops at its next page: the window or the
    // application is going, and nobody waits for what it reads. The
    // pictures its import promised and nobody made are let go of, with the
    // copies of the document they would be drawn from.
    ~EditorDocumentLoader() override;

    // The document opened for this editor, loaded when the view is built.
    // A null document means the file could not be read as a PDF.
    void setPendingDocument(PdfDocument document);
    // Shows the document at once; its annotations follow once page 1 is on
    // screen (finding its sidecar reads the whole file, off the UI thread).
    void loadPendingDocument();
    // Finishes a load still waiting for its annotations, here and now (a
    // save cannot wait for it).
    void completeLoad();
    // Finishes here and now the taking in of what a worker read, which the
    // window otherwise does a slice at a time: whatever reads the document
    // and its annotations as a whole (the page manager) calls it first.
    // False where nothing was being taken in.
    bool settleTakeIn();
    // Reads the file facts (the whole-file digest) on a worker; empty means
    // EditorDocumentSession::readFileFacts. Tests put a slow reader here.
    std::function<EditorFileFacts(const AnnotationStorageService&, const QString&)> factsReader;
    // True once the annotations are loaded too.
    bool isLoaded() const { return m_loaded; }
    // False while a load puts the document's own annotations into the store
    // (those changes are no edits).
    bool initialLoadDone() const { return m_initialLoadDone; }
    const EditorLoadReport& lastLoad() const { return m_lastLoad; }

    // The most reads paired in one turn of the event loop, and the turns
    // that took them in (for tests).
    int largestPairedSlice = 0;
    int takeInSlices = 0;

    // Carried out once the load is complete.
    std::optional<EditorLaunchAction> launchAction;
    // Runs an action on a later turn of the event loop.
    void applyLaunchAction(const EditorLaunchAction& action);

signals:
    // The pages show the adopted document, its annotations still to come:
    // the views that follow the document take it (store changes they make
    // now are no edits).
    void documentAdopted();
    // A load finished: the annotations are in the store.
    void documentLoaded();
    // Every picture the import promised is made: none is left for a save.
    void picturesFilled();
    // The shown document was replaced, or its pages were drawn again in place.
    void documentReplaced(const PdfDocument& document);
    void pagesChangedInPlace();
    // The pending document could not be read: nothing may be saved over its file.
    void fileUnreadable();
    // The store was filled or emptied by the load.
    void undoStateChanged();
    // Every launch action the editor carries out, as it runs; then the
    // request it makes.
    void launchActionRun(const EditorLaunchAction& action);
    void pageManagerWanted();
    void toolWanted(const EditorTool& tool);
    void signatureSheetWanted();

private:
    void runLaunchAction(const EditorLaunchAction& action);
    void readFileFacts(quint64 load);
    void factsRead(quint64 load, const std::optional<EditorFileFacts>& facts);
    void pageOneShown(quint64 load);
    void finishLoad(const std::optional<EditorFileFacts>& facts);
    void importOffThread(const std::optional<EditorFileFacts>& facts);
    void stopImport();
    void importRead(const std::optional<EditorFileFacts>& facts,
                    std::optional<std::vector<EditorDetachedImport::Read>> reads);
    void applyLoad(const std::optional<EditorFileFacts>& facts,
                   std::vector<NativePDFAnnotationConverter::ExtractedAnnotation>* read);
    // Pairs the next slice of the reads with the document's annotations,
    // then, once all are, takes them in.
    void pairSlice();
    void dropPairing();
    // Takes the next slice of the paired reads in; once all are, the load
    // is complete.
    void takeInSlice();
    void dropTakeIn();
    void takenIn(const EditorLoadReport& report);
    // What a load ends with: the pages redrawn, the views told.
    void loaded(const EditorLoadReport& report);
    // The pages on screen and around them, nearest first.
    std::vector<int> pagesAround() const;
    // The pictures of the pages on screen and around them still promised
    // are made on a worker, one batch at a time; once none is left there,
    // those of the page nearest them, behind the window.
    void makeShownPictures();
    void fillNextPage();
    // A batch of pictures is made: the next is begun.
    void picturesMade();

    EditorDocumentSession& m_session;
    PageView& m_pageView;
    PdfDocument m_pendingDocument;
    bool m_hasPending = false;
    bool m_loaded = false;
    bool m_initialLoadDone = false;
    quint64 m_loadNumber = 0;
    quint64 m_factsAskedFor = 0; // the load whose file facts are being read
    quint64 m_factsLoad = 0;     // the load whose file facts arrived, in m_facts
    std::optional<EditorFileFacts> m_facts;
    quint64 m_pageOneLoad = 0;   // the load whose page 1 was shown
    quint64 m_importLoad = 0;    // the load whose annotations a worker is reading
    quint64 m_importNumber = 0;  // the import whose reads are awaited; others are dropped
    EditorLoadReport m_lastLoad;
    // Set when the import under way is no longer wanted.
    std::shared_ptr<std::atomic_bool> m_importStop;
    // An import read, paired with the document's annotations a slice at a
    // time before it is taken in.
    struct Pairing {
        quint64 import = 0;
        std::optional<EditorFileFacts> facts;
        PdfDocument document;
        std::vector<EditorDetachedImport::Read> reads;
        size_t next = 0; // the first read not yet paired
        std::vector<NativePDFAnnotationConverter::ExtractedAnnotation> paired;
        std::map<int, QStringList> promised;
    };
    std::unique_ptr<Pairing> m_pairing;
    // The paired reads being taken in by the session.
    struct TakingIn {
        std::optional<EditorFileFacts> facts;
        std::map<int, QStringList> promised;
    };
    std::unique_ptr<TakingIn> m_takingIn;
    // The pictures the last import promised and no page has asked for yet,
    // by page; set when they are no longer wanted.
    std::map<int, QStringList> m_promisedPictures;
    std::shared_ptr<std::atomic_bool> m_picturesStop;
    // Every picture promised by the imports this window took in.
    std::vector<QString> m_takenInPictures;
    void letGoOfPictures();
    bool m_makingPictures = false;
    bool m_picturesAskedAgain = false;
};

} // namespace davu
