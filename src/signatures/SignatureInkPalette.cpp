/*
 * Derives the default ink and the palette test from one shared table, so changing its order or hex
 * texts changes both answers.
 */
#include "signatures/SignatureInkPalette.h"

#include "model/ModelHelpers.h"
#include "strings/Strings.h"

namespace davu {

const std::array<SignatureInk, 3>& signatureInkPalette()
{
    // Names are function pointers, so each text is fetched only when a caller invokes one.
    static const std::array<SignatureInk, 3> palette = {{
        {"#1F2733", &Strings::signatureInkCharcoal},
        {"#1D4ED8", &Strings::signatureInkBlue},
        {"#DC2626", &Strings::signatureInkRed},
    }};
    return palette;
}

QString defaultSignatureInkHex()
{
    // Whichever ink stands first is the default.
    return QString::fromLatin1(signatureInkPalette()[0].hex);
}

bool isPaletteInk(const QString& hex)
{
    for (const auto& ink : signatureInkPalette()) {
        if (hex.compare(QLatin1String(ink.hex), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QColor inkColorOrBlack(const QString& hex)
{
    return colorFromHex(hex).value_or(QColor(Qt::black));
}

QColor signatureSampleGrey()
{
    return QColor::fromRgbF(0.604f, 0.631f, 0.675f);
}

} // namespace davu
