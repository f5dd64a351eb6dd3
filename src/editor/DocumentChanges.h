#pragma once
// Changes an editor's document holds in itself rather than in its
// annotations, made since it was opened or last written to its file. The
// sidecar keeps only annotations, and the file opened again as another
// program left it takes only the annotations (and a chosen password): these
// changes stay with the document the window holds.

namespace davu {

struct DocumentChanges {
    bool pages = false;       // arranged in the page manager
    bool outline = false;     // the outline edited
    bool pageContent = false; // text or pictures edited on the pages
    bool password = false;    // a password set or taken off

    // What the file opened again as it is now cannot take.
    bool lostByReopening() const { return pages || outline || pageContent; }
    // What the sidecar cannot keep.
    bool any() const { return lostByReopening() || password; }
};

} // namespace davu
