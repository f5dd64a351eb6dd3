#pragma once

#include "support/RawObjectsPdf.h"

#include <QByteArray>
#include <QList>

namespace davu::test {

// A 100 x 100 point page whose content draws form `depth`, where each form
// draws the one below it four times and form 0 fills a blue square with a
// red one inside (or runs `leaf`): 4^depth fills from a file of a few
// kilobytes. `pageEntries` go into the page's dictionary.
inline QByteArray slowRenderingPdf(int depth = 14,
                                   const QByteArray& leaf = "0 0 1 rg 0 0 100 100 re f 1 0 0 rg 10 10 80 80 re f",
                                   const QByteArray& pageEntries = {})
{
    QList<QByteArray> objects; // object i + 1
    auto stream = [](const QByteArray& dict, const QByteArray& data) {
        return "<< " + dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    const int firstForm = 5;
    objects << "<< /Type /Catalog /Pages 2 0 R >>"
            << "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
            << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] " + pageEntries
                   + (pageEntries.isEmpty() ? "" : " ") + "/Contents 4 0 R /Resources << /XObject << /X "
                   + QByteArray::number(firstForm + depth) + " 0 R >> >> >>"
            << stream("", "/X Do");
    objects << stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", leaf);
    for (int k = 1; k <= depth; ++k)
        objects << stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /X "
                              + QByteArray::number(firstForm + k - 1) + " 0 R >> >>",
                          "/X Do /X Do /X Do /X Do");
    return rawObjectsPdf(objects);
}

} // namespace davu::test
