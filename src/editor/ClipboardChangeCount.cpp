/*
 * Counts the clipboard's dataChanged signals in one shared object, created on first call as a
 * child of the QGuiApplication, which must exist by then.
 */
#include "editor/ClipboardChangeCount.h"

#include <QClipboard>
#include <QGuiApplication>

namespace davu {

ClipboardChangeCount& ClipboardChangeCount::shared()
{
    static auto* counter = new ClipboardChangeCount;
    return *counter;
}

ClipboardChangeCount::ClipboardChangeCount()
    : QObject(QGuiApplication::instance())
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++m_count; });
}

} // namespace davu
