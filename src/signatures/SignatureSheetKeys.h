#pragma once

#include <QString>

namespace davu::SignatureSheetKeys {

// The signature sheet's remembered choices (settings keys, stored data).
inline const QString inkHex = QStringLiteral("SignatureInkHex");
inline const QString customInk = QStringLiteral("SignatureCustomInk");
inline const QString weightIndex = QStringLiteral("SignatureWeightIndex");
inline const QString fontId = QStringLiteral("SignatureFontId");
inline const QString lastTab = QStringLiteral("SignatureLastTab");
inline const QString saveToLibrary = QStringLiteral("SignatureSaveToLibrary");

} // namespace davu::SignatureSheetKeys
