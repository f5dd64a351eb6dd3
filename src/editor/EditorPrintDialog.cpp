#include "editor/EditorPrintDialog.h"

#include <QLineEdit>
#include <QPageRanges>
#include <QPrinter>
#include <QRadioButton>

namespace davu {

EditorPrintDialog::EditorPrintDialog(QPrinter* printer, int pageCount, QWidget* parent) : QPrintDialog(printer, parent)
{
    setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile
               | QAbstractPrintDialog::PrintShowPageSize);
    setMinMax(1, pageCount);
}

void EditorPrintDialog::accept()
{
    // Qt 6.4 checks the Pages field by the ranges the printer holds before
    // it puts the field's ranges there, so it refuses every entry, "2-3" as
    // much as "x": the printer gets them first. A list that holds no page of
    // the document is refused as a malformed one is.
    const auto* pages = findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
    const auto* field = findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
    if (pages && field && pages->isChecked()) {
        const QPageRanges ranges = QPageRanges::fromString(field->text());
        printer()->setPageRanges(!ranges.isEmpty() && ranges.firstPage() <= maxPage() ? ranges : QPageRanges());
    }
    QPrintDialog::accept();
}

} // namespace davu
