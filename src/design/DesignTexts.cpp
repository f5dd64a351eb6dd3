#include "design/DesignTexts.h"

// Interim English texts until the catalog lands.
namespace davu::designtexts {
QString commonClose() { return QStringLiteral("Close"); }
QString commonSave() { return QStringLiteral("Save"); }
QString commonSaved() { return QStringLiteral("Saved"); }
QString toolbarUnsaved() { return QStringLiteral("Unsaved"); }
QString editorZoomCaption() { return QStringLiteral("Zoom"); }
} // namespace davu::designtexts
