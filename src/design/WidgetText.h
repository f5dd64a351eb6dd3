#pragma once
// Buttons, menu items, check boxes and tab titles read a lone "&" as the mark
// of a keyboard mnemonic, so "Save & Apply" would show as "Save Apply" with
// "A" underlined. Catalogue texts and file names mean the "&" itself.
#include <QString>

namespace davu {

// The text with every "&" doubled, so a widget or menu shows it as written.
QString mnemonicSafe(const QString& text);

} // namespace davu
