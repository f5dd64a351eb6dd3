#pragma once

namespace davu {

// Process entry: sets up the Qt application and runs its event loop.
int runApplication(int argc, char* argv[]);

} // namespace davu
