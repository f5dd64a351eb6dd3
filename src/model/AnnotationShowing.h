#pragma once

#include <QSet>
#include <QUuid>

namespace davu {

// How the annotations read from a document's file show on screen, as other
// readers show them: those their flags hide (Hidden, NoView) are not drawn,
// though they stay in the document, its list and its saves; the others are
// drawn inside their page's crop box. Read from the file, never stored in a
// sidecar. Annotations made in the editor are in neither set: they show
// where they lie, also where they reach past their page.
struct AnnotationShowing {
    QSet<QUuid> hidden;
    QSet<QUuid> clippedToPage;

    bool shows(const QUuid& id) const { return !hidden.contains(id); }
    bool operator==(const AnnotationShowing&) const = default;
};

} // namespace davu
