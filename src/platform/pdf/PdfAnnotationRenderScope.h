#pragma once
// Reading the appearances of many annotations of one page (an import probes
// each one) would load the page, with all its annotations, once per
// annotation: quadratic in the annotations of a page. While a scope lives,
// PdfAnnotation::renderAppearance keeps the page it last loaded and finds
// annotations on it by object number. Adding or removing an annotation drops
// the kept page, so nothing is drawn from a stale list.
#include <memory>

namespace davu {

class PdfDocument;

class PdfAnnotationRenderScope {
public:
    explicit PdfAnnotationRenderScope(const PdfDocument& document);
    ~PdfAnnotationRenderScope();
    PdfAnnotationRenderScope(const PdfAnnotationRenderScope&) = delete;
    PdfAnnotationRenderScope& operator=(const PdfAnnotationRenderScope&) = delete;

    // While one stands on a thread, each document an appearance is drawn
    // from there, and that has no scope of its own, keeps its page and fonts
    // as under a scope until the batch ends: for drawings handed over
    // without their document (promised pictures), made a page at a time.
    // The fonts a thread's batches load are kept for its next ones.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        void* m_before;
    };

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace davu
