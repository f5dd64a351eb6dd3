/*
 * Builds the card for the selected annotation and keeps its widgets in step with the store. The
 * constructor makes the fields and the switch, then build() puts them into rows and wires their
 * callbacks to commit(), rotateQuarter() and setLocked(). reload() is the way back: it looks the
 * selection up afresh, shows the rows that apply to it and writes the values through showText().
 * m_shown keeps the text last written to a field, and showText() and commit() both decide by it.
 */
#include "inspector/SelectionLayoutCard.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSSectionCard.h"
#include "design/DSStackView.h"
#include "design/DSToggle.h"
#include "design/DesignIcons.h"
#include "design/ViewLayer.h"
#include "strings/Strings.h"
#include "tools/geometry/FrameGeometry.h"
#include "tools/geometry/SelectionPolicy.h"

#include <QPointer>
#include <QVBoxLayout>

namespace davu {

namespace {

DSStackView* hStack(int spacing)
{
    auto* s = new DSStackView(DSStackView::Orientation::horizontal);
    s->setSpacing(spacing);
    s->setAlignment(DSStackView::Alignment::center);
    return s;
}

// Monospaced digits keep a number from shifting sideways as its digits change.
DSInputField* makeField()
{
    DSInputField::Options o;
    o.alignment = Qt::AlignCenter;
    o.font = DSFont::monospacedDigit(12, QFont::Medium);
    o.height = 26;
    return new DSInputField(o);
}

} // namespace

SelectionLayoutCard::SelectionLayoutCard(QWidget* parent) : QWidget(parent)
{
    DSSectionCard::Options o;
    o.title = Strings::selectionLayout();
    o.bordered = true;
    o.inset = 12;
    o.spacing = 8;
    m_card = new DSSectionCard(o);
    m_rotationField = makeField();
    m_xField = makeField();
    m_yField = makeField();
    m_wField = makeField();
    m_hField = makeField();
    // The switch starts off whatever the selection is; reload() brings it to the stored lock
    // state.
    m_lockToggle = new DSToggle(false, Strings::selectionLock());
    // Must come last: build() uses the card, the fields and the switch made above.
    build();
}

// The switch covers all five enumerators, so nullptr is returned only for a value outside the
// enum.
DSInputField* SelectionLayoutCard::field(Field f) const
{
    switch (f) {
    case Field::rotation: return m_rotationField;
    case Field::x: return m_xField;
    case Field::y: return m_yField;
    case Field::width: return m_wField;
    case Field::height: return m_hField;
    }
    return nullptr;
}

// Creates every row once, from top to bottom: rotation, quarter turns, position, size, lock, hint.
// Later changes of selection only show or hide them in reload(), so the fields and their handlers
// stay the same objects for the card's whole life.
void SelectionLayoutCard::build()
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_card);
    DSStackView* stack = m_card->stack();
    // The callbacks hold a QPointer, which turns null when the card is destroyed, so a late call
    // does nothing instead of touching a dead object.
    QPointer<SelectionLayoutCard> self(this);

    m_rotationRow = makeFieldRow(Strings::selectionRotation(),
                                 {m_rotationField, makeTextLabel(QStringLiteral("°"), 12.5, QFont::Medium,
                                                            DSPalette::textSecondary())},
                                 64);
    m_rotationField->setToolTip(Strings::selectionRotation());
    addFullWidthArrangedSubview(m_rotationRow, stack);

    // Stands in for the rotation field when an annotation turns by its vertices; reload() never
    // shows both rows.
    auto* quarter = new DSStackView(DSStackView::Orientation::vertical);
    quarter->setSpacing(6);
    quarter->setAlignment(DSStackView::Alignment::leading);
    quarter->addArrangedSubview(
        makeTextLabel(Strings::selectionRotation(), 12.5, QFont::Medium, DSPalette::textPrimary()));
    auto* buttons = hStack(6);
    // The argument of rotateQuarter() means clockwise, hence false for left and true for right.
    m_leftButton = new DSButton(Strings::selectionRotateLeft(), std::nullopt, DSButton::Style::outline, false,
                                [self] { if (self) self->rotateQuarter(false); }, 26);
    m_rightButton = new DSButton(Strings::selectionRotateRight(), std::nullopt, DSButton::Style::outline, false,
                                 [self] { if (self) self->rotateQuarter(true); }, 26);
    buttons->addArrangedSubview(m_leftButton);
    buttons->addArrangedSubview(m_rightButton);
    quarter->addArrangedSubview(buttons);
    m_quarterRow = quarter;
    addFullWidthArrangedSubview(m_quarterRow, stack);

    m_positionRow = makePairRow(Strings::selectionPosition(), QStringLiteral("X"), m_xField, QString(),
                                QStringLiteral("Y"), m_yField);
    addFullWidthArrangedSubview(m_positionRow, stack);
    // Both letter labels are empty here, so the row holds only the two fields with the sign
    // between them.
    m_sizeRow = makePairRow(Strings::selectionSize(), QString(), m_wField, QStringLiteral("×"), QString(), m_hField);
    addFullWidthArrangedSubview(m_sizeRow, stack);

    auto* lockRow = hStack(6);
    lockRow->addArrangedSubview(makeTextLabel(Strings::selectionLock(), 12.5, QFont::Medium, DSPalette::textPrimary()));
    lockRow->addArrangedSubview(makeSpacer());
    lockRow->addArrangedSubview(m_lockToggle);
    addFullWidthArrangedSubview(lockRow, stack);

    // The icon has a fixed size and no stretch, so the wrapping text takes the remaining width.
    // Aligning both to the top keeps the lock beside the first line when the text runs to several.
    auto* hint = new QWidget;
    auto* hintLay = new QHBoxLayout(hint);
    hintLay->setContentsMargins(0, 0, 0, 0);
    hintLay->setSpacing(6);
    auto* lockIcon = new VexaIconView;
    lockIcon->setImage(systemSymbolImage(QStringLiteral("lock.fill"), 11, SystemIcons::Weight::semibold));
    lockIcon->setTintColor(DSPalette::textSecondary());
    lockIcon->setFixedSize(12, 12);
    auto* hintLabel = makeTextLabel(Strings::selectionLockedHint(), 12, QFont::Normal, DSPalette::textSecondary());
    hintLabel->setLineBreak(DSLabel::LineBreak::wrap);
    hintLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    hintLay->addWidget(lockIcon, 0, Qt::AlignTop);
    hintLay->addWidget(hintLabel, 1, Qt::AlignTop);
    m_lockedHint = hint;
    addFullWidthArrangedSubview(m_lockedHint, stack);

    m_xField->setToolTip(QStringLiteral("X"));
    m_xField->setAccessibleName(QStringLiteral("X"));
    m_yField->setToolTip(QStringLiteral("Y"));
    m_yField->setAccessibleName(QStringLiteral("Y"));
    // The size row has no letter beside its fields, so the tool tip and the accessible name are
    // what tell width from height.
    m_wField->setToolTip(Strings::selectionWidth());
    m_wField->setAccessibleName(Strings::selectionWidth());
    m_hField->setToolTip(Strings::selectionHeight());
    m_hField->setAccessibleName(Strings::selectionHeight());

    // Each handler captures its own copy of f, so one loop can serve all five fields.
    for (Field f : {Field::rotation, Field::x, Field::y, Field::width, Field::height})
        field(f)->onSubmit = [self, f] {
            if (self)
                self->commit(f);
        };
    // reload() takes this handler off for a moment whenever it flips the switch itself.
    m_lockToggle->onChange = [self](bool on) {
        if (self)
            self->setLocked(on);
    };
}

