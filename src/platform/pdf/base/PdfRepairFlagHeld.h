#pragma once

// Internal to src/platform/pdf: the one place that sets MuPDF's flag that
// it repaired a document, to hold its repair off or to have its writer
// append to a document it repaired. Reading the flag, to ask whether MuPDF
// repaired a document, is everyone's.

#include "MuContext.h"

namespace davu::detail {

// MuPDF repairs a document once, when an object fails to load: it rebuilds
// the table from what a scan of the file finds and sets the document's
// `repair_attempted`, which also keeps it from trying again. While one of
// these lives, that flag reads as it is told; after, as it did before, on
// every way out.
class RepairFlagHeld {
public:
    enum Reading {
        // MuPDF does not repair the document when an object fails to load:
        // a repair rebuilds the document from what it finds in the file,
        // which can change the pages the user sees. A write only reads the
        // open document.
        repairsHeldOff,
        // MuPDF's writer takes the document for one it did not repair (it
        // refuses to append to one it did). Nothing the writer reads may
        // then fail to load.
        unrepaired,
    };

    explicit RepairFlagHeld(pdf_document* doc, Reading reading = repairsHeldOff);
    ~RepairFlagHeld();
    RepairFlagHeld(const RepairFlagHeld&) = delete;
    RepairFlagHeld& operator=(const RepairFlagHeld&) = delete;

private:
    pdf_document* m_doc;
    int m_was;
};

} // namespace davu::detail
