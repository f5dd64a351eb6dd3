#pragma once

#include <QString>

namespace davu {

// Where the app keeps its own stores: sidecars, stored images, voice notes
// and attached files, each in a folder of the application's data folder.
// Earlier versions kept them in the user's Documents.
class StoreFolders {
public:
    // The store's folder, created when missing.
    static QString folder(const char* name);
    // Moves each store found in Documents into its folder here; what cannot
    // be moved stays where it was. Costs a look at four folders once done.
    static void moveFromDocuments();
};

} // namespace davu
