#pragma once

#include "design/DSSheetController.h"
#include "signatures/SignatureCaptureResult.h"
#include "signatures/core/SavedSignature.h"

#include <functional>
#include <vector>

class QScrollArea;
class QWidget;

namespace davu {

class DSButton;
class DSSegmentedView;
class DSToggleRow;
class SigInkRow;
class SignatureDrawPane;
class SignatureImagePane;
class SignatureTypePane;

// The modal sheet in which the user makes a signature: drawn on a pad, typed
// in a handwriting font, or imported from a picture, with the saved
// signatures above the tabs. It ends with a SignatureCaptureResult handed to
// onFinish; in library-only mode it only adds the signature to the library.
// Ink, pen weight, font, last tab and the save choice persist in the settings.
// Each tab is a pane widget of its own; the sheet owns the choices the tabs
// share, the saved row, the footer, the commit and the keys.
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

    // Sheet state.
    bool libraryOnly() const { return m_libraryOnly; }
    const QString& inkHex() const { return m_inkHex; }
    int weightIndex() const { return m_weightIndex; }
    int tab() const { return m_tab; }
    const QString& fontId() const { return m_fontId; }
    const std::vector<SavedSignature>& savedItems() const { return m_savedItems; }
    QWidget* savedSection() const { return m_savedSection; }
    QWidget* savedRow() const { return m_savedRow; }
    DSSegmentedView* tabs() const { return m_tabs; }
    // The three tabs' panes, built with the body.
    SignatureDrawPane* drawPane() const { return m_drawPane; }
    SignatureTypePane* typePane() const { return m_typePane; }
    SignatureImagePane* imagePane() const { return m_imagePane; }
    DSToggleRow* saveToggle() const { return m_saveToggle; }
    DSButton* useButton() const { return m_useButton; }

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

    // The choices the tabs share: ink, pen weight and font.
    void applyInk(const QString& hex, bool persist);
    void openCustomInk();
    void setWeight(int index);
    void selectFont(const QString& fontId);
    void refreshFontTiles();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSavedSection(DSStackView* body);
    void buildDrawPane();
    void buildTypePane();
    void buildImagePane();
    // The ink rows of the panes built so far.
    std::vector<SigInkRow*> inkRows() const;
    void connectInkRows();
    void showTabPanes();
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
    SignatureDrawPane* m_drawPane = nullptr;
    SignatureTypePane* m_typePane = nullptr;
    SignatureImagePane* m_imagePane = nullptr;
    DSToggleRow* m_saveToggle = nullptr;
    DSButton* m_useButton = nullptr;
    bool m_keyMonitor = false;
    bool m_ended = false;
};

} // namespace davu
