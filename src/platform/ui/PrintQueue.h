#pragma once
// What the printing module implements: handing a finished PDF to a printer
// of the system's print service (CUPS). libcups brings the network and
// encryption libraries with it, so it is loaded the first time a print goes
// to a printer, never at start.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace davu {

class PrintQueue {
public:
    static constexpr const char* module = "davu_cups";
    static constexpr const char* entry = "davuPrintQueue";

    struct Job {
        // The destination as the print dialog names it: "queue" or
        // "queue/instance" (the instance names only saved defaults).
        QString printer;
        QString title;
        // The print service's job options, in order; a later one of the same
        // name wins.
        QList<QPair<QByteArray, QByteArray>> options;
    };

    virtual ~PrintQueue() = default;
    // Sends `pdf` as one job to the job's printer, from any thread. Empty
    // when the service took it; else why not, in the service's words. A job
    // that fails part way is withdrawn.
    virtual QString submit(const Job& job, const QByteArray& pdf) = 0;
};

} // namespace davu
