/*
 * Forwards each call to the string catalog and keeps no copy, so the catalog is asked anew each
 * time.
 */
#include "design/DesignTexts.h"

#include "strings/Strings.h"

namespace davu::designtexts {
QString commonClose() { return Strings::commonClose(); }
QString commonSave() { return Strings::commonSave(); }
QString commonSaved() { return Strings::commonSaved(); }
QString toolbarUnsaved() { return Strings::toolbarUnsaved(); }
QString editorZoomCaption() { return Strings::editorZoomCaption(); }
} // namespace davu::designtexts
