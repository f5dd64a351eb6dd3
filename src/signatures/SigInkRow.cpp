/*
 * Builds a row of palette dots followed by a custom-colour swatch and keeps their marks in step
 * with one hex text. A dot click goes through select and then onChange, whereas a swatch tap only
 * raises onCustomTap and marks nothing. Calling select directly is silent, so an owner can set the
 * ink without getting its own change back.
 */
#include "signatures/SigInkRow.h"

#include "design/DSSectionCard.h"
#include "model/ModelHelpers.h"
#include "signatures/SigCustomInkSwatch.h"
#include "signatures/SigInkDot.h"
#include "signatures/SignatureInkPalette.h"
#include "strings/Strings.h"

#include <QPointer>

namespace davu {

SigInkRow::SigInkRow(bool showsCaption, QWidget* parent) : DSStackView(Orientation::horizontal, parent)
{
    setSpacing(6);
    setAlignment(Alignment::center);
    if (showsCaption) {
        DSLabel* caption = makeCaptionLabel(Strings::signatureInk());
        caption->setCompressible(false);
        addArrangedSubview(caption);
        auto* gap = new QWidget(); // 8 after the caption
        gap->setFixedSize(2, 1);
        addArrangedSubview(gap);
    }
    // The closures read onChange and onCustomTap at click time, so both may be assigned after
    // construction. The weak pointer covers a row that is already gone.
    QPointer<SigInkRow> weak(this);
    for (const auto& ink : signatureInkPalette()) {
        auto* dot = new SigInkDot(QString::fromLatin1(ink.hex), ink.name(), [weak](const QString& hex) {
            if (!weak)
                return;
            weak->select(hex);
            if (weak->onChange)
                weak->onChange(hex);
        });
        m_swatches.push_back(dot);
        addArrangedSubview(dot);
    }
    m_custom = new SigCustomInkSwatch();
    m_custom->onClick = [weak] {
        if (weak && weak->onCustomTap)
            weak->onCustomTap();
    };
    addArrangedSubview(m_custom);
}

void SigInkRow::select(const QString& hex)
{
    const bool palette = isPaletteInk(hex);
    for (SigInkDot* dot : m_swatches)
        dot->setSelected(dot->hex().compare(hex, Qt::CaseInsensitive) == 0);
    if (!palette && colorFromHex(hex)) {
        m_custom->setHex(hex.toUpper());
        m_custom->setSelected(true);
    } else {
        // Only the mark is cleared; no new colour is given to the swatch.
        m_custom->setSelected(false);
    }
}

} // namespace davu
