#pragma once

#include "support/RawObjectsPdf.h"

#include <QByteArray>
#include <QList>

namespace davu::test {

// A one-page PDF whose /Resources /Font holds /F1, /F2 ... with the given
// object bodies (objects from 5 on), drawing `content`. Extra objects follow
// the fonts and are numbered on from there.
inline QByteArray pageWithFonts(const QList<QByteArray>& fonts, const QByteArray& content,
                                const QList<QByteArray>& extra = {}, const QByteArray& extraResources = {})
{
    QByteArray fontDict = "<<";
    for (qsizetype i = 0; i < fonts.size(); ++i)
        fontDict += " /F" + QByteArray::number(i + 1) + " " + QByteArray::number(5 + i) + " 0 R";
    fontDict += " >>";
    QList<QByteArray> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font " + fontDict
            + " " + extraResources + " >> >>",
        rawStream(content),
    };
    bodies += fonts;
    bodies += extra;
    return rawObjectsPdf(bodies);
}

inline const QByteArray helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 /Widths ["
    "278 278 355 556 556 889 667 191 333 333 389 584 278 333 278 278 556 556 556 556 556 556 556 556 556 556 278 278 584 "
    "584 584 556 1015 667 667 722 722 667 611 778 722 278 500 667 556 833 722 778 667 778 722 667 611 722 667 944 667 667 "
    "611 278 278 278 469 556 333 556 556 500 556 556 278 556 556 222 222 500 222 833 556 556 556 556 333 500 278 556 500 "
    "722 500 500 500 334 260 334 584] /Encoding /WinAnsiEncoding >>";

} // namespace davu::test
