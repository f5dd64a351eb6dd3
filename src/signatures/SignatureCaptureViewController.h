#pragma once

#include "design/DSSheetController.h"
#include "platform/core/SerialQueue.h"
#include "signatures/SignatureCaptureResult.h"
#include "signatures/core/SavedSignature.h"
#include "signatures/core/SignatureImageProcessor.h"

#include <QImage>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QWidget;

namespace davu {

class DSButton;
class DSInputField;
class DSSegmentedView;
class DSSliderCell;
class DSToggleRow;
class SigCropView;
class SigDropBox;
class SigFontTile;
class SigInkRow;
class SigWidthRow;
class SignatureCanvasNSView;

// The modal sheet in which the user makes a signature: drawn on a pad, typed
// in a handwriting font, or imported from a picture, with the saved
// signatures above the tabs. It ends with a SignatureCaptureResult handed to
// onFinish; in library-only mode it only adds the signature to the library.
// Ink, pen weight, font, last tab and the save choice persist in the settings.
class SignatureCaptureViewController : public DSSheetController {
public:
    enum Tab { drawTab = 0, typeTab = 1, imageTab = 2 };

    explicit SignatureCaptureViewController(bool libraryOnly, QObject* parent = nullptr);
    ~SignatureCaptureViewController() override;

    std::function<void(const SignatureCaptureResult&)> onFinish;
    std::function<void()> onCancel;

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;
    void finish(int response) override;

    // Sheet state, for the tabs and their tests.
    bool libraryOnly() const { return m_libraryOnly; }
    const QString& inkHex() const { return m_inkHex; }
    int weightIndex() const { return m_weightIndex; }
    int tab() const { return m_tab; }
    const QString& fontId() const { return m_fontId; }
    const std::vector<SavedSignature>& savedItems() const { return m_savedItems; }
    QWidget* savedSection() const { return m_savedSection; }
    QWidget* savedRow() const { return m_savedRow; }
    DSSegmentedView* tabs() const { return m_tabs; }
    QWidget* drawPane() const { return m_drawPane; }
    QWidget* typePane() const { return m_typePane; }
    QWidget* imagePane() const { return m_imagePane; }
    DSToggleRow* saveToggle() const { return m_saveToggle; }
    DSButton* useButton() const { return m_useButton; }
    SignatureCanvasNSView* canvas() const { return m_canvas; }
    SigInkRow* drawInks() const { return m_drawInks; }
    SigInkRow* typeInks() const { return m_typeInks; }
    SigInkRow* imageInks() const { return m_imageInks; }
    SigWidthRow* widthRow() const { return m_widthRow; }
    DSButton* undoButton() const { return m_undoButton; }
    DSButton* redrawButton() const { return m_redrawButton; }
    DSInputField* nameField() const { return m_nameField; }
    const std::vector<SigFontTile*>& fontTiles() const { return m_fontTiles; }
    QWidget* emptyPane() const { return m_emptyPane; }
    QWidget* editPane() const { return m_editPane; }
    SigDropBox* dropBox() const { return m_dropBox; }
    SigCropView* cropView() const { return m_cropView; }
    DSToggleRow* removeToggle() const { return m_removeToggle; }
    DSSliderCell* strengthSlider() const { return m_strengthSlider; }
    QLabel* strengthValue() const { return m_strengthValue; }
    QWidget* strengthRow() const { return m_strengthRow; }
    DSSegmentedView* colorMode() const { return m_colorMode; }
    QWidget* errorRow() const { return m_errorRow; }
    QLabel* errorLabel() const { return m_errorLabel; }
    const QImage& source() const { return m_source; }
    const SignatureImageProcessor::Options& options() const { return m_options; }
    std::optional<SignatureImageProcessor::Issue> issue() const { return m_issue; }
    int generation() const { return m_generation; }
    bool hasPendingPreview() const { return m_pending.isActive(); }
    // Blocks until queued preview jobs have run (their results still arrive
    // through the event loop).
    void waitForPreviewJobs();

    // The sheet's operations.
    void selectTab(int index);
    void reloadSavedSignatures();
    void useSavedSignature(const SavedSignature& entry);
    void removeSavedSignature(const QUuid& id);
    void updateSaveToggle();
    bool canUse() const;
    void refreshUseButton();
    void commit();
    // Ctrl+1/2/3, Ctrl+Z and Ctrl+V; true when the key was consumed.
    bool handleShortcut(int key, Qt::KeyboardModifiers modifiers);

    // Draw and type tabs.
    void applyInk(const QString& hex, bool persist);
    void openCustomInk();
    void setWeight(int index);
    void selectFont(const QString& fontId);
    void refreshDrawButtons();
    void refreshFontTiles();
    QString trimmedName() const;

    // Image tab.
    bool pasteImage();
    void loadImageFile(const QString& path);
    void useDroppedImage(const QImage& image);
    void setSource(const QImage& image);
    void setCrop(const QRectF& crop);
    void rotateImage();
    void setRemoveBackground(bool on);
    void strengthChanged(double value);
    void setKeepColor(bool keep);
    void updateStrengthLabel();
    void updateImageIssue();
    void scheduleImageProcessing(double delaySeconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSavedSection(DSStackView* body);
    void buildDrawPane();
    void buildTypePane();
    void buildImagePane();
    void openImagePanel();
    void showTabPanes();
    void startPreviewJob();
    std::optional<SignatureCaptureResult> commitImage(bool save);
    void installKeyMonitor();
    void removeKeyMonitor();

    bool m_libraryOnly;
    QString m_inkHex;
    int m_weightIndex;
    int m_tab = 0;
    QString m_fontId;
    QWidget* m_savedSection = nullptr;
    QWidget* m_savedRow = nullptr;
    QScrollArea* m_savedScroll = nullptr;
    std::vector<SavedSignature> m_savedItems;
    DSSegmentedView* m_tabs = nullptr;
    QWidget* m_drawPane = nullptr;
    QWidget* m_typePane = nullptr;
    QWidget* m_imagePane = nullptr;
    DSToggleRow* m_saveToggle = nullptr;
    DSButton* m_useButton = nullptr;
    bool m_keyMonitor = false;
    bool m_ended = false;

    SignatureCanvasNSView* m_canvas = nullptr;
    SigInkRow* m_drawInks = nullptr;
    SigWidthRow* m_widthRow = nullptr;
    DSButton* m_undoButton = nullptr;
    DSButton* m_redrawButton = nullptr;
    DSInputField* m_nameField = nullptr;
    SigInkRow* m_typeInks = nullptr;
    std::vector<SigFontTile*> m_fontTiles;

    QWidget* m_emptyPane = nullptr;
    QWidget* m_editPane = nullptr;
    SigDropBox* m_dropBox = nullptr;
    SigCropView* m_cropView = nullptr;
    DSToggleRow* m_removeToggle = nullptr;
    DSSliderCell* m_strengthSlider = nullptr;
    QLabel* m_strengthValue = nullptr;
    QWidget* m_strengthRow = nullptr;
    DSSegmentedView* m_colorMode = nullptr;
    SigInkRow* m_imageInks = nullptr;
    QWidget* m_errorRow = nullptr;
    QLabel* m_errorLabel = nullptr;
    QImage m_source;
    SignatureImageProcessor::Options m_options;
    std::optional<SignatureImageProcessor::Issue> m_previewIssue;
    std::optional<SignatureImageProcessor::Issue> m_issue;
    int m_generation = 0;
    QTimer m_pending;
    std::unique_ptr<SerialQueue> m_queue;
};

} // namespace davu
