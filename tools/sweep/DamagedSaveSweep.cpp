// Opens a PDF as the editor does and saves it as the editor's Save writes
// it, into another file: one line per file for tools/damaged-save-sweep.py.
//   damaged_save_sweep <input.pdf> <output.pdf>
// prints "pages <shown> unreadable <count> saved <0|1> <error>".
#include "interchange/NativePDFAnnotationConverter.h"
#include "platform/pdf/PdfDocument.h"

#include <QCoreApplication>

#include <cstdio>

using namespace davu;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: damaged_save_sweep <input.pdf> <output.pdf>\n");
        return 2;
    }
    PdfResult<PdfDocument> opened = PdfDocument::openFile(QString::fromLocal8Bit(argv[1]));
    if (!opened.ok() || opened.value().isLocked()) {
        std::printf("pages 0 unreadable 0 saved 0 does not open\n");
        return 0;
    }
    PdfDocument document = opened.value();
    const int pages = document.pageCount();
    const int unreadable = int(document.unreadablePages().size());
    const SaveStatus saved = NativePDFAnnotationConverter::save({}, document, QString::fromLocal8Bit(argv[2]));
    std::printf("pages %d unreadable %d saved %d %s\n", pages, unreadable, saved.ok() ? 1 : 0,
                saved.ok() ? "" : qPrintable(saved.error().detail.simplified()));
    return 0;
}
