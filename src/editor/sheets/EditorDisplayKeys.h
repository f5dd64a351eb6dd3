#pragma once

#include <QString>

namespace davu::EditorDisplayKeys {

// How the editor shows pages, as stored settings: the Settings page and the
// editor's display menu write them, every editor window reads them. Both
// hold the integer value of the choice.
inline const QString scrollDirection = QStringLiteral("VexaEditorScrollDirection");
inline const QString pageTheme = QStringLiteral("VexaEditorPageTheme");

} // namespace davu::EditorDisplayKeys
