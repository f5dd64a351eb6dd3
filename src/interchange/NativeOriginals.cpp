/*
 * Keeps, for each model id, the native annotation and the model built from it, and answers what a
 * save or the display needs to know about them. Both add overloads end in place, which takes the
 * readers' look and either replaces the entry of a known id or appends a new one. The list, the id
 * list and the hash of positions describe the same entries and must change together. blendModes
 * and showing walk the list through static per-entry functions, which also serve callers that add
 * in slices. fromMarked fills a new collection by matching the ids saved in a document with given
 * models.
 */
#include "interchange/NativeOriginals.h"

#include "interchange/AppearanceBlendMode.h"
#include "interchange/AppearanceLessAnnotations.h"
#include "interchange/NormalAppearance.h"
#include "interchange/PrivateKeys.h"
#include "interchange/ReadersLook.h"
#include "platform/pdf/PdfPage.h"

#include <algorithm>

namespace davu {

void NativeOriginals::add(NativeOriginal original)
{
    // Copied out first, so that place holds no reference into the original it moves away.
    const QUuid id = original.asRead.id();
    place(id, std::move(original));
}

void NativeOriginals::add(const QUuid& id, NativeOriginal original)
{
    place(id, std::move(original));
}

void NativeOriginals::place(const QUuid& id, NativeOriginal&& original)
{
    // With lookTaken set, an empty look is an answer in itself and stays empty.
    if (!original.readersLook && !original.lookTaken)
        original.readersLook = ReadersLook::of(original);
    // A known id keeps its position, so m_ids and the hash stay right without being touched.
    if (const auto it = m_byId.constFind(id); it != m_byId.constEnd()) {
        m_originals[*it] = std::move(original);
        return;
    }
    // The size before the append is the new entry's position: with three originals held, the
    // fourth gets 3. Appending first would store a position one too high.
    m_byId.insert(id, m_originals.size());
    m_ids.append(id);
    m_originals.append(std::move(original));
}

// The pointer leads into the list, so a later add may invalidate it; use it before adding more.
const NativeOriginal* NativeOriginals::find(const QUuid& id) const
{
    const auto it = m_byId.constFind(id);
    return it == m_byId.constEnd() ? nullptr : &m_originals.at(*it);
}

// A linear scan that compares `source` only; an annotation held in `folded` is not found.
bool NativeOriginals::hasSource(const PdfAnnotation& annotation) const
{
    return std::any_of(m_originals.cbegin(), m_originals.cend(),
                       [&annotation](const NativeOriginal& o) { return o.source == annotation; });
}

std::set<int> NativeOriginals::pages() const
{
    std::set<int> out;
    for (const NativeOriginal& original : m_originals)
        out.insert(int(original.asRead.pageIndex()));
    return out;
}

BlendModes NativeOriginals::blendModes() const
{
    BlendModes out;
    // The id comes from m_ids, not from `asRead`, because an original may be filed under the id of
    // a copy.
    for (qsizetype i = 0; i < m_originals.size(); ++i)
        listBlendMode(m_ids.at(i), m_originals.at(i), out);
    return out;
}

void NativeOriginals::listBlendMode(const QUuid& id, const NativeOriginal& original, BlendModes& into)
{
    // A mode taken earlier is used as it is; otherwise it is read from the source now.
    if (const BlendMode mode = original.blendMode ? *original.blendMode : listedBlendMode(original.source);
        mode != BlendMode::normal)
        into.insert(id, mode);
}

BlendMode NativeOriginals::listedBlendMode(const PdfAnnotation& source)
{
    // Our own annotations keep the editor's drawing (their saved
    // appearance multiplies only for other readers' sake). We write none
    // without an appearance: such a one is another program's, written back
    // as it was read.
    if (source.isNull())
        return BlendMode::normal;
    if (source.value(PrivateKeys::modelId).typeId() == QMetaType::QString && !normalAppearance(source).isNull())
        return BlendMode::normal;
    return AppearanceBlendMode::read(source);
}

AnnotationShowing NativeOriginals::showing() const
{
    AnnotationShowing out;
    for (qsizetype i = 0; i < m_originals.size(); ++i)
        listShowing(m_ids.at(i), m_originals.at(i), out);
    return out;
}

void NativeOriginals::listShowing(const QUuid& id, const NativeOriginal& original, AnnotationShowing& into)
{
    if (original.source.isNull())
        return;
    into.clippedToPage.insert(id);
    // Hidden is decided first, so a model readers hide is not listed with a readers' look as well.
    if (!AppearanceLessAnnotations::isShownByItsFlags(original.source, PdfShownAnnotations::onScreen))
        into.hidden.insert(id);
    else if (original.readersLook)
        into.drawnByReaders.insert(id, {original.asRead, *original.readersLook});
}

NativeOriginals NativeOriginals::fromMarked(const PdfDocument& document, const std::vector<AnyAnnotation>& models)
{
    NativeOriginals originals;
    if (document.isNull() || models.empty())
        return originals;
    // Holds pointers into `models`, which outlives them here; if two models share an id, the later
    // one is used.
    QHash<QUuid, const AnyAnnotation*> byId;
    for (const AnyAnnotation& model : models)
        byId.insert(model.id(), &model);
    for (const int i : document.pagesWithAnnotations()) {
        const PdfPage page = document.page(i);
        for (const PdfAnnotation& native : page.annotations()) {
            const QVariant mark = native.value(PrivateKeys::modelId);
            if (mark.typeId() != QMetaType::QString)
                continue;
            // Text that is not a UUID gives a null id, which the check below skips.
            const QUuid id(mark.toString());
            const auto model = byId.constFind(id);
            if (id.isNull() || model == byId.constEnd())
                continue;
            // A text box's frame carries its box's id.
            const auto place = originals.m_byId.constFind(id);
            if (place == originals.m_byId.constEnd()) {
                originals.add({**model, native, {}});
                continue;
            }
            // A second annotation with the same id joins the first only as a Square and FreeText
            // pair. Whichever comes first on the page, the FreeText ends up as `source` and the
            // Square in `folded`; any other repeat is ignored and the first stays.
            NativeOriginal* existing = &originals.m_originals[*place];
            if (native.type() == QLatin1String("Square") && existing->source.type() == QLatin1String("FreeText")) {
                existing->folded.append(native);
            } else if (native.type() == QLatin1String("FreeText")
                       && existing->source.type() == QLatin1String("Square")) {
                existing->folded.append(existing->source);
                existing->source = native;
            }
        }
    }
    return originals;
}

} // namespace davu
