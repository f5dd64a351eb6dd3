#pragma once

#include <QString>

// The catalog texts the design system shows itself.
namespace davu::designtexts {
QString commonClose();
QString commonSave();
QString commonSaved();
QString toolbarUnsaved();
QString editorZoomCaption();
} // namespace davu::designtexts
