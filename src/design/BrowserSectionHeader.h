#pragma once
// The caption over a group of cards or rows (library sections, tool groups).
#include <QWidget>

namespace davu {

class DSLabel;

class BrowserSectionHeader : public QWidget {
public:
    explicit BrowserSectionHeader(QWidget* parent = nullptr);
    DSLabel* label() const { return m_label; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DSLabel* m_label;
};

} // namespace davu
