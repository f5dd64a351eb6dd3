#pragma once
// Work that reads a whole file or makes the pictures a sidecar names, run
// off the UI thread while a save waits for it: the window stays drawn and
// answers what only moves through the document (scrolling, the keys that
// page and move, the pointer's moves); what would change, save or close it
// is not taken until the save is over. Once the wait takes a moment a note
// over the window says what is being read.
#include <QString>

#include <functional>

class QWidget;

namespace davu {

// Runs `work` on the background pool and returns once it has returned.
void waitWhileReading(QWidget* host, const QString& note, const std::function<void()>& work);

} // namespace davu
