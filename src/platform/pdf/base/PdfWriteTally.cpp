#include "PdfWriteTally.h"

#include <atomic>

namespace davu {

namespace {
std::atomic<qint64> documentsWritten{0};
std::atomic<qint64> bytesWritten{0};
} // namespace

PdfWriteTally pdfWriteTally()
{
    return {documentsWritten.load(std::memory_order_relaxed), bytesWritten.load(std::memory_order_relaxed)};
}

void detail::tallyDocument()
{
    documentsWritten.fetch_add(1, std::memory_order_relaxed);
}

void detail::tallyWritten(qint64 bytes)
{
    bytesWritten.fetch_add(bytes, std::memory_order_relaxed);
}

} // namespace davu
