#pragma once
// What the user reads about a save, an export or a compression that did not
// complete: one catalog text per reason.
#include "interchange/SaveError.h"

#include <QString>

namespace davu {

// The catalog's text for the reason; empty for a cancelled save, which the
// user asked for and which shows nothing.
QString saveErrorText(SaveErrorReason reason);
// The same for one error; a write the file system refused names the
// system's cause instead ("No space left on device", "Read-only file
// system"), unless that is a permission the reason's text names already.
QString saveErrorText(const SaveError& error);

} // namespace davu
