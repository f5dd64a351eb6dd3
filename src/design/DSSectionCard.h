#pragma once

#include "design/DSLabel.h"
#include "design/DSStackView.h"
#include "design/ViewLayer.h"

#include <optional>

namespace davu {

// A card with corner radius 12 that stacks content vertically, with an
// optional caption row (title and accessory) on top.
class DSSectionCard : public DSLayerView {
public:
    struct Options {
        std::optional<QString> title;
        QWidget* accessory = nullptr; // at the right end of the caption row
        bool subtle = false;          // the quieter fill, never bordered
        bool bordered = true;
        qreal inset = 12;
        qreal spacing = 0;
    };

    explicit DSSectionCard(const Options& options, QWidget* parent = nullptr);

    DSStackView* stack() const { return m_stack; }
    DSLabel* titleLabel() const { return m_titleLabel; }
    QWidget* captionRow() const { return m_captionRow; }
    void applyTheme(bool subtle);

private:
    DSStackView* m_stack;
    DSLabel* m_titleLabel = nullptr;
    QWidget* m_captionRow = nullptr;
};

// Appends a view to a vertical stack as wide as the stack's content.
void addFullWidthArrangedSubview(QWidget* view, DSStackView* stack);
// A section caption: 11.5 semibold in the tertiary text colour.
DSLabel* makeCaptionLabel(const QString& text);
// A label whose digits all have the same width.
DSLabel* makeMonospacedLabel(const QString& text, qreal size, QFont::Weight weight);

} // namespace davu
