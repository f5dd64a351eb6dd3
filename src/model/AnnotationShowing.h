#pragma once

#include "model/AnyAnnotation.h"

#include <QHash>
#include <QSet>
#include <QUuid>

namespace davu {

// How readers draw an annotation another program saved without a drawing
// of its own, where that differs from the model read of it: the model as
// read, and as readers draw it then.
struct ReadersDrawing {
    AnyAnnotation asRead;
    AnyAnnotation drawn;

    bool operator==(const ReadersDrawing&) const = default;
};

// How the annotations read from a document's file show on screen, as other
// readers show them: those their flags hide (Hidden, NoView) are not drawn,
// though they stay in the document, its list and its saves; the others are
// drawn inside their page's crop box, and those without a drawing of their
// own as readers draw them. Read from the file, never stored in a sidecar.
// Annotations made in the editor are in none of these: they show where
// they lie, also where they reach past their page.
struct AnnotationShowing {
    QSet<QUuid> hidden;
    QSet<QUuid> clippedToPage;
    QHash<QUuid, ReadersDrawing> drawnByReaders;

    bool shows(const QUuid& id) const { return !hidden.contains(id); }
    bool operator==(const AnnotationShowing&) const = default;
};

} // namespace davu
