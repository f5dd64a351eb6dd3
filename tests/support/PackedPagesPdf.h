#pragma once
// A PDF of a few text pages whose objects lie in object streams, as pdfTeX
// and qpdf write them, made in code: a document opened from it reads most of
// its objects, each page's among them, only when it first needs them.
#include "platform/pdf/PdfDocument.h"
#include "support/PdfFixtureBuilder.h"

#include <QByteArray>
#include <QStringList>

namespace davu::test {

// One page per text, each page showing its text; empty when it cannot be made.
inline QByteArray packedPagesPdf(const QStringList& texts)
{
    PdfFixtureBuilder builder;
    builder.setCompressContent(true);
    for (const QString& text : texts)
        builder.addPage(FixturePage{.lines = {text}});
    const PdfResult<PdfDocument> opened = PdfDocument::openData(builder.build());
    if (!opened.ok())
        return {};
    PdfWriteOptions packed;
    packed.layout = PdfLayout::Compact;
    return opened.value().writeToData(packed).valueOr({});
}

} // namespace davu::test
