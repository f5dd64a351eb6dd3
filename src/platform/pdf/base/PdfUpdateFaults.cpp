/*
 * Keeps one process-wide callback behind a mutex, with an atomic flag that lets any() answer
 * without locking.
 */
#include "PdfUpdateFaults.h"

#include <atomic>
#include <mutex>

namespace davu {

namespace {

std::mutex faultLock;
std::atomic<bool> faultSet{false};
PdfUpdateFaults::RowFault& rowFault()
{
    static PdfUpdateFaults::RowFault fault;
    return fault;
}

} // namespace

void PdfUpdateFaults::set(RowFault fault)
{
    const std::lock_guard<std::mutex> lock(faultLock);
    rowFault() = std::move(fault);
    faultSet.store(bool(rowFault()), std::memory_order_release);
}

bool PdfUpdateFaults::any()
{
    return faultSet.load(std::memory_order_acquire);
}

void PdfUpdateFaults::apply(int num, Row& row)
{
    // Held while the fault runs, so the fault must not call set or apply itself.
    const std::lock_guard<std::mutex> lock(faultLock);
    if (rowFault())
        rowFault()(num, row);
}

} // namespace davu