// Puts the title on the left and the views on the right, with the spacer between them taking up
// the free width.
QWidget* SelectionLayoutCard::makeFieldRow(const QString& title, const QList<QWidget*>& views, int fieldWidth)
{
    auto* row = hStack(6);
    row->addArrangedSubview(makeTextLabel(title, 12.5, QFont::Medium, DSPalette::textPrimary()));
    row->addArrangedSubview(makeSpacer());
    for (QWidget* v : views) {
        // The fixed width is meant for inputs alone; a label in the same list, such as the degree
        // sign, keeps its natural width.
        if (dynamic_cast<DSInputField*>(v))
            v->setFixedWidth(fieldWidth);
        row->addArrangedSubview(v);
    }
    return row;
}

// Sets the title above a line made of lead, first, middle, second and secondField. An empty string
// adds no label at all, so position passes "X" and "Y" while size passes only the middle sign.
QWidget* SelectionLayoutCard::makePairRow(const QString& title, const QString& lead, DSInputField* first,
                                          const QString& middle, const QString& second, DSInputField* secondField)
{
    auto* row = new QWidget;
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(6);
    auto tertiary = [](const QString& t) { return makeTextLabel(t, 12, QFont::DemiBold, DSPalette::textTertiary()); };
    if (!lead.isEmpty())
        lay->addWidget(tertiary(lead), 0, Qt::AlignVCenter);
    // The two fields share the room equally.
    for (DSInputField* f : {first, secondField}) {
        f->setMinimumWidth(44);
        // Ignored makes the layout disregard the size hints, so the equal stretch of 1 alone
        // decides the widths; the minimum of 44 keeps both fields usable in a narrow panel.
        f->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    lay->addWidget(first, 1, Qt::AlignVCenter);
    if (!middle.isEmpty())
        lay->addWidget(makeTextLabel(middle, 12.5, QFont::Medium, DSPalette::textSecondary()), 0, Qt::AlignVCenter);
    if (!second.isEmpty())
        lay->addWidget(tertiary(second), 0, Qt::AlignVCenter);
    lay->addWidget(secondField, 1, Qt::AlignVCenter);

    auto* column = new DSStackView(DSStackView::Orientation::vertical);
    column->setSpacing(6);
    column->setAlignment(DSStackView::Alignment::leading);
    column->addArrangedSubview(makeTextLabel(title, 12.5, QFont::Medium, DSPalette::textPrimary()));
    addFullWidthArrangedSubview(row, column);
    return column;
}

// Looks the selection up anew on each call, so the card never works on a copy from an earlier
// state. The result is empty when the store is gone or nothing is selected.
std::optional<AnyAnnotation> SelectionLayoutCard::selectedAnnotation() const
{
    const auto store = m_store.lock();
    if (!store || !store->selectedAnnotationID())
        return std::nullopt;
    return store->annotationWithID(*store->selectedAnnotationID());
}

// Needs the pageGeometry callback that the owner sets. Without a result from it, reload() hides
// the position and size rows and editedAnnotation() refuses those fields.
std::optional<SelectionLayoutCard::PageGeometry> SelectionLayoutCard::geometryFor(const AnyAnnotation& a) const
{
    if (!pageGeometry)
        return std::nullopt;
    return pageGeometry(a.pageIndex());
}

// Focus protects only a field that already has an entry in m_shown. Without one the text is
// written regardless, and commit() relies on this: it removes the entry to get the stored value
// into the field being edited.
void SelectionLayoutCard::showText(Field f, const QString& text)
{
    DSInputField* input = field(f);
    if (input->editor()->hasFocus() && m_shown.contains(int(f)))
        return; // never overwrite the user's typing
    input->setText(text);
    input->updateClearButton();
    // Kept for commit(), which compares the typed number with this text to see whether anything
    // was entered.
    m_shown.insert(int(f), text);
}

// Without a selection the card is only hidden; the fields and m_shown keep their last contents.
void SelectionLayoutCard::reload()
{
    const auto a = selectedAnnotation();
    if (!a) {
        setVisible(false);
        return;
    }
    setVisible(true);
    const bool locked = a->isLocked();
    // At most one of the two rotation rows shows: the buttons for annotations turned by vertices,
    // the angle field for others that can rotate, and neither for the rest.
    const bool quarter = SelectionPolicy::rotatesByVertices(&*a);
    m_rotationRow->setHidden(quarter || !SelectionPolicy::isRotatable(&*a));
    m_quarterRow->setHidden(!quarter);
    const SelectionPolicy::HandleSet handles = SelectionPolicy::handleSet(&*a);
    const auto geometry = geometryFor(*a);
    m_positionRow->setHidden(!geometry);
    // Position needs only the page geometry, but size also needs a handle set that allows resizing
    // the box. With any other set the position row stays alone.
    m_sizeRow->setHidden(!geometry || (handles != SelectionPolicy::HandleSet::box8 && handles != SelectionPolicy::HandleSet::cornersLocked));

    showText(Field::rotation, numberText(a->rotation()));
    // The bounds are in page space and are converted to the page as displayed before they reach
    // the fields. Without geometry the four texts stay as they were, which does not show because
    // their rows are hidden.
    if (geometry) {
        const QRectF u = uprightRect(geometry->rotation, a->bounds(), geometry->box);
        showText(Field::x, numberText(u.left()));
        showText(Field::y, numberText(u.top()));
        showText(Field::width, numberText(u.width()));
        showText(Field::height, numberText(u.height()));
    }
    // The lock dims and disables the fields and the turn buttons but not the lock switch, since
    // that is the way to unlock again.
    for (Field f : {Field::rotation, Field::x, Field::y, Field::width, Field::height}) {
        field(f)->editor()->setEnabled(!locked);
        setViewAlpha(field(f), locked ? 0.45 : 1);
    }
    for (DSButton* b : {m_leftButton, m_rightButton}) {
        b->setEnabled(!locked);
        setViewAlpha(b, locked ? 0.45 : 1);
    }
    // toggle() flips the switch rather than setting it, so it may run only when the shown and the
    // stored state differ.
    if (m_lockToggle->isOn() != locked) {
        // Showing the state is not the user's switch: no lock change follows.
        auto onChange = std::move(m_lockToggle->onChange);
        m_lockToggle->onChange = nullptr;
        m_lockToggle->toggle();
        // The handler has to be put back, or the user's next switch would change nothing.
        m_lockToggle->onChange = std::move(onChange);
    }
    m_lockedHint->setVisible(locked);
}

} // namespace davu
