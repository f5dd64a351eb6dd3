#pragma once
// The signature sheet's image tab: a picture of a signature or stamp comes in
// (file panel, drop or paste), is turned, cropped, separated from its paper
// and optionally converted to the sheet's ink, with a live preview made on a
// serial queue. Before a picture arrives the pane shows the drop box and a
// tip; after, the crop view and its controls. It tells the sheet when a
// picture is taken (the sheet then shows this tab), when the issue that
// decides the use button changes, and when a file could not be read.
#include "design/DSStackView.h"
#include "platform/core/SerialQueue.h"
#include "signatures/SignatureCaptureResult.h"
#include "signatures/core/SignatureImageProcessor.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

class QLabel;

namespace davu {

class DSSegmentedView;
class DSSliderCell;
class DSToggleRow;
class SigCropView;
class SigDropBox;
class SigInkRow;

class SignatureImagePane : public DSStackView {
    Q_OBJECT
public:
    using Options = SignatureImageProcessor::Options;
    using Issue = SignatureImageProcessor::Issue;

    // `inkHex` is the sheet's ink, used when the picture is converted to ink.
    explicit SignatureImagePane(const QString& inkHex, QWidget* parent = nullptr);

    // Where pictures come from.
    void openImagePanel();
    // The clipboard's first file, else its image; true when it held either.
    bool pasteImage();
    void loadImageFile(const QString& path);
    void useDroppedImage(const QImage& image);
    void setSource(const QImage& image);

    // The controls.
    void setCrop(const QRectF& crop);
    void rotateImage();
    void setRemoveBackground(bool on);
    void strengthChanged(double value);
    void setKeepColor(bool keep);
    // The sheet's ink changed: a conversion to ink takes it.
    void followInk(const QString& hex);

    // A picture is taken and shows no issue.
    bool canUse() const;
    // The cleaned, trimmed picture, saved to the library when `save` (and
    // there is room); none when there is no picture or the cleaning refuses
    // it (the issue then shows).
    std::optional<SignatureCaptureResult> commitImage(bool save);
    // The sheet ended: no preview job starts or lands any more.
    void stop();

    const QImage& source() const { return m_source; }
    const Options& options() const { return m_options; }
    std::optional<Issue> issue() const { return m_issue; }
    int generation() const { return m_generation; }
    bool hasPendingPreview() const { return m_pending.isActive(); }
    // Blocks until queued preview jobs have run (their results still arrive
    // through the event loop).
    void waitForPreviewJobs();

    QWidget* emptyPane() const { return m_emptyPane; }
    QWidget* editPane() const { return m_editPane; }
    SigDropBox* dropBox() const { return m_dropBox; }
    SigCropView* cropView() const { return m_cropView; }
    DSToggleRow* removeToggle() const { return m_removeToggle; }
    DSSliderCell* strengthSlider() const { return m_strengthSlider; }
    QLabel* strengthValue() const { return m_strengthValue; }
    QWidget* strengthRow() const { return m_strengthRow; }
    DSSegmentedView* colorMode() const { return m_colorMode; }
    SigInkRow* inks() const { return m_inks; }
    QWidget* errorRow() const { return m_errorRow; }
    QLabel* errorLabel() const { return m_errorLabel; }

signals:
    void sourceTaken();
    void issueChanged();
    void imageUnreadable();

private:
    QWidget* buildEmptyPane();
    QWidget* buildDropBox();
    QWidget* buildTip();
    QWidget* buildCropView();
    QWidget* buildStrengthRow();
    QWidget* buildErrorRow();
    QWidget* buildControls();
    void updateStrengthLabel();
    void updateImageIssue();
    void scheduleImageProcessing(double delaySeconds);
    void startPreviewJob();

    QString m_inkHex;
    QWidget* m_emptyPane = nullptr;
    QWidget* m_editPane = nullptr;
    SigDropBox* m_dropBox = nullptr;
    SigCropView* m_cropView = nullptr;
    DSToggleRow* m_removeToggle = nullptr;
    DSSliderCell* m_strengthSlider = nullptr;
    QLabel* m_strengthValue = nullptr;
    QWidget* m_strengthRow = nullptr;
    DSSegmentedView* m_colorMode = nullptr;
    SigInkRow* m_inks = nullptr;
    QWidget* m_errorRow = nullptr;
    QLabel* m_errorLabel = nullptr;

    QImage m_source;
    Options m_options;
    std::optional<Issue> m_previewIssue;
    std::optional<Issue> m_issue;
    int m_generation = 0;
    QTimer m_pending;
    std::unique_ptr<SerialQueue> m_queue;
    bool m_stopped = false;
};

} // namespace davu
