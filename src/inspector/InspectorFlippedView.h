#pragma once

#include <QWidget>

namespace davu {

// The document view of the inspector's scrolling content: laid out from the top down.
class InspectorFlippedView : public QWidget {
public:
    explicit InspectorFlippedView(QWidget* parent = nullptr) : QWidget(parent) {}
    bool isFlipped() const { return true; }
};

} // namespace davu
