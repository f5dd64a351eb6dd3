/*
 * Builds the name row and the font grid once, in the constructor, and turns the callbacks of their
 * widgets into the pane's signals. The pane does not redraw its tiles when the name changes: the
 * owner hears a signal, settles the ink and font, and calls refreshFontTiles, which reads the name
 * back from the field.
 */
#include "signatures/SignatureTypePane.h"

#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSSectionCard.h"
#include "signatures/SigFontTile.h"
#include "signatures/SigInkRow.h"
#include "signatures/SignatureInkPalette.h"
#include "signatures/core/SignatureFonts.h"
#include "strings/Strings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>

namespace davu {

SignatureTypePane::SignatureTypePane(QWidget* parent) : DSStackView(Orientation::vertical, parent)
{
    setSpacing(8);
    setAlignment(Alignment::leading);
    addFullWidthArrangedSubview(buildNameRow(), this);
    addArrangedSubview(makeCaptionLabel(Strings::signatureFontStyle()));
    addFullWidthArrangedSubview(buildFontGrid(), this);
}

QWidget* SignatureTypePane::buildNameRow()
{
    // The callbacks live in child widgets; this guarded pointer turns null once the pane is
    // destroyed, so a late call emits nothing.
    QPointer<SignatureTypePane> weak(this);
    DSInputField::Options field;
    field.placeholder = Strings::signatureNamePlaceholder();
    field.font = DSFont::system(13);
    field.height = 32;
    m_nameField = new DSInputField(field);
    m_nameField->setAccessibleName(Strings::signatureNameLabel());
    m_nameField->editor()->setAccessibleName(Strings::signatureNameLabel());
    m_nameField->onChange = [weak](const QString&) {
        if (weak)
            emit weak->nameChanged();
    };
    m_nameField->onSubmit = [weak] {
        if (weak)
            emit weak->nameSubmitted();
    };

    auto* column = new DSStackView(Orientation::vertical);
    column->setSpacing(6);
    column->setAlignment(Alignment::leading);
    column->addArrangedSubview(makeCaptionLabel(Strings::signatureNameLabel()));
    addFullWidthArrangedSubview(m_nameField, column);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_inks = new SigInkRow(true);
    m_inks->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* top = new QWidget();
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(18);
    // The column takes all spare width and the ink row keeps its own; bottom alignment puts the
    // inks level with the field rather than with the caption above it.
    topRow->addWidget(column, 1, Qt::AlignBottom);
    topRow->addWidget(m_inks, 0, Qt::AlignBottom);
    return top;
}

QWidget* SignatureTypePane::buildFontGrid()
{
    QPointer<SignatureTypePane> weak(this);
    auto* grid = new QWidget();
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(10);
    gridLayout->setVerticalSpacing(10);
    int i = 0;
    for (const SignatureFonts::Font& font : SignatureFonts::all()) {
        auto* tile = new SigFontTile(font);
        const QString id = font.id;
        tile->onClick = [weak, id] {
            if (weak)
                emit weak->fontPicked(id);
        };
        // Tiles fill rows of three in catalogue order: the fifth font, i = 4, lands in row 1,
        // column 1. The stretch loop below must cover the same number of columns.
        gridLayout->addWidget(tile, i / 3, i % 3);
        m_fontTiles.push_back(tile);
        ++i;
    }
    for (int c = 0; c < 3; ++c)
        gridLayout->setColumnStretch(c, 1);
    return grid;
}

QString SignatureTypePane::trimmedName() const
{
    return m_nameField->text().trimmed();
}

void SignatureTypePane::refreshFontTiles(const QString& inkHex, const QString& fontId)
{
    // Emptiness is judged after trimming, so a name of spaces alone still shows the grey sample.
    const QString name = trimmedName();
    const QString text = name.isEmpty() ? Strings::signatureNameSample() : name;
    const QColor colour = name.isEmpty() ? signatureSampleGrey() : inkColorOrBlack(inkHex);
    for (SigFontTile* tile : m_fontTiles) {
        tile->setPreview(text, colour);
        // An id that matches no tile leaves every tile unmarked.
        tile->setSelected(tile->font().id == fontId);
    }
}

} // namespace davu
