#pragma once
// Shows files in the desktop's file manager with them selected
// (org.freedesktop.FileManager1); where no file manager answers, opens the
// containing folder instead. Never waits on the UI thread.
#include <QStringList>

namespace davu::FileManagerReveal {

void showInFolder(const QStringList& paths);

} // namespace davu::FileManagerReveal
