#pragma once
// What each imported model was read from: the native annotation as it stood
// in the file and the model as the import built it. A save writes an
// annotation the user did not change back as it was, and carries the entries
// the model does not represent over to one the user changed.
#include "model/AnyAnnotation.h"
#include "model/AnnotationShowing.h"
#include "model/BlendMode.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>
#include <set>
#include <vector>

namespace davu {

struct NativeOriginal {
    AnyAnnotation asRead;
    PdfAnnotation source;
    QList<PdfAnnotation> folded; // a text box's frame, written back with it
    // How readers draw it, where that differs from `asRead` (it has no
    // drawing of its own): taken while `source` is still on its page.
    std::optional<AnyAnnotation> readersLook = std::nullopt;
    // Set where `readersLook` and `blendMode` were taken already (by a read
    // of a copy of the document, off the UI thread): they are not taken again.
    bool lookTaken = false;
    std::optional<BlendMode> blendMode = std::nullopt;
};

class NativeOriginals {
public:
    // Each added original takes its readers' look unless it brings one.
    void add(NativeOriginal original);
    // For the model `id`: a copy of the one `original` was read for.
    void add(const QUuid& id, NativeOriginal original);
    void reserve(qsizetype count)
    {
        m_originals.reserve(count);
        m_ids.reserve(count);
        m_byId.reserve(count);
    }
    const NativeOriginal* find(const QUuid& id) const;
    // Whether a model was read from `annotation` (the same object of the same document).
    bool hasSource(const PdfAnnotation& annotation) const;
    // The pages the models were read from.
    std::set<int> pages() const;
    // How each model's original appearance blends with the page; only
    // those that do not draw normally are listed.
    BlendModes blendModes() const;
    // The blend mode blendModes lists for the model read from `source`
    // (normal: not listed).
    static BlendMode listedBlendMode(const PdfAnnotation& source);
    // Which models readers hide by their originals' flags, which show
    // clipped to their page (every one read from the file), and how readers
    // draw those without a drawing of their own.
    AnnotationShowing showing() const;
    // What blendModes and showing list for the one original of the model
    // `id`, added to `into`: a load that adds its originals a slice at a
    // time lists them as it goes.
    static void listBlendMode(const QUuid& id, const NativeOriginal& original, BlendModes& into);
    static void listShowing(const QUuid& id, const NativeOriginal& original, AnnotationShowing& into);
    bool isEmpty() const { return m_originals.isEmpty(); }
    int size() const { return int(m_originals.size()); }

    // The native annotations of `document` that a save marked with a model's
    // id, paired with those of `models` (a sidecar's) still carrying that id.
    static NativeOriginals fromMarked(const PdfDocument& document, const std::vector<AnyAnnotation>& models);

private:
    // Moved once, into the list: an original is large.
    void place(const QUuid& id, NativeOriginal&& original);
    // The originals in a list of their own, found by id through a hash of
    // places: a hash of thousands of originals themselves moves each one
    // again every time its storage grows. The list is shared by copies, as
    // a hash would be.
    QList<NativeOriginal> m_originals;
    QList<QUuid> m_ids; // of m_originals, in its order
    QHash<QUuid, qsizetype> m_byId;
};

} // namespace davu
