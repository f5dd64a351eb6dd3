#pragma once

#include "design/ViewLayer.h"

#include <QColor>
#include <QFont>
#include <functional>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace davu {

class InlineBarButton;

// The floating bar over or under a box edited in place: font family, a size
// stepper, bold, italic, colour, delete, Cancel and Done. It reports what the
// user picks and shows the style the editor gives it; the editor applies it.
class InlineEditStyleBar : public DSLayerView {
public:
    explicit InlineEditStyleBar(QWidget* parent = nullptr);

    std::function<void(const QString& family)> onFontFamily;
    std::function<void(double step)> onSizeStep; // -1 or +1
    std::function<void()> onBold;
    std::function<void()> onItalic;
    std::function<void(const QColor& color)> onColor;
    std::function<void()> onDelete;
    std::function<void()> onCancel;
    std::function<void()> onDone;

    // Shows a style without calling back. `size` is in the unit the user
    // edits; an absent family leaves the menu as it is.
    void showStyle(const std::optional<QString>& family, double size, bool bold, bool italic, const QColor& color);

    // The bar's size: the controls' width plus the margins, 36 high.
    QSize preferredSize() const;
    QSize sizeHint() const override { return preferredSize(); }

    QComboBox* fontPopup() const { return m_fontPopup; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    QToolButton* colorWell() const { return m_colorWell; }
    QColor colorWellColor() const { return m_wellColor; }
    InlineBarButton* boldButton() const { return m_bold; }
    InlineBarButton* italicButton() const { return m_italic; }
    InlineBarButton* minusButton() const { return m_minus; }
    InlineBarButton* plusButton() const { return m_plus; }
    InlineBarButton* deleteButton() const { return m_delete; }

    // The actions of the font menu and the colour well.
    void fontChanged();
    void colorChanged(const QColor& color);

private:
    void build();
    void setWellColor(const QColor& color);

    QComboBox* m_fontPopup = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QToolButton* m_colorWell = nullptr;
    QColor m_wellColor = Qt::black;
    InlineBarButton* m_minus = nullptr;
    InlineBarButton* m_plus = nullptr;
    InlineBarButton* m_bold = nullptr;
    InlineBarButton* m_italic = nullptr;
    InlineBarButton* m_delete = nullptr;
    QHBoxLayout* m_stack = nullptr;
};

} // namespace davu
