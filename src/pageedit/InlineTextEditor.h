#pragma once

#include "pageedit/InlineEditLayerView.h"
#include "pageedit/InlineEditTextView.h"
#include "pageedit/TextEditCommit.h"
#include "pagetext/AttributedText.h"
#include "pagetext/PageTextBlock.h"
#include "platform/pdf/PdfPage.h"
#include "tools/geometry/EditFrameHandle.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace davu {

class InlineEditFrameView;
class InlineEditMaskView;
class InlineEditStyleBar;
class PageGeometryProvider;

// A block of page text edited in place. The editor is the overlay laid over
// the host view: the block's old lines hidden under patches of the page's
// colour, an edit box at the page view's zoom in the block's fonts and
// colours, the edit frame around it and the style bar above or below. Done
// (Ctrl+Return) hands over the text at page size and the box in page space,
// at most once; Cancel (Escape) closes without a change.
class InlineTextEditor : public InlineEditLayerView {
    Q_OBJECT
public:
    // The edited text at page size (absent: remove the block's text) and the
    // edit box in page space.
    using CommitResult = TextEditCommitResult;

    // The page view's zoom now stays the editing scale.
    InlineTextEditor(const PageTextBlock& block, const PdfPage& page, bool isNewBlock, QWidget* host,
                     std::shared_ptr<PageGeometryProvider> pdfView);

    // Builds the masks and the chrome and shows them over the host.
    void installChrome(const PageTextBlock& block);
    // Fills the box with the block's text at the editing scale.
    void loadBlockText(const PageTextBlock& block);
    // Places box, masks, bar and frame for the view's zoom and scroll position.
    void updateLayout();
    // Sets the box height from its text; the bottom edge stays when
    // anchorBottom, else the top edge.
    void fitHeight(bool anchorBottom);
    // Deltas in layer coordinates (y down).
    void moveBox(const QPointF& delta);
    void resizeBox(EditFrameHandle handle, const QPointF& delta);

    void toggleTrait(InlineEditTextView::Trait trait);
    void applyFontFamily(const QString& family);
    // Steps in page points; nothing gets smaller than 6 page points.
    void applySizeStep(double step);
    void applyColor(const QColor& color);
    void syncStyleBar();

    void commit();
    void deleteBlock();
    void cancel();

    // Called with the result at most once.
    std::function<void(const CommitResult&)> onCommit;
    std::function<void()> onCancel;

    const PageTextBlock& block() const { return m_block; }
    bool isNewBlock() const { return m_isNewBlock; }
    double scale() const { return m_scale; }
    QRectF pageFrame() const { return m_pageFrame; }
    std::optional<double> manualHeightPage() const { return m_manualHeightPage; }
    static constexpr double minWidthPage = 40;
    static constexpr double minHeightPage = 20;
    bool isCommitted() const { return m_committed; }
    // Ended by a commit, a delete or a cancel.
    bool isFinished() const { return m_finished; }

    InlineEditTextView* textView() const { return m_textView; }
    InlineEditStyleBar* styleBar() const { return m_styleBar; }
    InlineEditFrameView* frameView() const { return m_frameView; }
    QWidget* box() const { return m_box; }
    std::vector<InlineEditMaskView*> maskViews() const;
    // The box's text as it stands, in view points.
    AttributedText currentText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Mask {
        InlineEditMaskView* view;
        QRectF pageRect;
    };

    void deliver(const CommitResult& result);
    void close();
    QRectF pageToLayer(const QRectF& pageRect) const;
    QRectF layerToPage(const QRectF& layerRect) const;
    std::optional<QRectF> pageBoundsInLayer() const;
    QRectF visibleInLayer() const;
    // The width the box's text wraps at, in layer pixels; measures the text
    // unwrapped on the way.
    double measureWrapWidth();
    bool canLayout() const;
    // Qt point sizes ↔ view points.
    double viewPointsPerQtPoint() const;
    void writeText(const AttributedText& viewText);
    QTextCharFormat typingFormat() const;
    void setTypingFormat(const QTextCharFormat& format);
    QFont runFont(const QTextCharFormat& format) const;
    void restyleRuns(const std::function<QFont(const QFont& viewFont)>& change);

    PageTextBlock m_block;
    PdfPage m_page;
    QPointer<QWidget> m_host;
    std::weak_ptr<PageGeometryProvider> m_pdfView;
    double m_scale = 1;
    bool m_isNewBlock = false;
    QRectF m_pageFrame;
    std::optional<double> m_manualHeightPage;
    // Set by fitHeight; 0 until then.
    double m_wrapWidth = 0;
    std::vector<Mask> m_masks;
    QWidget* m_box = nullptr;
    InlineEditTextView* m_textView = nullptr;
    InlineEditFrameView* m_frameView = nullptr;
    InlineEditStyleBar* m_styleBar = nullptr;
    bool m_committed = false;
    bool m_finished = false;
    bool m_installed = false;
};

} // namespace davu
