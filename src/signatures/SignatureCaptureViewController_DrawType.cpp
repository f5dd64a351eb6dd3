/*
 * Builds the draw and type panes from individual widgets and applies the ink, weight and font
 * choices to them. Canvas changes go through refreshDrawButtons and name edits through
 * refreshFontTiles, and both routes also refresh the main button. applyInk, setWeight and
 * selectFont share one pattern: update the member, push it to the widgets, then store it, with
 * applyInk storing only on request. These methods check for missing widgets, so they can run
 * before a pane is built.
 */
#include "signatures/SignatureCaptureViewController.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "design/DSSegmentedView.h"
#include "design/Theme.h"
#include "platform/core/Settings.h"
#include "signatures/SigCustomInkPicker.h"
#include "signatures/SigFontTile.h"
#include "signatures/SigInkRow.h"
#include "signatures/SigWidthRow.h"
#include "signatures/SignatureCanvasNSView.h"
#include "signatures/SignatureInkPalette.h"
#include "signatures/SignatureSheetKeys.h"
#include "strings/Strings.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace davu {
namespace keys = SignatureSheetKeys;

namespace {

// A fixed colour, about 154, 161, 172 in 8-bit terms, the same in light and dark appearance. It
// marks text that is not the user's own: the pad's hint and the sample name.
QColor sampleGrey()
{
    return QColor::fromRgbF(0.604f, 0.631f, 0.675f);
}

} // namespace

void SignatureCaptureViewController::buildDrawPane()
{
    QPointer<SignatureCaptureViewController> weak(this);
    m_canvas = new SignatureCanvasNSView();
    m_canvas->setAccessibleName(Strings::signaturePadLabel());
    // The canvas reports its changes here, so the undo, redraw and main buttons follow the strokes
    // without polling.
    m_canvas->onChange = [weak] {
        if (weak)
            weak->refreshDrawButtons();
    };
    m_drawInks = new SigInkRow(true);
    m_widthRow = new SigWidthRow();
    m_widthRow->onChange = [weak](int index) {
        if (weak)
            weak->setWeight(index);
    };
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
    // The colour is resolved inside the callback, against the view itself, so the theme centre can
    // apply it again instead of the divider keeping one fixed value.
    ThemeCenter::shared().registerView(divider, QStringLiteral("border"), [](QWidget* v) {
        static_cast<DSLayerView*>(v)->layer().setBackgroundColor(resolvedCGColor(v, DSPalette::border()));
    });

    auto* toolbar = new DSStackView(DSStackView::Orientation::horizontal);
    toolbar->setSpacing(14);
    toolbar->setAlignment(DSStackView::Alignment::center);
    toolbar->addArrangedSubview(m_drawInks);
    toolbar->addArrangedSubview(divider);
    toolbar->addArrangedSubview(m_widthRow);
    toolbar->addArrangedSubview(makeSpacer());
    toolbar->addArrangedSubview(m_undoButton);
    toolbar->addArrangedSubview(m_redrawButton);

    // White paper in both appearances.
    auto* frame = new DSLayerView();
    frame->setMinimumHeight(200);
    frame->layer().setCornerRadius(12);
    frame->layer().setBorderWidth(1);
    frame->layer().setBackgroundColor(Qt::white);
    // Only the border follows the theme; the background set above stays white.
    ThemeCenter::shared().registerView(frame, QStringLiteral("border"), [](QWidget* v) {
        static_cast<DSLayerView*>(v)->layer().setBorderColor(resolvedCGColor(v, DSPalette::border()));
    });
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_canvas);
    // A child of the frame but not in its layout, so it floats over the canvas instead of taking
    // space from it. Being created after the canvas was added, it stacks on top.
    auto* hint = new QLabel(Strings::signatureHint(), frame);
    hint->setFont(DSFont::system(12));
    QPalette palette = hint->palette();
    palette.setColor(QPalette::WindowText, sampleGrey());
    hint->setPalette(palette);
    // The label lies above the canvas, so without this a stroke started on the hint text would not
    // reach the pad.
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // No layout sizes this label, so it has to take the size of its text itself.
    hint->adjustSize();
    // Centred, 20 points above the frame's bottom; kept there on resize.
    frame->installEventFilter(this);
    hint->setObjectName(QStringLiteral("signatureHint"));

    auto* pane = new DSStackView(DSStackView::Orientation::vertical);
    pane->setSpacing(10);
    pane->setAlignment(DSStackView::Alignment::leading);
    addFullWidthArrangedSubview(toolbar, pane);
    addFullWidthArrangedSubview(frame, pane);
    m_drawPane = pane;
    // Sets the starting state: with no strokes yet, undo and redraw are disabled.
    refreshDrawButtons();
}

// Undo and redraw depend on strokes alone, while the main button also depends on the current tab,
// so that decision is left to refreshUseButton.
void SignatureCaptureViewController::refreshDrawButtons()
{
    const bool any = m_canvas && m_canvas->hasStrokes();
    if (m_undoButton)
        m_undoButton->setEnabled(any);
    if (m_redrawButton)
        m_redrawButton->setEnabled(any);
    refreshUseButton();
}

