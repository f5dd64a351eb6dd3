#pragma once

#include <QByteArray>
#include <map>

#include "pdfraw/PDFRawError.h"
#include "pdfraw/PDFRawFile.h"

#include <gtest/gtest.h>

#include <ostream>

namespace davu {
inline void PrintTo(const PDFRawError& e, std::ostream* os)
{
    *os << e.description().toStdString();
}
} // namespace davu

namespace davu::test {

// Parses bytes the test expects to be a valid file; a failure is reported
// with the reader's own description.
inline PDFRawFile parseOk(const QByteArray& bytes)
{
    auto r = PDFRawFile::parse(bytes);
    if (!r.ok())
        ADD_FAILURE() << r.error().description().toStdString();
    return std::move(r).value();
}

// Builds PDF byte layouts by hand, with correct offsets, for reader and
// writer tests that need exact control (revisions, free entries, damage).
class RawPdfBuilder {
public:
    RawPdfBuilder& object(int num, const QByteArray& body, int gen = 0)
    {
        m_objects[num] = {gen, body};
        return *this;
    }

    // One revision: header, objects, one xref subsection from 0 to the highest
    // number (missing numbers free), trailer with /Root 1 0 R unless the extra
    // text supplies its own keys.
    QByteArray build(const QByteArray& trailerExtra = {}, int size = -1) const
    {
        QByteArray out = "%PDF-1.4\n";
        std::map<int, qsizetype> offsets;
        for (const auto& [num, obj] : m_objects) {
            offsets[num] = out.size();
            out += QByteArray::number(num) + " " + QByteArray::number(obj.first) + " obj\n" + obj.second + "\nendobj\n";
        }
        const int highest = m_objects.empty() ? 0 : m_objects.rbegin()->first;
        const qsizetype xref = out.size();
        out += "xref\n0 " + QByteArray::number(highest + 1) + "\n";
        for (int i = 0; i <= highest; ++i) {
            auto it = offsets.find(i);
            if (it == offsets.end())
                out += "0000000000 65535 f \n";
            else
                out += QByteArray::number(it->second).rightJustified(10, '0') + " "
                    + QByteArray::number(m_objects.at(i).first).rightJustified(5, '0') + " n \n";
        }
        out += "trailer\n<< /Size " + QByteArray::number(size >= 0 ? size : highest + 1);
        if (!trailerExtra.contains("/Root"))
            out += " /Root 1 0 R";
        out += " " + trailerExtra + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return out;
    }

    // A minimal catalog, page tree and `count` pages of 612 x 792.
    static RawPdfBuilder simpleDocument(int count = 1)
    {
        RawPdfBuilder b;
        b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        QByteArray kids;
        for (int i = 0; i < count; ++i)
            kids += QByteArray::number(3 + i) + " 0 R ";
        b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count)
                        + " /MediaBox [0 0 612 792] >>");
        for (int i = 0; i < count; ++i)
            b.object(3 + i, "<< /Type /Page /Parent 2 0 R >>");
        return b;
    }

private:
    std::map<int, std::pair<int, QByteArray>> m_objects;
};

} // namespace davu::test
