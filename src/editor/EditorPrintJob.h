#pragma once
// One print of a document, run off the UI thread: a worker puts each page of
// the range onto a sheet of the chosen paper (EditorPrintDocument: vectors,
// annotations drawn in, text kept), and the PDF it makes goes into the chosen
// file or to the printer through the system's print service. The pages done
// and the outcome come back on the UI thread as signals.
//
// A print into a file is written once through the document's write path,
// checked to hold every sheet and only then published over the chosen file,
// so a cancelled or failed print leaves the folder as it was; the file holds
// the copies and the page order asked for, and finished() comes once it is
// there. A printer gets the PDF as one job once every page is placed,
// with the dialog's choices (paper, copies, collation, sides, order, colour
// and the print service's own options) as job options; a cancel before then
// sends nothing. Whether a Cancel came in time is known the moment it is
// made: either the print stops with nothing published, or the file was
// already going into place (or the job to the printer).
#include "interchange/SaveError.h"
#include "platform/pdf/PdfDocument.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPageLayout>
#include <QPair>
#include <QPrinter>
#include <QStringList>

#include <memory>
#include <vector>

namespace davu {

class EditorPrintJob : public QObject {
    Q_OBJECT
public:
    // What the print dialog chose, read off the printer on the UI thread.
    struct Settings {
        QString outputFile;  // a print into a PDF file; empty for a printer
        QString printerName; // the printer's queue (and instance)
        QString title;
        QPageLayout paper; // size, orientation, margins
        int copies = 1;
        bool collate = true;
        bool lastPageFirst = false;
        QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
        bool grayscale = false;
        // The print service's options the dialog collected, name then value.
        QStringList serviceOptions;

        static Settings of(QPrinter& printer);
        // The print service's job options for these choices. The pages
        // chosen are not among them: the job places those itself
        // (chosenPages).
        QList<QPair<QByteArray, QByteArray>> jobOptions() const;
    };

    // The pages (0-based, in order) of a document of `pageCount` pages the
    // dialog chose: its range or list of ranges (pages past the end left
    // out), else every page.
    static std::vector<int> chosenPages(const QPrinter& printer, int pageCount);

    // Prints `pages` (0-based, in order) of `document` as the printer, set
    // up on the UI thread beforehand, says. From start() on the document
    // belongs to the worker: nothing else may touch it.
    EditorPrintJob(std::unique_ptr<QPrinter> printer, PdfDocument document, std::vector<int> pages,
                   QObject* parent = nullptr);
    EditorPrintJob(Settings settings, PdfDocument document, std::vector<int> pages, QObject* parent = nullptr);
    // A print still running is cancelled and finishes on its own; no signal
    // reaches this object any more.
    ~EditorPrintJob() override;

    void start();

    enum class CancelOutcome {
        stopped, // nothing is published or sent; finished() reports
                 // Cancelled (or a failure that came first)
        tooLate, // the file was already going into place, or the job to the
                 // printer: finished() reports how that went
    };
    // Stops the print before its next page, while its file is written, or
    // at the latest just before the file is published (or the job sent).
    CancelOutcome cancel();
    bool isRunning() const { return m_running; }
    // The sheets the print puts out (every copy counted when it goes into a
    // file; the printer makes its copies itself).
    int pageTotal() const;
    const Settings& settings() const;

signals:
    // After each page is placed: done of total, in order, 1 … total.
    void progressed(int done, int total);
    // Once, after the last progressed(): done, cancelled, or the failure.
    void finished(const davu::SaveStatus& status);

private:
    struct Shared;
    // The worker's part: the pages onto paper, then the file in place or the
    // job handed to the printer.
    static SaveStatus printPages(Shared& job);
    void finish(const SaveStatus& status);

    std::shared_ptr<Shared> m_shared;
    bool m_running = false;
};

} // namespace davu
