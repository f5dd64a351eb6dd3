/*
 * Chooses the initial style for a tool. It starts from a default-constructed ToolDefaults and
 * overrides only what the key's kind needs, so anything not assigned here keeps the struct's own
 * initial value.
 */
#include "model/ToolDefaults.h"

namespace davu {

ToolDefaults ToolDefaults::factoryDefaults(const ToolDefaultsKey& key)
{
    using K = ToolDefaultsKey::Kind;
    ToolDefaults d;
    switch (key.kind) {
    case K::highlighter:
        d.color = QStringLiteral("#FFD700");
        d.opacity = 0.3;
        break;
    case K::textMarkup:
        if (key.markupType == TextMarkupType::highlight) {
            d.color = QStringLiteral("#FFD700");
            d.opacity = 0.4;
        } else {
            // Opacity is not set here, so only highlights get 0.4.
            d.color = QStringLiteral("#FF0000");
        }
        break;
    case K::measure:
        d.color = QStringLiteral("#E8402A");
        d.lineWidth = 1.5;
        d.fontSize = 12;
        // Area is the only measure kind given a fill colour, equal to its line colour.
        if (key.measureKind == MeasureKind::area)
            d.fillColor = QStringLiteral("#E8402A");
        break;
    case K::link: d.color = QStringLiteral("#0A7AFF"); break;
    case K::eraseText: d.color = QStringLiteral("#E02F2F"); break;
    case K::audio: d.color = QStringLiteral("#5E5CE6"); break;
    case K::fileAttach: d.color = QStringLiteral("#0A84FF"); break;
    default: break;
    }
    return d;
}

} // namespace davu
