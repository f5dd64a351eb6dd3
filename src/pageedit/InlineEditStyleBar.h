#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>

class QDoubleSpinBox;
class QFontComboBox;
class QToolButton;

namespace davu {

// The floating bar over an inline text edit: font family, size, bold,
// italic, colour, then delete, cancel and done. Sizes are page points.
class InlineEditStyleBar : public QWidget {
    Q_OBJECT
public:
    InlineEditStyleBar(const QFont& font, const QColor& color, QWidget* parent);

    QFont currentFont() const { return m_font; }
    QColor currentColor() const { return m_color; }
    void setStyle(const QFont& font, const QColor& color);

    std::function<void()> onStyleChanged;
    std::function<void()> onDelete;
    std::function<void()> onCancel;
    std::function<void()> onDone;

    QFontComboBox* familyBox() const { return m_family; }
    QDoubleSpinBox* sizeBox() const { return m_size; }
    QToolButton* boldButton() const { return m_bold; }
    QToolButton* italicButton() const { return m_italic; }

private:
    void changed();
    void showColor();

    QFont m_font;
    QColor m_color;
    QFontComboBox* m_family = nullptr;
    QDoubleSpinBox* m_size = nullptr;
    QToolButton* m_bold = nullptr;
    QToolButton* m_italic = nullptr;
    QToolButton* m_colorButton = nullptr;
    bool m_updating = false;
};

} // namespace davu
