// A file of many annotated pages is read off the UI thread in parts, each
// part a range of pages of its own copy: what the parts bring together is
// what one walk of the whole document brings, objects listed twice included
// (they are read by no one, wherever the other listing is).
#include "editor/EditorDetachedImport.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "model/ImageStorageService.h"
#include "platform/pdf/PdfObject.h"

#include "support/RawObjectsPdf.h"
#include "support/TempEnvironment.h"

#include <QFile>
#include <QThread>

#include <set>
#include <utility>

#include <gtest/gtest.h>

using namespace davu;

namespace {

constexpr int kPages = 70;

// `kPages` pages, each with a square of its own; a circle listed on the
// first and the last page, and another listed twice on a middle page.
QByteArray sharedListingsPdf(int* acrossParts, int* twiceOnOnePage)
{
    QList<QByteArray> bodies;
    const auto object = [&](const QByteArray& body) {
        bodies.append(body);
        return int(bodies.size());
    };
    // Numbers: 1 catalog, 2 page tree, 3 and 4 the circles, then per page
    // its square and the page.
    const auto pageNumber = [](int i) { return 5 + 2 * i + 1; };
    QByteArray kids;
    for (int i = 0; i < kPages; ++i)
        kids += QByteArray::number(pageNumber(i)) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(kPages) + " >>");
    *acrossParts = object("<< /Type /Annot /Subtype /Circle /Rect [300 300 400 400] /C [0 0 1] /F 4 >>");
    *twiceOnOnePage = object("<< /Type /Annot /Subtype /Circle /Rect [300 500 400 600] /C [0 1 0] /F 4 >>");
    for (int i = 0; i < kPages; ++i) {
        const int square = object("<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /C [1 0 0] /F 4 >>");
        QByteArray annots = QByteArray::number(square) + " 0 R";
        if (i == 0 || i == kPages - 1)
            annots += " " + QByteArray::number(*acrossParts) + " 0 R";
        if (i == kPages / 2)
            annots +=
                " " + QByteArray::number(*twiceOnOnePage) + " 0 R " + QByteArray::number(*twiceOnOnePage) + " 0 R";
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>");
    }
    return test::rawObjectsPdf(bodies);
}

} // namespace

TEST(EditorImportInParts, PartsReadWhatOneWalkReadsAndLeaveObjectsListedTwice)
{
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "one processor: the file is read in one walk";
    test::TempEnvironment env;
    int acrossParts = 0, twiceOnOnePage = 0;
    const QByteArray bytes = sharedListingsPdf(&acrossParts, &twiceOnOnePage);
    const QString path = env.root() + QStringLiteral("/shared-listings.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    ImageStorageService images;

    std::set<std::pair<int, int>> inOneWalk; // page, object number
    for (const auto& e : NativePDFAnnotationConverter::extractWithSources(opened.value(), &images))
        inOneWalk.emplace(int(e.model.pageIndex()), PdfObject::annotationDictionary(e.source).objectNumber());
    const std::optional<std::vector<EditorDetachedImport::Read>> reads =
        EditorDetachedImport::readCopy(opened.value(), &images);
    ASSERT_TRUE(reads.has_value());
    std::set<std::pair<int, int>> inParts;
    for (const EditorDetachedImport::Read& read : *reads)
        inParts.emplace(read.page, read.source);

    EXPECT_EQ(inParts, inOneWalk);
    EXPECT_EQ(inParts.size(), size_t(kPages));
    for (const auto& [page, number] : inParts) {
        EXPECT_NE(number, acrossParts) << "page " << page;
        EXPECT_NE(number, twiceOnOnePage) << "page " << page;
    }
}
