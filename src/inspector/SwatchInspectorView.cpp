/*
 * Assembles the scrolling inspector panel as one column: header, layout card, a card for each
 * option section, keys card and empty state. An event filter on the scroll area picks normal or
 * compact spacing whenever the visible height changes, by applying a spacing and measuring the
 * result. While the selection is locked, setLockDimmed() fades the section cards and lets the
 * mouse pass through them, and hitTest() and wheelEvent() make up for that. Edits in the layout
 * card return through layoutCardChanged().
 */
#include "inspector/SwatchInspectorView.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSSectionCard.h"
#include "design/DSStackView.h"
#include "design/LayerHelpers.h"
#include "design/Theme.h"
#include "inspector/InspectorColorRows.h"
#include "inspector/InspectorEmptyState.h"
#include "inspector/InspectorFlippedView.h"
#include "inspector/InspectorSections.h"
#include "design/DSValuePill.h"
#include "inspector/InspectorSliderRows.h"
#include "inspector/InspectorStyleEdits.h"
#include "inspector/InspectorTileRows.h"
#include "inspector/InspectorToolChip.h"
#include "inspector/SelectionLayoutCard.h"
#include "strings/Strings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace davu {

SwatchInspectorView::SwatchInspectorView(QWidget* parent)
    : DSLayerView(parent),
      m_edits(new InspectorStyleEdits(m_subject, this)),
      m_layoutCard(new SelectionLayoutCard),
      m_keysCard(nullptr),
      m_titleLabel(new DSLabel(Strings::inspectorTitle())),
      m_toolChip(new InspectorToolChip),
      m_colors(new InspectorColorRows(this)),
      m_tiles(new InspectorTileRows(this)),
      m_sliders(new InspectorSliderRows(this)),
      m_emptyState(new InspectorEmptyState)
{
    // This card needs its options filled in before it can be made, hence the null in the
    // initializer list. It must exist before build(), which adds to its stack.
    DSSectionCard::Options keys;
    keys.title = Strings::selectionKeysTitle();
    keys.subtle = true;
    keys.bordered = false;
    keys.inset = 12;
    keys.spacing = 12;
    m_keysCard = new DSSectionCard(keys);
    m_titleLabel->setFont(DSFont::system(15, QFont::Bold));
    m_titleLabel->setTextColor(DSPalette::textPrimary());
    m_titleLabel->setLineBreak(DSLabel::LineBreak::truncateTail);
    m_titleLabel->setCompressible(false);
    ThemeCenter::shared().registerView(this, QStringLiteral("bg"),
                                       [](QWidget* v) { applyLayerBackground(v, DSPalette::panel()); });
    build();
    connectRows();
}

// The subject and the layout card must get the same store, or their edits would go to different
// selections.
void SwatchInspectorView::setStore(const std::shared_ptr<AnnotationStore>& store)
{
    m_subject.setStore(store);
    m_layoutCard->setStore(store);
}

