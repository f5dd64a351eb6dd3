#pragma once

#include "model/FreeTextAnnotation.h"
#include "tools/EditFrameHandle.h"
#include "tools/PageGeometryProvider.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QTextEdit;

namespace davu {

class InlineEditStyleBar;

// Types into one of the application's own free-text boxes in place, at the
// view's zoom, on a copy of the box (the draft): a preview of its fill and
// border, a frame that moves and resizes it, and the style bar. The style
// inspector reads and changes the same draft. Ends once in an Outcome: the
// box to store, nothing, or its removal; the store itself is never touched.
//
// The editor is a layer over the page view's visible area: a press on it
// outside the box's chrome finishes the edit.
class FreeTextInlineEditor : public QWidget {
    Q_OBJECT
public:
    struct Commit {
        FreeTextAnnotation box;
    };
    struct Cancelled {};
    struct Delete {};
    using Outcome = std::variant<Commit, Cancelled, Delete>;
    enum class DragPhase { began, changed, ended };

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
    QTextEdit* textView() const { return m_text; }
    InlineEditStyleBar* styleBar() const { return m_bar; }
    // The box as shown, in page space: what Done stores.
    QRectF shown() const { return m_shown; }
    // The box and its frame in the layer's coordinates.
    QRectF shownInLayer() const;
    QRectF frameInLayer() const;

    // Applies a change from outside (the style inspector) to the draft.
    void updateDraft(const std::function<void(FreeTextAnnotation&)>& change);
    // Lays out and restyles everything from the draft (scroll, zoom, typing).
    void refresh();
    // A drag of the frame's move grip or of one of its handles, as deltas in
    // the layer's coordinates since the previous event.
    void moveBox(QPointF delta, DragPhase phase);
    void resizeBox(EditFrameHandle handle, QPointF delta, DragPhase phase);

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
    // Display dash pattern of a border style, in page points.
    static QList<double> dashPattern(BorderStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void deliver(const Outcome& outcome);
    void applyStyleChange(const std::function<void(FreeTextAnnotation&)>& change, bool fromBar);
    std::optional<QTransform> pageToLayer() const;
    QRectF toLayer(const QRectF& pageRect) const;
    std::optional<QRectF> toPage(const QRectF& layerRect) const;
    QRectF pageRectInLayer() const;
    QRectF visibleRectInLayer() const;
    std::optional<int> caretIndexAtTap() const;
    std::optional<EditFrameHandle> handleAt(QPointF point) const;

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
    PageGeometryProvider::Token m_observer;
    QTextEdit* m_text = nullptr;
    InlineEditStyleBar* m_bar = nullptr;
    // The drag under way: a handle, or the box itself.
    enum class Drag { none, move, resize } m_drag = Drag::none;
    EditFrameHandle m_dragHandle = EditFrameHandle::se;
    QPointF m_lastPoint;
};

} // namespace davu
