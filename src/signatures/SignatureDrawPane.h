#pragma once
// The signature sheet's draw tab: the pad in its white frame with the hint
// under the signing line, and above it the ink row, the pen weights and the
// undo and redraw buttons. The pane shows the sheet's ink and weight; the
// sheet decides them and hears of the user's picks through the signals.
#include "design/DSStackView.h"

#include <QObject>

namespace davu {

class DSButton;
class SigInkRow;
class SigWidthRow;
class SignatureCanvasNSView;

class SignatureDrawPane : public DSStackView {
    Q_OBJECT
public:
    explicit SignatureDrawPane(QWidget* parent = nullptr);

    SignatureCanvasNSView* canvas() const { return m_canvas; }
    SigInkRow* inks() const { return m_inks; }
    SigWidthRow* widthRow() const { return m_widthRow; }
    DSButton* undoButton() const { return m_undoButton; }
    DSButton* redrawButton() const { return m_redrawButton; }

    bool hasStrokes() const;
    // Marks the weight tile and makes it the pad's base width.
    void showWeight(int index);
    // Undo and redraw are enabled exactly while the pad holds a finished stroke.
    void refreshDrawButtons();

signals:
    // A stroke ended, was undone or the pad was cleared.
    void strokesChanged();
    void weightPicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildToolbar();
    QWidget* buildPadFrame();

    SignatureCanvasNSView* m_canvas = nullptr;
    SigInkRow* m_inks = nullptr;
    SigWidthRow* m_widthRow = nullptr;
    DSButton* m_undoButton = nullptr;
    DSButton* m_redrawButton = nullptr;
    QWidget* m_padFrame = nullptr;
    QWidget* m_hint = nullptr;
};

} // namespace davu
