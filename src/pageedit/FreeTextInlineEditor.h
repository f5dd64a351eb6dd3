#pragma once

#include "model/FreeTextAnnotation.h"
#include "tools/PageGeometryProvider.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <variant>

class QTextEdit;

namespace davu {

class InlineEditStyleBar;

// Types into one of the application's own free-text boxes in place, at the
// view's zoom, on a copy of the box (the draft) with the style bar over it.
// Ends once in an Outcome: the box to store, nothing, or its removal.
class FreeTextInlineEditor : public QWidget {
    Q_OBJECT
public:
    struct Commit {
        FreeTextAnnotation box;
    };
    struct Cancelled {};
    struct Delete {};
    using Outcome = std::variant<Commit, Cancelled, Delete>;

    FreeTextInlineEditor(const FreeTextAnnotation& box, bool isNew, std::weak_ptr<PageGeometryProvider> view,
                         QWidget* host);

    const FreeTextAnnotation& draft() const { return m_draft; }
    bool isNew() const { return m_isNew; }
    bool isFinished() const { return m_finished; }
    QTextEdit* textView() const { return m_text; }
    InlineEditStyleBar* styleBar() const { return m_bar; }

    // Applies a change from outside (the style inspector) to the draft.
    void updateDraft(const std::function<void(FreeTextAnnotation&)>& change);
    // Places the chrome over the box again (scroll, zoom).
    void refresh();

    void finish();
    void cancel();
    void deleteBox();

    std::function<void(const Outcome&)> onFinish;
    std::function<void()> onDraftChanged;

    // The box keeps its top edge and takes the height its text needs when it sizes itself.
    static QRectF fittedBounds(const QRectF& bounds, double neededHeight);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void deliver(const Outcome& outcome);
    void applyStyleToView();
    double viewScale() const;
    QRectF boxInHost(const QRectF& pageRect) const;

    FreeTextAnnotation m_original;
    FreeTextAnnotation m_draft;
    bool m_isNew = false;
    bool m_finished = false;
    std::weak_ptr<PageGeometryProvider> m_view;
    QTextEdit* m_text = nullptr;
    InlineEditStyleBar* m_bar = nullptr;
};

} // namespace davu
