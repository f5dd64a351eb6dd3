#include <gtest/gtest.h>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "PdfTestTools.h"
#include "support/RawObjectsPdf.h"

#include <QSet>

using namespace davu;
using namespace davu::test;

namespace {

// Two pages and a form: "name" (a field that is its own widget, page 1),
// "choice" (widgets 7 on page 1 and 8 on page 2), "data" (a field that
// never had a widget) and "parent" holding "child" (its own widget,
// object 11, page 2). "data", "name" and "child" are calculated, in that
// order.
QByteArray formFieldsPdf()
{
    return rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 9 0 R 10 0 R] /CO [9 0 R 5 0 R 11 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 200] >>",
        "<< /Type /Page /Parent 2 0 R /Annots [5 0 R 7 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /Annots [8 0 R 11 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [10 10 90 30] /P 3 0 R >>",
        "<< /FT /Btn /Ff 49152 /T (choice) /Kids [7 0 R 8 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /Rect [10 50 30 70] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /Rect [10 50 30 70] /P 4 0 R >>",
        "<< /FT /Tx /T (data) /V (kept) >>",
        "<< /T (parent) /Kids [11 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (child) /Parent 10 0 R /Rect [10 10 90 30] /P 4 0 R >>",
    });
}

// "name" of every named field in the form, "name(n)" for one with n kids, sorted.
QStringList fields(const PdfDocument& document)
{
    QStringList out;
    forEachField(PdfObject::catalog(document).get(u"AcroForm").get(u"Fields"), [&](const PdfObject& field, const QString&) {
        const std::optional<QString> name = field.get(u"T").toText();
        const int kids = field.get(u"Kids").size();
        if (name) // a widget under a field has no name of its own
            out << (kids ? QStringLiteral("%1(%2)").arg(*name).arg(kids) : *name);
        return true;
    });
    out.sort();
    return out;
}

// The names of the fields in the form's calculation order, in order.
QStringList calculationOrder(const PdfDocument& document)
{
    QStringList out;
    const PdfObject order = PdfObject::catalog(document).get(u"AcroForm").get(u"CO");
    for (int i = 0; i < order.size(); ++i)
        out << order.at(i).get(u"T").toText().value_or(QStringLiteral("?"));
    return out;
}

} // namespace

// Widgets removed from their pages take their fields along once a field
// has none left, and a parent left without fields goes too; a field with a
// widget still on a page stays, and so does one that never had a widget.
// The calculation order keeps the fields that stay.
TEST(PdfForm, FieldsGoWithTheirLastWidget)
{
    struct Case {
        const char* name;
        QSet<int> removed; // object numbers of the widgets taken off their pages
        QStringList left;
        QStringList calculated;
    };
    const Case cases[] = {
        {"nothing removed", {}, {"child", "choice(2)", "data", "name", "parent(1)"}, {"data", "name", "child"}},
        {"a field that is its own widget", {5}, {"child", "choice(2)", "data", "parent(1)"}, {"data", "child"}},
        {"one of two widgets", {7}, {"child", "choice(1)", "data", "name", "parent(1)"}, {"data", "name", "child"}},
        {"both widgets", {7, 8}, {"child", "data", "name", "parent(1)"}, {"data", "name", "child"}},
        {"the only field of a parent", {11}, {"choice(2)", "data", "name"}, {"data", "name"}},
        {"every widget", {5, 7, 8, 11}, {"data"}, {"data"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument document = openPdf(formFieldsPdf());
        for (int i = 0; i < document.pageCount(); ++i) {
            PdfPage page = document.page(i);
            for (const PdfAnnotation& annotation : page.annotations()) {
                if (c.removed.contains(PdfObject::annotationDictionary(annotation).objectNumber()))
                    ASSERT_TRUE(page.removeAnnotation(annotation).ok());
            }
        }
        ASSERT_TRUE(document.dropFieldsWithoutWidgets().ok());
        const PdfDocument saved = reopenPdf(document);
        EXPECT_EQ(fields(saved).join(u' ').toStdString(), c.left.join(u' ').toStdString());
        EXPECT_EQ(calculationOrder(saved).join(u' ').toStdString(), c.calculated.join(u' ').toStdString());
    }
}

// Assembling pages keeps the form's calculation order for the fields that
// come along, in the source's order whatever the order of the pages.
TEST(PdfForm, AssemblyKeepsTheCalculationOrder)
{
    struct Case {
        const char* name;
        QList<PdfPagePick> order;
        QStringList left;
        QStringList calculated;
    };
    const Case cases[] = {
        {"both pages", {{0, 0}, {0, 1}}, {"child", "choice(2)", "data", "name", "parent(1)"}, {"data", "name", "child"}},
        {"both pages, turned round", {{0, 1}, {0, 0}}, {"child", "choice(2)", "data", "name", "parent(1)"},
         {"data", "name", "child"}},
        {"the first page", {{0, 0}}, {"choice(1)", "data", "name"}, {"data", "name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfResult<PdfDocument> assembled = PdfDocument::assemble({openPdf(formFieldsPdf())}, c.order);
        ASSERT_TRUE(assembled.ok());
        const PdfDocument saved = reopenPdf(assembled.value());
        EXPECT_EQ(fields(saved).join(u' ').toStdString(), c.left.join(u' ').toStdString());
        EXPECT_EQ(calculationOrder(saved).join(u' ').toStdString(), c.calculated.join(u' ').toStdString());
    }
}
