#pragma once

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

#include "platform/PdfTestTools.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/RawObjectsPdf.h"

namespace davu::test {

// One 612 x 792 page whose /Annots holds the given annotation dictionaries
// as objects 4, 5, …; the extra objects follow them, so the first extra
// object is number 4 + annots.size().
inline QByteArray annotatedPdf(const QList<QByteArray>& annots, const QList<QByteArray>& extra = {})
{
    QByteArray refs;
    for (qsizetype i = 0; i < annots.size(); ++i)
        refs += QByteArray::number(4 + i) + " 0 R ";
    QList<QByteArray> bodies{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + refs + "] >>",
    };
    bodies += annots;
    bodies += extra;
    return rawObjectsPdf(bodies);
}

// An appearance stream object: a Form with the given content and resources.
inline QByteArray appearanceForm(const QByteArray& content, const QByteArray& bbox,
                                 const QByteArray& resources = "<< >>", const QByteArray& extra = {})
{
    return rawStream(content, "/Type /XObject /Subtype /Form /BBox [" + bbox + "] /Resources " + resources + " " + extra);
}

// The first annotation of page 0.
inline PdfAnnotation firstAnnotation(const PdfDocument& doc)
{
    const QList<PdfAnnotation> annots = doc.isNull() ? QList<PdfAnnotation>() : doc.page(0).annotations();
    return annots.isEmpty() ? PdfAnnotation() : annots.front();
}

// A page holding one annotation made from `dict`, and that annotation.
struct OneAnnotation {
    PdfDocument doc;
    PdfAnnotation annotation;
    explicit OneAnnotation(const QByteArray& dict, const QList<QByteArray>& extra = {})
        : doc(openPdf(annotatedPdf({dict}, extra))), annotation(firstAnnotation(doc))
    {
    }
    PdfPage page() const { return doc.page(0); }
};

inline QByteArray annot(const char* subtype, const QByteArray& rect, const QByteArray& entries = {})
{
    return "<< /Type /Annot /Subtype /" + QByteArray(subtype) + " /Rect [" + rect + "] " + entries + " >>";
}

} // namespace davu::test
