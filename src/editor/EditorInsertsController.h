#pragma once
// Content brought into the document from outside its pages: pictures,
// attached files, stamps and stickers, today's date, signatures, charts and
// voice notes; and the previews of stored attachments and recordings. Each
// insert lands on the current page as one undo step and is selected. Inserts
// fail silently: a cancelled panel, an unreadable file or a missing page
// leaves the document as it was.
#include "model/AnyAnnotation.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QImage;
class QWidget;

namespace davu {

class AnnotationStore;
class AssetPickerViewController;
class AudioInput;
class AudioPlayback;
class AudioPlayerViewController;
class AudioRecorderViewController;
class ChartBuilderSheetController;
struct ChartBuilderMode;
struct ChartSpec;
class DSSheetController;
class EditorDocumentSession;
struct EditorTool;
class EditorToolState;
class FilePreviewViewController;
class PageView;
class SignatureCaptureViewController;
struct SignatureCaptureResult;

class EditorInsertsController : public QObject {
    Q_OBJECT
public:
    // host: the editor's view, the parent of every sheet shown; pages: the
    // view whose current page takes inserts without a place of their own.
    EditorInsertsController(EditorDocumentSession& session, std::shared_ptr<EditorToolState> toolState,
                            QWidget* host, const PageView& pages);

    // The files to insert; open panels unless set (tests).
    std::function<std::optional<QString>()> chooseInsertImage;
    std::function<std::optional<QString>()> chooseAttachmentFile;
    // Where recordings come from and how they play; the default input and
    // output devices unless set (tests).
    std::function<std::unique_ptr<AudioInput>()> makeAudioInput;
    std::function<std::unique_ptr<AudioPlayback>(const QString& path)> makeAudioPlayback;

    // The page an insert lands on and its media box: the page asked for when
    // it exists, else the current page, else page 0; none without pages.
    struct InsertTarget {
        int pageIndex = 0;
        QRectF pageBox;
    };
    std::optional<InsertTarget> insertTarget(std::optional<int> page = std::nullopt) const;
    // Adds a new annotation as one undo step, makes the select tool current
    // and selects it.
    void addInsertedAnnotation(AnyAnnotation annotation);
    // Inserts still decoding or copying their file.
    int pendingInserts() const { return m_pendingInserts; }

    // The stamp or sticker picker, shown without blocking; a pick places it
    // centred on the current page.
    AssetPickerViewController* presentAssetPicker(bool stickers);
    void insertStampOrSticker(const QString& assetName, bool isSticker);
    // A picture chosen by the user, decoded off the UI thread, centred on
    // point of page pageIndex (or on the current page's middle) and kept on
    // the page.
    void insertImage(QPointF point, int pageIndex, bool atPageCentre);
    // A file chosen by the user, copied into the attachments folder off the
    // UI thread and marked in the middle of the current page.
    void insertAttachment();
    // Today's date as a text box in the middle of the current page.
    void insertDate();
    // The preview of an attachment's stored file; none when the file is missing.
    FilePreviewViewController* openFileMarker(const FileAttachAnnotation& attachment);

    // Signatures (EditorInsertsController_Signatures.cpp): the signature
    // sheet, shown without blocking; using a signature places it.
    SignatureCaptureViewController* presentSignatureSheet();
    void placeSignature(const SignatureCaptureResult& result);
    void placeDrawnSignature(const std::vector<std::vector<QPointF>>& strokes,
                             const std::vector<std::vector<double>>& pointWidths, const QString& inkHex,
                             const QRectF& bounds);
    void placeTypedSignature(const QString& text, const QString& fontId, const QString& inkHex);
    void placeImageSignature(const QImage& image);
    // The page and frame of a typed or image signature of this width-to-height ratio.
    struct Placement {
        int pageIndex = 0;
        QRectF frame;
    };
    std::optional<Placement> signaturePlacementRect(qreal aspect) const;

    // Charts (EditorInsertsController_Charts.cpp): the gallery for a new
    // chart, the builder for an existing one; both shown without blocking.
    DSSheetController* openChartEditor(const std::optional<ChartAnnotation>& chart);
    ChartBuilderSheetController* openChartBuilder(const ChartSpec& spec);
    void finishChartBuilder(const ChartSpec& spec, const ChartBuilderMode& mode);
    void insertChart(const ChartSpec& spec);
    void updateChart(const QUuid& id, const ChartSpec& spec);

    // Voice notes (EditorInsertsController_Voice.cpp): the recorder, shown
    // without blocking; its take lands as a voice note on the current page.
    AudioRecorderViewController* presentVoiceRecorder();
    void insertVoiceNote(const QString& recordingPath, double duration);
    // The player of a voice note's stored file; none when the file is missing.
    AudioPlayerViewController* openAudioMarker(const AudioAnnotation& note);
    void deleteVoiceNoteFromPlayer(const AudioAnnotation& note);

signals:
    void toolWanted(const EditorTool& tool);
    void toastRequested(const QString& message);

private:
    AnnotationStore& store() const;
    QWidget* sheetWindow() const;

    EditorDocumentSession& m_session;
    std::shared_ptr<EditorToolState> m_toolState;
    QWidget* m_host = nullptr;
    const PageView& m_pages;
    int m_pendingInserts = 0;
};

} // namespace davu
