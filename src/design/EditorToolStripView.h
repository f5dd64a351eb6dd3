#pragma once

#include <QWidget>

namespace davu {

// The view class of the editor's tool strip container; the editor fills it
// with tool tiles and dividers.
class EditorToolStripView : public QWidget {
public:
    explicit EditorToolStripView(QWidget* parent = nullptr) : QWidget(parent) {}
};

} // namespace davu
