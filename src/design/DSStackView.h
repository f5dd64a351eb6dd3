#pragma once

#include <QBoxLayout>
#include <QMargins>
#include <QWidget>

namespace davu {

// A row or column of views with a fixed spacing, the layout shape of the
// design system's forms. Hidden members take no room.
class DSStackView : public QWidget {
public:
    enum class Orientation { horizontal, vertical };
    // Where members sit across the stack: centred, at the leading (left or
    // top) edge, or stretched over the whole width or height.
    enum class Alignment { center, leading, fill };

    explicit DSStackView(Orientation orientation = Orientation::horizontal, QWidget* parent = nullptr);

    void addArrangedSubview(QWidget* view);
    // Adds a member that spans the stack across (for vertical stacks: full width).
    void addSpanningArrangedSubview(QWidget* view);
    void insertArrangedSubview(QWidget* view, int index);
    void removeArrangedSubview(QWidget* view);
    QList<QWidget*> arrangedSubviews() const;

    void setSpacing(int spacing);
    int spacing() const;
    void setAlignment(Alignment alignment) { m_alignment = alignment; }
    Alignment alignment() const { return m_alignment; }
    void setEdgeInsets(const QMargins& insets);
    QMargins edgeInsets() const;
    Orientation orientation() const { return m_orientation; }
    QBoxLayout* boxLayout() const { return m_layout; }

private:
    Qt::Alignment itemAlignment() const;

    Orientation m_orientation;
    Alignment m_alignment = Alignment::center;
    QBoxLayout* m_layout;
    QList<QWidget*> m_members;
};

// A view that takes all spare room along a stack (hugging priority 1).
QWidget* makeSpacer();

} // namespace davu
