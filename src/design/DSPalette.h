#pragma once

#include <QColor>

namespace davu {

// The two appearances the interface is drawn in.
enum class Appearance { light, dark };

// A palette colour: one value for the light and one for the dark appearance,
// resolved whenever it is used.
class DSColor {
public:
    DSColor() = default;
    DSColor(QColor light, QColor dark) : m_light(light), m_dark(dark) {}
    // A colour that is the same in both appearances.
    static DSColor fixed(QColor c) { return DSColor(c, c); }

    QColor light() const { return m_light; }
    QColor dark() const { return m_dark; }
    QColor resolve(Appearance appearance) const;
    // The value under the current drawing appearance (see Theme.h).
    QColor current() const;

    bool operator==(const DSColor&) const = default;

private:
    QColor m_light, m_dark;
};

// The dynamic provider of every palette colour.
QColor colorForAppearance(Appearance appearance, const QColor& dark, const QColor& light);

// The shared, read-only colours of the interface. Each is built on first use.
namespace DSPalette {
const DSColor& canvas();
const DSColor& panel();
const DSColor& surface();
const DSColor& border();
const DSColor& accent();
const DSColor& accentSoft();
const DSColor& textPrimary();
const DSColor& textSecondary();
const DSColor& textTertiary();
const DSColor& editBarFill();
const DSColor& editBarBorder();
const DSColor& fillHover();
const DSColor& segmentSelected();
const DSColor& hover();
const DSColor& iconTint();
const DSColor& fill();
const DSColor& success();
const DSColor& warning();
const DSColor& subtleBackground();
const DSColor& track();
const DSColor& inverseBackground();
const DSColor& danger();
} // namespace DSPalette

} // namespace davu
