#pragma once
// How readers draw another program's annotation saved without a drawing of
// its own, where that differs from the model the import reads of it: a
// note's icon at their own size from its corner, a highlight at full
// strength, a text box framed in its text's colour. The model keeps what
// the annotation's entries say; the canvas and the outputs drawn from it
// show what readers show, and a save writes that for what the user did not
// change, so that readers go on showing it.
#include "model/AnnotationShowing.h"
#include "model/AnyAnnotation.h"

#include <optional>
#include <vector>

namespace davu {

struct NativeOriginal;

namespace ReadersLook {

// `original`'s model as readers draw its annotation; nothing when they draw
// it as the model says, or when it has a drawing of its own. The annotation
// must still be on its page, which sets where a note's icon shows.
std::optional<AnyAnnotation> of(const NativeOriginal& original);

// `model`, read as `look.asRead`, as readers draw it: their look in what the
// user left as it was read, the model's own in what the user changed.
AnyAnnotation follow(const AnyAnnotation& model, const ReadersDrawing& look);

// `model` as the editor draws it where `showing` says how readers draw it;
// nothing when they draw it as the model says.
std::optional<AnyAnnotation> drawn(const AnyAnnotation& model, const AnnotationShowing& showing);

// `models` as the canvas shows them: without those readers hide, and each
// of the rest as `drawn` gives it. Thumbnails and page cards draw these.
std::vector<AnyAnnotation> shown(std::vector<AnyAnnotation> models, const AnnotationShowing& showing);

// `model` as a save writes it over `original`: readers' look in what the
// user did not change, at the model's place (the save keeps the rectangle
// the file gave it unless the user moved or resized it).
AnyAnnotation written(const AnyAnnotation& model, const NativeOriginal* original);

} // namespace ReadersLook
} // namespace davu
