#pragma once
// The system print dialog for a document of a given number of pages: the
// printer or a file, the pages (from … to, or for a printer a list such as
// "1-3, 7"), copies and paper.
#include <QPrintDialog>

namespace davu {

class EditorPrintDialog : public QPrintDialog {
    Q_OBJECT
public:
    EditorPrintDialog(QPrinter* printer, int pageCount, QWidget* parent = nullptr);

    void accept() override;
};

} // namespace davu
