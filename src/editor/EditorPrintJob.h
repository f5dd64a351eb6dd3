#pragma once
// One print of a document, run off the UI thread: a worker renders each page
// and paints it into the printer as one picture, and the pages done and the
// outcome come back on the UI thread as signals.
//
// A print into a file is written to a private file beside the chosen one and
// renamed over it only when every page is in, so a cancelled or failed print
// leaves the folder as it was. A real printer is handed the job by Qt's print
// system when the worker ends it; a cancelled print stops at the page under
// way and sends no further page (Qt cannot take back the pages before it).
#include "interchange/SaveError.h"
#include "platform/pdf/PdfDocument.h"

#include <QObject>

#include <memory>

class QPrinter;

namespace davu {

class EditorPrintJob : public QObject {
    Q_OBJECT
public:
    // Prints pages `first` to `last` (0-based, inclusive) of `document` into
    // `printer`, both set up on the UI thread beforehand. From start() on
    // they belong to the worker: nothing else may touch them.
    EditorPrintJob(std::unique_ptr<QPrinter> printer, PdfDocument document, int first, int last,
                   QObject* parent = nullptr);
    // A print still running is cancelled and finishes on its own; no signal
    // reaches this object any more.
    ~EditorPrintJob() override;

    void start();
    // Stops the print at the page under way (its render is stopped too);
    // finished() then reports SaveErrorReason::Cancelled.
    void cancel();
    bool isRunning() const { return m_running; }
    int pageTotal() const;

signals:
    // After each page is in the printer: done of total, in order, 1 … total.
    void progressed(int done, int total);
    // Once, after the last progressed(): done, cancelled, or the failure.
    void finished(const davu::SaveStatus& status);

private:
    struct Shared;
    // The worker's part: every page into the printer, then the file in place.
    static SaveStatus printPages(Shared& job);
    void finish(const SaveStatus& status);

    std::shared_ptr<Shared> m_shared;
    bool m_running = false;
};

} // namespace davu
