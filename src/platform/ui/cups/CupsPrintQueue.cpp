// The printing module: finished PDFs to CUPS, sent from memory (a protected
// document's pages never land in a plain file on the way).
#include "platform/core/PlatformModule.h"
#include "platform/ui/PrintQueue.h"

#include <cups/cups.h>

#include <algorithm>

namespace davu {

namespace {

// CUPS keeps only its latest error, so this has to run before another CUPS call replaces it.
QString lastCupsError(const char* step)
{
    const char* said = cupsLastErrorString();
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(step),
                                        said && *said ? QString::fromUtf8(said) : QStringLiteral("no reason given"));
}

class CupsPrintQueue : public PrintQueue {
public:
    QString submit(const Job& job, const QByteArray& pdf) override
    {
        // A printer may be given as queue/instance; "Office/draft" submits to the queue "Office".
        const QByteArray queue = job.printer.section(QLatin1Char('/'), 0, 0).toUtf8();
        const QByteArray title = job.title.toUtf8();
        if (queue.isEmpty())
            return QStringLiteral("no printer chosen");
        cups_option_t* options = nullptr;
        int count = 0;
        // cupsAddOption may move the array and returns the new count, so both are fed back in on
        // each round.
        for (const auto& [name, value] : job.options)
            count = cupsAddOption(name.constData(), value.constData(), count, &options);
        const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), title.constData(), count, options);
        // The options are needed only to create the job and are freed before the result is
        // checked, so a refusal does not leak them.
        cupsFreeOptions(count, options);
        if (id <= 0)
            return lastCupsError("the print service refused the job");
        // From here on a job exists, and a failure must cancel it. The reason is read first, since
        // the cancel is a CUPS call that sets its own last error.
        const auto withdraw = [&](const char* step) {
            const QString why = lastCupsError(step);
            cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), id, 0);
            return why;
        };
        // The final 1 marks this as the job's last document.
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), id, title.constData(), CUPS_FORMAT_PDF, 1)
            != HTTP_STATUS_CONTINUE)
            return withdraw("the print service did not take the pages");
        constexpr qsizetype block = 64 * 1024;
        for (qsizetype at = 0; at < pdf.size(); at += block) {
            // A PDF of 150000 bytes goes out as 65536, 65536 and 18928 bytes.
            const size_t length = size_t(std::min(block, pdf.size() - at));
            if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData() + at, length) != HTTP_STATUS_CONTINUE) {
                cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
                return withdraw("sending the pages failed");
            }
        }
        // The successful IPP statuses are the low codes up to this one; a higher code is a
        // refusal.
        if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
            return withdraw("the print service did not accept the pages");
        // An empty string means success; every failure above returns a text.
        return {};
    }
};

} // namespace

} // namespace davu

DAVU_MODULE_ENTRY(davuPrintQueue, davu::PrintQueue, davu::CupsPrintQueue)
