// The sheet's side of its three tab panes: building and wiring them, and the
// ink, pen weight and font choices they share.
#include "signatures/SignatureCaptureViewController.h"

#include "design/DSSheetController.h"
#include "platform/core/Settings.h"
#include "signatures/SigCustomInkPicker.h"
#include "signatures/SigCustomInkSwatch.h"
#include "signatures/SigInkRow.h"
#include "signatures/SigToastView.h"
#include "signatures/SignatureCanvasNSView.h"
#include "signatures/SignatureDrawPane.h"
#include "signatures/SignatureImagePane.h"
#include "signatures/SignatureInkPalette.h"
#include "signatures/SignatureSheetKeys.h"
#include "signatures/SignatureTypePane.h"
#include "strings/Strings.h"

#include <QPointer>

namespace davu {
namespace keys = SignatureSheetKeys;

void SignatureCaptureViewController::buildDrawPane()
{
    m_drawPane = new SignatureDrawPane();
    // With this as the context object, Qt drops the connection when the controller is destroyed,
    // so the lambda can capture it directly. The plain callbacks in connectInkRows have no such
    // tie and use a QPointer.
    QObject::connect(m_drawPane, &SignatureDrawPane::strokesChanged, this, [this] { refreshUseButton(); });
    QObject::connect(m_drawPane, &SignatureDrawPane::weightPicked, this, [this](int index) { setWeight(index); });
}

void SignatureCaptureViewController::buildTypePane()
{
    m_typePane = new SignatureTypePane();
    QObject::connect(m_typePane, &SignatureTypePane::nameChanged, this, [this] {
        refreshFontTiles();
        refreshUseButton();
    });
    QObject::connect(m_typePane, &SignatureTypePane::nameSubmitted, this, [this] {
        // Submitting a blank name leaves the sheet open.
        if (canUse())
            commit();
    });
    QObject::connect(m_typePane, &SignatureTypePane::fontPicked, this,
                     [this](const QString& fontId) { selectFont(fontId); });
    // Gives the tiles their first preview and selection without waiting for an edit.
    refreshFontTiles();
}

void SignatureCaptureViewController::buildImagePane()
{
    m_imagePane = new SignatureImagePane(m_inkHex);
    QObject::connect(m_imagePane, &SignatureImagePane::sourceTaken, this, [this] {
        // A picture taken while another tab shows brings the image tab up.
        if (m_tab == imageTab)
            return;
        // Does selectTab's work by hand, without its clamping or its focus step, which concern the
        // other tabs.
        m_tab = imageTab;
        showTabPanes();
        Settings::shared().setInteger(keys::lastTab, imageTab);
        refreshUseButton();
    });
    QObject::connect(m_imagePane, &SignatureImagePane::issueChanged, this, [this] { refreshUseButton(); });
    QObject::connect(m_imagePane, &SignatureImagePane::imageUnreadable, this, [this] {
        // A toast needs a parent view, so before the view is loaded the failure is not shown.
        if (isViewLoaded())
            SigToastView::show(view(), Strings::signatureImageLoadFailed(), std::nullopt, nullptr, nullptr, 76, 2.5);
    });
}

void SignatureCaptureViewController::connectInkRows()
{
    QPointer<SignatureCaptureViewController> weak(this);
    // The custom ink, if any, in every ink row whose custom swatch is not selected.
    const std::optional<QString> custom = Settings::shared().string(keys::customInk);
    for (SigInkRow* row : inkRows()) {
        if (!row->customSwatch()->isSelected())
            row->customSwatch()->setHex(custom);
        // Selected before the sheet's onChange is attached, so this first selection cannot come
        // back through it as a choice to persist.
        row->select(m_inkHex);
        row->onChange = [weak](const QString& hex) {
            if (weak)
                weak->applyInk(hex, true);
        };
        row->onCustomTap = [weak] {
            if (weak)
                weak->openCustomInk();
        };
    }
}

// Collects the rows afresh on each call, so callers get no null rows and need not know which panes
// exist.
std::vector<SigInkRow*> SignatureCaptureViewController::inkRows() const
{
    std::vector<SigInkRow*> rows;
    if (m_drawPane)
        rows.push_back(m_drawPane->inks());
    if (m_typePane)
        rows.push_back(m_typePane->inks());
    if (m_imagePane)
        rows.push_back(m_imagePane->inks());
    return rows;
}

// Passes the ink and font on each time, because the sheet owns both choices and the pane draws
// them.
void SignatureCaptureViewController::refreshFontTiles()
{
    if (m_typePane)
        m_typePane->refreshFontTiles(m_inkHex, m_fontId);
}

// Sends one ink to every built pane and its row. The persist flag separates a user's pick from the
// restored ink that buildBody applies.
void SignatureCaptureViewController::applyInk(const QString& hex, bool persist)
{
    m_inkHex = hex;
    for (SigInkRow* row : inkRows())
        row->select(hex);
    if (m_drawPane)
        m_drawPane->canvas()->setStrokeColor(inkColorOrBlack(hex));
    refreshFontTiles();
    // The image pane is told of every ink change and decides itself what to do with it.
    if (m_imagePane)
        m_imagePane->followInk(hex);
    if (persist) {
        Settings::shared().setString(keys::inkHex, hex);
        // Kept under its own key so that a later palette choice overwrites the current ink but not
        // the custom one, which connectInkRows offers again next time.
        if (!isPaletteInk(hex))
            Settings::shared().setString(keys::customInk, hex);
    }
}

void SignatureCaptureViewController::openCustomInk()
{
    // The picker can outlast the controller, so a late pick is dropped instead of reaching a dead
    // sheet.
    QPointer<SignatureCaptureViewController> weak(this);
    SigCustomInkPicker::open(m_inkHex, [weak](const QString& hex) {
        if (weak)
            weak->applyInk(hex, true);
    });
}

void SignatureCaptureViewController::setWeight(int index)
{
    // The clamped value is both shown and stored, so an index of 3 is saved as 2.
    m_weightIndex = std::clamp(index, 0, 2);
    if (m_drawPane)
        m_drawPane->showWeight(m_weightIndex);
    Settings::shared().setInteger(keys::weightIndex, m_weightIndex);
}

// Stored at once rather than on commit, so the choice is kept even if the sheet is cancelled.
void SignatureCaptureViewController::selectFont(const QString& fontId)
{
    m_fontId = fontId;
    Settings::shared().setString(keys::fontId, fontId);
    refreshFontTiles();
}

} // namespace davu
