// The editor's request for a flattened copy: what is drawn from the
// document's own annotations, as the library's copy draws them, and what the
// editor draws itself.
#include "doctools/FlattenedExport.h"

#include "interchange/AppearanceLessAnnotations.h"
#include "interchange/NativeOriginals.h"
#include "interchange/NativePDFAnnotationConverter_Originals.h"
#include "interchange/NormalAppearance.h"
#include "interchange/PrivateKeys.h"
#include "interchange/ReadersLook.h"
#include "model/AudioAnnotation.h"
#include "model/FileAttachAnnotation.h"
#include "model/LinkAnnotation.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"

#include <algorithm>

namespace davu::FlattenedExport {

namespace {

// Another program's annotation the user left as it was read, with a drawing
// of its own: that drawing is what the other program shows, blend mode and
// all (highlights that multiply darken the text under them rather than
// cover it). Links, voice notes and files stay live annotations as the
// editor puts them on the copy; our own annotations keep the editor's
// drawing.
bool drawnFromItsAppearance(const NativeOriginal* original, const AnyAnnotation& model)
{
    if (!NativePDFAnnotationConverter::isUntouched(original, model))
        return false;
    if (model.is<LinkAnnotation>() || model.is<AudioAnnotation>() || model.is<FileAttachAnnotation>())
        return false;
    if (original->source.value(PrivateKeys::modelId).typeId() == QMetaType::QString)
        return false;
    return !normalAppearance(original->source).isNull();
}

// Another program's annotation its flags keep off the screen (Hidden,
// NoView) is left out of the copy, as readers leave it out of their drawing
// and the library's copy does; a change keeps the flags it was read with.
bool hiddenByItsFlags(const NativeOriginal* original)
{
    return original && !original->source.isNull()
           && !AppearanceLessAnnotations::isShownByItsFlags(original->source, PdfShownAnnotations::onScreen);
}

} // namespace

PdfResult<Request> editorRequest(const PdfDocument& document, const std::vector<AnyAnnotation>& annotations,
                                 const NativeOriginals& originals)
{
    using R = PdfResult<Request>;
    const int pages = document.pageCount();
    QList<PdfArrangedPage> order;
    for (int i = 0; i < pages; ++i) {
        PdfArrangedPage arranged;
        arranged.page = i;
        order.append(arranged);
    }
    // Per model, whether its native comes along and how many of its page's
    // copies are its own (the annotation, then a text box's frames).
    // Left out: -1.
    std::vector<int> carried(annotations.size(), 0);
    bool any = false;
    for (size_t i = 0; i < annotations.size(); ++i) {
        const AnyAnnotation& model = annotations[i];
        const NativeOriginal* original = originals.find(model.id());
        if (hiddenByItsFlags(original)) {
            carried[i] = -1;
            continue;
        }
        if (model.pageIndex() < 0 || model.pageIndex() >= pages || !drawnFromItsAppearance(original, model))
            continue;
        PdfArrangedPage& arranged = order[int(model.pageIndex())];
        arranged.offPage.append(original->source);
        arranged.offPage.append(original->folded);
        carried[i] = 1 + int(original->folded.size());
        any = true;
    }

    Request request;
    request.blendModes = originals.blendModes();
    // What the editor draws, as the canvas draws it: another program's
    // annotation without a drawing of its own as readers draw it.
    const AnnotationShowing showing = originals.showing();
    const auto drawn = [&showing](const AnyAnnotation& model) {
        return ReadersLook::drawn(model, showing).value_or(model);
    };
    if (!any) {
        PdfResult<PdfDocument> copy = document.clone();
        if (!copy.ok())
            return R::failure(copy.error());
        request.document = copy.value();
        for (size_t i = 0; i < annotations.size(); ++i)
            if (carried[i] == 0)
                request.annotations.push_back(drawn(annotations[i]));
        return request;
    }
    PdfResult<PdfArrangement> made = PdfDocument::arrange({document}, order);
    if (!made.ok())
        return R::failure(made.error());
    request.document = made.value().document;
    // The copies go back on their pages, in the order the editor draws
    // them, for the page drawing to take along; a model whose native did not
    // come along is drawn by the editor.
    const QList<PdfPage> copiedPages = request.document.pages();
    QList<qsizetype> next(pages, 0);
    for (size_t i = 0; i < annotations.size(); ++i) {
        const AnyAnnotation& model = annotations[i];
        if (carried[i] < 0)
            continue;
        if (carried[i] == 0) {
            request.annotations.push_back(drawn(model));
            continue;
        }
        const int p = int(model.pageIndex());
        const QList<PdfAnnotation> copies = made.value().offPage.value(p).mid(next[p], carried[i]);
        next[p] += carried[i];
        PdfPage page = copiedPages.value(p);
        const bool whole =
            copies.size() == carried[i] && !page.isNull()
            && std::none_of(copies.begin(), copies.end(), [](const PdfAnnotation& a) { return a.isNull(); });
        if (!whole || !page.addAnnotation(copies.front()).ok()) {
            request.annotations.push_back(drawn(model));
            continue;
        }
        for (qsizetype f = 1; f < copies.size(); ++f)
            page.addAnnotation(copies[f]);
    }
    return request;
}

} // namespace davu::FlattenedExport
