#pragma once

#include "signatures/core/SignatureFonts.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace davu {

// A white tile that previews a name in one handwriting font, the name of the
// face drawn in small grey type above it (the font's, or its stand-in's for
// a name the font lacks letters of) and a check mark when selected.
class SigFontTile : public QWidget {
public:
    explicit SigFontTile(const SignatureFonts::Font& font, QWidget* parent = nullptr);

    std::function<void()> onClick;
    const SignatureFonts::Font& font() const { return m_font; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    const QString& previewText() const { return m_previewText; }
    QColor previewColor() const { return m_previewColor; }
    void setPreview(const QString& text, const QColor& color);
    // The name of the face the preview is drawn in.
    const QString& caption() const { return m_caption; }
    bool accessibilityPerformPress();

    // The size (22 down to 9 points) at which the text fits the preview area.
    static int fittedPointSize(const QString& text, const SignatureFonts::Font& font, const QSizeF& area);
    // The same for the text in a face of 22 points, and that face at the size.
    static QFont fittedFont(const QString& text, const QFont& face, const QSizeF& area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SignatureFonts::Font m_font;
    bool m_selected = false;
    QString m_previewText;
    QColor m_previewColor = Qt::black;
    QString m_caption;
    // The preview's face at 22 points.
    QFont m_face;
};

} // namespace davu
