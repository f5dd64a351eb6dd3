/*
 * Builds a toolbar above a white pad and links both to one canvas through callbacks. Undo and
 * redraw act on the canvas, which reports back through onChange; refreshDrawButtons then sets the
 * buttons and emits strokesChanged. A picked pen weight only goes out as weightPicked, and the
 * canvas width changes when showWeight is called. The canvas must exist before the two build
 * methods run, since one lays it out and the other's buttons use it.
 */
#include "signatures/SignatureDrawPane.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "design/Theme.h"
#include "signatures/SigInkRow.h"
#include "signatures/SigWidthRow.h"
#include "signatures/SignatureCanvasNSView.h"
#include "signatures/SignatureInkPalette.h"
#include "strings/Strings.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace davu {

SignatureDrawPane::SignatureDrawPane(QWidget* parent) : DSStackView(Orientation::vertical, parent)
{
    m_canvas = new SignatureCanvasNSView();
    m_canvas->setAccessibleName(Strings::signaturePadLabel());
    // The callbacks live in child widgets, so they hold a guarded pointer and do nothing once the
    // pane is gone.
    QPointer<SignatureDrawPane> weak(this);
    m_canvas->onChange = [weak] {
        if (weak)
            weak->refreshDrawButtons();
    };
    setSpacing(10);
    setAlignment(Alignment::leading);
    addFullWidthArrangedSubview(buildToolbar(), this);
    addFullWidthArrangedSubview(buildPadFrame(), this);
    // The first call gives both buttons the state that fits the new canvas.
    refreshDrawButtons();
}

QWidget* SignatureDrawPane::buildToolbar()
{
    QPointer<SignatureDrawPane> weak(this);
    m_inks = new SigInkRow(true);
    m_widthRow = new SigWidthRow();
    m_widthRow->onChange = [weak](int index) {
        if (weak)
            emit weak->weightPicked(index);
    };
    // Neither button changes its own enabled state; that follows when the canvas calls onChange.
    m_undoButton = new DSButton(QString(), QStringLiteral("sig-undo"), DSButton::Style::ghost, false,
                                [weak] {
                                    if (weak)
                                        weak->m_canvas->undoLastStroke();
                                },
                                28);
    m_undoButton->setToolTip(Strings::signatureUndoStroke() + QStringLiteral(" (Ctrl+Z)"));
    m_undoButton->setAccessibleName(Strings::signatureUndoStroke());
    m_redrawButton = new DSButton(Strings::signatureRedraw(), std::nullopt, DSButton::Style::ghost, false,
                                  [weak] {
                                      if (weak)
                                          weak->m_canvas->clear();
                                  },
                                  28);

    auto* divider = new DSLayerView();
    divider->setFixedSize(1, 22);
    // The cast relies on the registered widget being the DSLayerView passed here.
    ThemeCenter::shared().registerView(divider, QStringLiteral("border"), [](QWidget* v) {
        static_cast<DSLayerView*>(v)->layer().setBackgroundColor(resolvedCGColor(v, DSPalette::border()));
    });

    auto* toolbar = new DSStackView(Orientation::horizontal);
    toolbar->setSpacing(14);
    toolbar->setAlignment(Alignment::center);
    toolbar->addArrangedSubview(m_inks);
    toolbar->addArrangedSubview(divider);
    toolbar->addArrangedSubview(m_widthRow);
    toolbar->addArrangedSubview(makeSpacer());
    toolbar->addArrangedSubview(m_undoButton);
    toolbar->addArrangedSubview(m_redrawButton);
    return toolbar;
}

QWidget* SignatureDrawPane::buildPadFrame()
{
    // White paper in both appearances.
    auto* frame = new DSLayerView();
    frame->setMinimumHeight(200);
    frame->layer().setCornerRadius(12);
    frame->layer().setBorderWidth(1);
    frame->layer().setBackgroundColor(Qt::white);
    ThemeCenter::shared().registerView(frame, QStringLiteral("border"), [](QWidget* v) {
        static_cast<DSLayerView*>(v)->layer().setBorderColor(resolvedCGColor(v, DSPalette::border()));
    });
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_canvas);
    // The hint is a child of the frame but not in its layout, so it needs a size and position by
    // hand. Being created after the canvas joined the frame, it is stacked above it.
    auto* hint = new QLabel(Strings::signatureHint(), frame);
    hint->setFont(DSFont::system(12));
    QPalette palette = hint->palette();
    palette.setColor(QPalette::WindowText, signatureSampleGrey());
    hint->setPalette(palette);
    // Without this, a stroke begun on the hint's text would not reach the canvas.
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint->adjustSize();
    // Centred, 20 points above the frame's bottom; kept there on resize.
    frame->installEventFilter(this);
    hint->setObjectName(QStringLiteral("signatureHint"));
    // Until this is set, eventFilter matches no widget and so does not touch m_hint.
    m_padFrame = frame;
    m_hint = hint;
    return frame;
}

bool SignatureDrawPane::eventFilter(QObject* watched, QEvent* event)
{
    // In a 600 by 200 frame, a hint of 100 by 16 goes to x = 250 and y = 164.
    if (watched == m_padFrame && event->type() == QEvent::Resize)
        m_hint->move((m_padFrame->width() - m_hint->width()) / 2, m_padFrame->height() - 20 - m_hint->height());
    return DSStackView::eventFilter(watched, event);
}

bool SignatureDrawPane::hasStrokes() const
{
    return m_canvas->hasStrokes();
}

void SignatureDrawPane::showWeight(int index)
{
    // The index must be a valid position in signaturePenWidths, as it is used directly as a
    // subscript.
    m_widthRow->mark(index);
    m_canvas->setLineWidth(signaturePenWidths[size_t(index)]);
}

void SignatureDrawPane::refreshDrawButtons()
{
    const bool any = m_canvas->hasStrokes();
    // The buttons are null until buildToolbar has run, while onChange is set before that.
    if (m_undoButton)
        m_undoButton->setEnabled(any);
    if (m_redrawButton)
        m_redrawButton->setEnabled(any);
    // Sent on each call, even if the buttons keep their state, so a second stroke is reported too.
    emit strokesChanged();
}

} // namespace davu
