/*
 * Holds one replaceable callback for the process, which apply runs on the given row.
 */
#include "PdfUpdateFaults.h"

#include <mutex>

namespace davu {

namespace {

std::mutex faultLock;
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
}

void PdfUpdateFaults::apply(int num, Row& row)
{
    // The lock stays held during the callback, so it must not call set or apply.
    const std::lock_guard<std::mutex> lock(faultLock);
    if (rowFault())
        rowFault()(num, row);
}

} // namespace davu