// Makes the section cards first and places them later, both times in the order of
// inspectorCardOrder(), so that the header and the layout card can go above them.
void SwatchInspectorView::build()
{
    QPointer<SwatchInspectorView> self(this);
    for (ToolOptionSection section : inspectorCardOrder()) {
        DSSectionCard::Options o;
        o.title = inspectorCardTitle(section);
        o.accessory = m_sliders->pill(section);
        o.subtle = false;
        o.bordered = true;
        o.inset = 12;
        o.spacing = 10;
        auto* card = new DSSectionCard(o);
        // A section without content still gets its card, with nothing added to the stack.
        if (QWidget* content = makeContent(section))
            addFullWidthArrangedSubview(content, card->stack());
        // This map is what setCompact(), setLockDimmed() and hitTest() go through. The layout and
        // keys cards are not in it, so they are neither tightened nor dimmed.
        m_cards.insert(int(section), card);
    }

    auto* header = new QWidget;
    auto* headerLay = new QHBoxLayout(header);
    headerLay->setContentsMargins(0, 0, 0, 0);
    headerLay->setSpacing(8);
    headerLay->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
    headerLay->addStretch(1);
    headerLay->addWidget(m_toolChip, 0, Qt::AlignVCenter);
    m_toolChip->setVisible(false);

    auto* content = new DSStackView(DSStackView::Orientation::vertical);
    m_content = content;
    content->setSpacing(10);
    content->setAlignment(DSStackView::Alignment::leading);
    addFullWidthArrangedSubview(header, content);
    // The 2 adds to the stack's own spacing of 10. In compact mode that spacing is 6, which leaves
    // 8.
    content->boxLayout()->addSpacing(2); // 12 after the header

    m_layoutCard->setStore(m_subject.weakStore());
    // The QPointer makes the callback do nothing once this view is gone.
    m_layoutCard->onChange = [self] {
        if (self)
            self->layoutCardChanged();
    };
    addFullWidthArrangedSubview(m_layoutCard, content);
    for (ToolOptionSection section : inspectorCardOrder())
        addFullWidthArrangedSubview(m_cards.value(int(section)), content);

    auto* keysLabel = new DSLabel(Strings::selectionKeysHint());
    keysLabel->setFont(DSFont::system(11.5));
    keysLabel->setTextColor(DSPalette::textSecondary());
    keysLabel->setLineBreak(DSLabel::LineBreak::wrap);
    keysLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    addFullWidthArrangedSubview(keysLabel, m_keysCard->stack());
    addFullWidthArrangedSubview(m_keysCard, content);

    addFullWidthArrangedSubview(m_emptyState, content);

    auto* flipped = new InspectorFlippedView;
    auto* flippedLay = new QVBoxLayout(flipped);
    flippedLay->setContentsMargins(12, 14, 12, 16);
    // Kept because two methods adjust these margins later: fitContentBesideScrollBar() the right
    // one, setCompact() the top and bottom. Each reads the current margins first and so preserves
    // the other's.
    m_contentMargins = flippedLay;
    flippedLay->setSpacing(0);
    flippedLay->addWidget(content);
    // The stretch takes the spare height, so a short column stays at the top instead of spreading
    // out.
    flippedLay->addStretch(1);

    m_scrollView = new QScrollArea;
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setWidgetResizable(true);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollView->setAutoFillBackground(false);
    m_scrollView->viewport()->setAutoFillBackground(false);
    flipped->setAutoFillBackground(false);
    m_scrollView->setWidget(flipped);
    // The bar is watched for being shown or hidden, the viewport for a change of height.
    m_scrollView->verticalScrollBar()->installEventFilter(this);
    m_scrollView->viewport()->installEventFilter(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_scrollView);
}

// Only observes: the events always go on to the base class.
bool SwatchInspectorView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scrollView && watched == m_scrollView->verticalScrollBar()
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        fitContentBesideScrollBar();
    if (m_scrollView && watched == m_scrollView->viewport() && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        // A resize in width alone, such as the one the appearing scroll bar causes, does not start
        // a new fit.
        if (resize->size().height() != resize->oldSize().height())
            fitCardsToHeight();
    }
    return DSLayerView::eventFilter(watched, event);
}

void SwatchInspectorView::fitContentBesideScrollBar()
{
    // Here the bar takes room from the panel instead of floating over it;
    // the cards keep their width by giving up most of their right margin.
    QMargins margins = m_contentMargins->contentsMargins();
    margins.setRight(m_scrollView->verticalScrollBar()->isVisible() ? 2 : 12);
    m_contentMargins->setContentsMargins(margins);
}

// activate() makes the layout take in pending changes, so the height belongs to the spacing just
// set. Wrapped labels grow taller as they get narrower, so the height is asked for at the
// viewport's width where the layout supports that.
int SwatchInspectorView::contentHeight() const
{
    QLayout* layout = m_scrollView->widget()->layout();
    layout->activate();
    const int width = m_scrollView->viewport()->width();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
}

// Tries normal spacing, then compact, and keeps compact only if everything then fits. With room
// for 600, a column of 640 that shrinks to 590 stays compact; one of 700 that shrinks to 650
// returns to normal, as it has to scroll anyway.
void SwatchInspectorView::fitCardsToHeight()
{
    if (m_fitting || !m_scrollView)
        return;
    // Changing the spacing can resize the viewport and lead back here through the event filter;
    // the flag stops such a nested run.
    m_fitting = true;
    // Judged at the usual spacing, so that tightening never undoes itself;
    // kept only where it spares the scrolling.
    const int room = m_scrollView->viewport()->height();
    setCompact(false);
    if (contentHeight() > room) {
        setCompact(true);
        if (contentHeight() > room)
            setCompact(false);
    }
    m_fitting = false;
}