// Lays out the name field and inks in one row with the font tiles in a grid below. The tiles are
// filled at the end by refreshFontTiles, which needs both the field and the tiles to exist.
void SignatureCaptureViewController::buildTypePane()
{
    QPointer<SignatureCaptureViewController> weak(this);
    DSInputField::Options field;
    field.placeholder = Strings::signatureNamePlaceholder();
    field.font = DSFont::system(13);
    field.height = 32;
    m_nameField = new DSInputField(field);
    m_nameField->setAccessibleName(Strings::signatureNameLabel());
    m_nameField->editor()->setAccessibleName(Strings::signatureNameLabel());
    // Each edit changes the previews and may also change whether the name is usable, as when the
    // last visible character is deleted.
    m_nameField->onChange = [weak](const QString&) {
        if (!weak)
            return;
        weak->refreshFontTiles();
        weak->refreshUseButton();
    };
    m_nameField->onSubmit = [weak] {
        // Submitting a blank name does nothing, the same rule the main button follows.
        if (weak && weak->canUse())
            weak->commit();
    };

    auto* column = new DSStackView(DSStackView::Orientation::vertical);
    column->setSpacing(6);
    column->setAlignment(DSStackView::Alignment::leading);
    column->addArrangedSubview(makeCaptionLabel(Strings::signatureNameLabel()));
    addFullWidthArrangedSubview(m_nameField, column);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_typeInks = new SigInkRow(true);
    m_typeInks->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* top = new QWidget();
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(18);
    // The column takes the spare width and the inks keep theirs. Bottom alignment lines the inks
    // up with the field rather than with the caption above it.
    topRow->addWidget(column, 1, Qt::AlignBottom);
    topRow->addWidget(m_typeInks, 0, Qt::AlignBottom);

    auto* grid = new QWidget();
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(10);
    gridLayout->setVerticalSpacing(10);
    int i = 0;
    for (const SignatureFonts::Font& font : SignatureFonts::all()) {
        auto* tile = new SigFontTile(font);
        // Copied so that the click callback does not depend on the loop's reference.
        const QString id = font.id;
        tile->onClick = [weak, id] {
            if (weak)
                weak->selectFont(id);
        };
        // Fills row by row, three to a row: the fifth font has i = 4 and lands in row 1, column 1.
        gridLayout->addWidget(tile, i / 3, i % 3);
        m_fontTiles.push_back(tile);
        ++i;
    }
    // Equal stretch shares spare width evenly between the three columns.
    for (int c = 0; c < 3; ++c)
        gridLayout->setColumnStretch(c, 1);

    auto* pane = new DSStackView(DSStackView::Orientation::vertical);
    pane->setSpacing(8);
    pane->setAlignment(DSStackView::Alignment::leading);
    addFullWidthArrangedSubview(top, pane);
    pane->addArrangedSubview(makeCaptionLabel(Strings::signatureFontStyle()));
    addFullWidthArrangedSubview(grid, pane);
    m_typePane = pane;
    refreshFontTiles();
}

// A missing field reads as an empty name, so callers need no check of their own.
QString SignatureCaptureViewController::trimmedName() const
{
    return m_nameField ? m_nameField->text().trimmed() : QString();
}

void SignatureCaptureViewController::refreshFontTiles()
{
    if (!m_nameField)
        return;
    const QString name = trimmedName();
    // A blank name previews the sample text in grey; a real name appears in the chosen ink. For a
    // name typed as two spaces the tiles still show the sample.
    const QString text = name.isEmpty() ? Strings::signatureNameSample() : name;
    const QColor colour = name.isEmpty() ? sampleGrey() : inkColorOrBlack(m_inkHex);
    for (SigFontTile* tile : m_fontTiles) {
        tile->setPreview(text, colour);
        // Selection is worked out again for each tile from the id, so picking a new font also
        // clears the old mark.
        tile->setSelected(tile->font().id == m_fontId);
    }
}

// The single place where an ink change reaches the ink rows, canvas, previews and image options.
// Rows that are not built yet are null and skipped.
void SignatureCaptureViewController::applyInk(const QString& hex, bool persist)
{
    m_inkHex = hex;
    for (SigInkRow* row : {m_drawInks, m_typeInks, m_imageInks}) {
        if (row)
            row->select(hex);
    }
    if (m_canvas)
        m_canvas->setStrokeColor(inkColorOrBlack(hex));
    refreshFontTiles();
    if (m_colorMode) {
        // A set ink in the image options means conversion is on. The picture then takes the new
        // ink and is processed again; otherwise its options stay as they are.
        const bool converts = m_options.inkHex.has_value();
        m_colorMode->setSelectedIndex(converts ? 1 : 0);
        if (converts) {
            m_options.inkHex = hex;
            scheduleImageProcessing(0);
        }
    }
    if (persist) {
        Settings::shared().setString(keys::inkHex, hex);
        // A custom ink is stored twice so it outlives a return to the palette: after custom A and
        // then palette B, inkHex holds B while customInk still holds A.
        if (!isPaletteInk(hex))
            Settings::shared().setString(keys::customInk, hex);
    }
}

void SignatureCaptureViewController::openCustomInk()
{
    QPointer<SignatureCaptureViewController> weak(this);
    // The picker starts from the current ink and may report after the sheet is gone, hence the
    // weak pointer. A picked colour is persisted like any other choice.
    SigCustomInkPicker::open(m_inkHex, [weak](const QString& hex) {
        if (weak)
            weak->applyInk(hex, true);
    });
}

void SignatureCaptureViewController::setWeight(int index)
{
    // Clamped first because the value indexes the pen width table below: 5 becomes 2 and -1
    // becomes 0.
    m_weightIndex = std::clamp(index, 0, 2);
    if (m_widthRow)
        m_widthRow->mark(m_weightIndex);
    if (m_canvas)
        m_canvas->setLineWidth(signaturePenWidths[size_t(m_weightIndex)]);
    Settings::shared().setInteger(keys::weightIndex, m_weightIndex);
}

// Stores the id as given and redraws the tiles, which moves the selection mark.
void SignatureCaptureViewController::selectFont(const QString& fontId)
{
    m_fontId = fontId;
    Settings::shared().setString(keys::fontId, fontId);
    refreshFontTiles();
}

} // namespace davu
