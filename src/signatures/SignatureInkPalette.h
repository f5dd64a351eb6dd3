#pragma once

#include <QColor>
#include <QString>

#include <array>

namespace davu {

// One fixed ink of the signature sheet: its hex colour and its catalog name.
struct SignatureInk {
    const char* hex;
    const QString& (*name)();
};

// Charcoal (also the default ink), blue and red.
const std::array<SignatureInk, 3>& signatureInkPalette();
QString defaultSignatureInkHex();
// Whether hex is one of the palette's inks, ignoring case.
bool isPaletteInk(const QString& hex);
// The colour of a hex text, black when it is not one.
QColor inkColorOrBlack(const QString& hex);
// The grey of the sheet's samples (the pad's hint, the font previews before a
// name is typed), the same in both appearances.
QColor signatureSampleGrey();

} // namespace davu