// Switches insets, spacings and outer margins together. Returning early when nothing changes
// spares the repeated calls from fitCardsToHeight() a needless new layout.
void SwatchInspectorView::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    const int inset = compact ? 8 : 12;
    const int spacing = compact ? 6 : 10;
    for (DSSectionCard* card : std::as_const(m_cards)) {
        card->layout()->setContentsMargins(inset, inset, inset, inset);
        card->stack()->setSpacing(spacing);
    }
    m_colors->setRowSpacing(spacing);
    m_content->setSpacing(spacing);
    QMargins margins = m_contentMargins->contentsMargins();
    margins.setTop(compact ? 10 : 14);
    margins.setBottom(compact ? 10 : 16);
    m_contentMargins->setContentsMargins(margins);
    // A changed layout tells its parents only on a later turn of the event
    // loop; the fit measures at once.
    QWidget* top = m_scrollView->widget();
    // Collects the widgets whose spacing or insets have changed: the column, each card with its
    // stack, and the colour grids.
    std::vector<QWidget*> changed{m_content};
    for (DSSectionCard* card : std::as_const(m_cards))
        changed.insert(changed.end(), {card->stack(), card});
    for (QWidget* grid : m_colors->grids())
        changed.push_back(grid);
    // Marks the layouts from each changed widget upwards as outdated. The walk can stop below the
    // scrolled widget, because updateGeometry() on its child already invalidates that widget's
    // layout, which contentHeight() then activates.
    for (QWidget* w : changed)
        for (; w && w != top; w = w->parentWidget())
            w->updateGeometry();
}

// The cards are refreshed before the signal goes out, so receivers see them in their new state.
void SwatchInspectorView::layoutCardChanged()
{
    refreshSelectionCards();
    emit changed();
}

// Affects the section cards only; the layout card with its lock switch stays reachable, so the
// user can unlock.
void SwatchInspectorView::setLockDimmed(bool locked)
{
    if (locked == m_lockDimmed)
        return;
    m_lockDimmed = locked;
    for (DSSectionCard* card : std::as_const(m_cards)) {
        setViewAlpha(card, locked ? 0.4 : 1.0);
        // A dimmed card takes no click; clicks and wheel events fall through to the
        // scrolling content below it.
        card->setAttribute(Qt::WA_TransparentForMouseEvents, locked);
    }
    // Passing mouse events through does not stop the keyboard, so the slider rows are disabled as
    // well.
    m_sliders->setEnabled(!locked);
}

// Finds the widget under a point given in this view's coordinates. While dimmed, any point on a
// section card yields the view itself, so callers never receive a control inside a locked card.
QWidget* SwatchInspectorView::hitTest(const QPoint& point) const
{
    QWidget* hit = childAt(point);
    if (!m_lockDimmed || !hit)
        return hit;
    for (DSSectionCard* card : std::as_const(m_cards))
        if (hit == card || card->isAncestorOf(hit))
            return const_cast<SwatchInspectorView*>(this);
    // The cards are transparent while dimmed; what lies under the point inside one of
    // them is still a card's territory.
    for (DSSectionCard* card : std::as_const(m_cards))
        if (card->isVisible() && card->rect().contains(card->mapFrom(this, point)))
            return const_cast<SwatchInspectorView*>(this);
    return hit;
}

// While the cards are dimmed, a wheel event arriving here is passed to the vertical scroll bar, so
// the panel still scrolls.
void SwatchInspectorView::wheelEvent(QWheelEvent* event)
{
    if (m_lockDimmed && !m_forwardingScroll && m_scrollView) {
        // If the bar does not accept the event, Qt offers it to the parents and it can arrive here
        // again. The flag then sends it to the base class instead of forwarding it without end.
        m_forwardingScroll = true;
        QApplication::sendEvent(m_scrollView->verticalScrollBar(), event);
        m_forwardingScroll = false;
        return;
    }
    DSLayerView::wheelEvent(event);
}

} // namespace davu
