#pragma once

#include "model/FreeTextAnnotation.h"
#include "pageedit/ChromeDragView.h"
#include "pageedit/InlineEditLayerView.h"
#include "pageedit/InlineEditTextView.h"
#include "tools/geometry/EditFrameHandle.h"
#include "tools/geometry/PageGeometryProvider.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace davu {

class InlineEditFrameView;
class InlineEditPaintView;
class InlineEditStyleBar;

// Types into one of the application's own free-text boxes in place, at the
// view's zoom, on a copy of the box (the draft): a preview of its fill and
// border, the edit frame that moves and resizes it, and the style bar. The
// style inspector reads and changes the same draft. Ends once in an Outcome:
// the box to store, nothing, or its removal; the store itself is never touched.
//
// The editor is the layer over its host that holds the chrome: a click inside
// the visible pages that hits no chrome finishes the edit.
class FreeTextInlineEditor : public InlineEditLayerView {
    Q_OBJECT
public:
    struct Commit {
        FreeTextAnnotation box;
    };
    struct Cancelled {};
    struct Delete {};
    using Outcome = std::variant<Commit, Cancelled, Delete>;
    using DragPhase = InlineEditDragPhase;

    // `tapPoint`: where the click that opened an existing box landed (page
    // space); the caret goes to the character nearest it.
    FreeTextInlineEditor(const FreeTextAnnotation& box, bool isNew, std::weak_ptr<PageGeometryProvider> view,
                         QWidget* host, std::optional<QPointF> tapPoint = std::nullopt);
    ~FreeTextInlineEditor() override;

    // Shows the chrome over the box and places the caret. Without a page
    // view nothing is shown, and the edit can only end as cancelled.
    void begin();

    const FreeTextAnnotation& draft() const { return m_draft; }
    bool isNew() const { return m_isNew; }
    bool isFinished() const { return m_finished; }
    InlineEditTextView* textView() const { return m_text; }
    InlineEditStyleBar* styleBar() const { return m_bar; }
    InlineEditFrameView* frameView() const { return m_frame; }
    InlineEditPaintView* paintView() const { return m_paint; }
    // The box as shown, in page space: what Done stores.
    QRectF shown() const { return m_shown; }
    // The box in the layer's coordinates.
    QRectF shownInLayer() const;

    // Applies a change from outside (the style inspector) to the draft.
    void updateDraft(const std::function<void(FreeTextAnnotation&)>& change);
    // Lays out and restyles everything from the draft (scroll, zoom, typing).
    void refresh();
    // A drag of the frame's move grips or of one of its handles, as deltas in
    // the layer's coordinates since the previous event.
    void moveBox(QPointF delta, DragPhase phase);
    void resizeBox(EditFrameHandle handle, QPointF delta, DragPhase phase);

    // The style bar's and the text view's style operations.
    void toggleBold();
    void toggleItalic();
    void applyFontFamily(const QString& family);
    void applySizeStep(double step);
    void applyColor(const QColor& color);

    void finish();
    void cancel();
    void deleteBox();

    std::function<void(const Outcome&)> onFinish;
    // The editor's own controls changed the draft's style, or a drag ended.
    std::function<void()> onDraftChanged;

    // Page-space height the box's text needs at `width`, with the box's inner
    // padding of 4 points left and right and 2 top and bottom.
    static double neededHeight(const FreeTextAnnotation& box, double width);
    // The box as it is shown: an untouched existing auto-sized box as stored,
    // other auto-sized boxes fitted to their text, fixed boxes grown
    // downwards to their text but never shrunk.
    static QRectF shownRect(const FreeTextAnnotation& draft, bool isNew, bool textTouched);
    // The edges of a resize drag in layer coordinates: at least 16 wide and
    // 4 high, and inside the page where that minimum allows.
    static QRectF draggedEdges(const QRectF& box, EditFrameHandle handle, QPointF delta, const QRectF& page);
    // A move keeps the box on the page; one larger than the page sticks to its left or top.
    static QRectF movedWithinPage(const QRectF& box, QPointF delta, const QRectF& page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void deliver(const Outcome& outcome);
    void applyStyleChange(const std::function<void(FreeTextAnnotation&)>& change);
    void refocusTextView();
    void layoutText(const QRectF& V, double z);
    std::optional<QTransform> pageToLayer() const;
    QRectF toLayer(const QRectF& pageRect) const;
    std::optional<QRectF> toPage(const QRectF& layerRect) const;
    QRectF pageRectInLayer() const;
    QRectF visibleRectInLayer() const;
    std::optional<int> caretIndexAtTap() const;

    FreeTextAnnotation m_original;
    FreeTextAnnotation m_draft;
    bool m_isNew = false;
    bool m_began = false;
    bool m_finished = false;
    bool m_textTouched = false;
    bool m_dragHugging = false;
    bool m_updatingText = false;
    QRectF m_shown;
    std::optional<QPointF> m_tapPoint;
    std::weak_ptr<PageGeometryProvider> m_view;
    QPointer<QWidget> m_host;
    PageGeometryProvider::Token m_observer;
    InlineEditPaintView* m_paint = nullptr;
    InlineEditTextView* m_text = nullptr;
    InlineEditFrameView* m_frame = nullptr;
    InlineEditStyleBar* m_bar = nullptr;
};

} // namespace davu
