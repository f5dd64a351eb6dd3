// MuPDF's repair flag held for a while (PdfRepairFlagHeld.h).
#include "PdfRepairFlagHeld.h"

namespace davu::detail {

RepairFlagHeld::RepairFlagHeld(pdf_document* doc, Reading reading) : m_doc(doc), m_was(doc->repair_attempted)
{
    doc->repair_attempted = reading == repairsHeldOff ? 1 : 0;
}

RepairFlagHeld::~RepairFlagHeld()
{
    m_doc->repair_attempted = m_was;
}

} // namespace davu::detail
