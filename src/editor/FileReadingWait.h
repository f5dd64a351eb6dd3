#pragma once
// Work that reads a whole file, run off the UI thread while a save waits for
// it: the window stays drawn (it takes no input meanwhile), and once the
// wait takes a moment a note over it says what is being read.
#include <QString>

#include <functional>

class QWidget;

namespace davu {

// Runs `work` on the background pool and returns once it has returned.
void waitWhileReading(QWidget* host, const QString& note, const std::function<void()>& work);

} // namespace davu
