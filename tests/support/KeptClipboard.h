#pragma once
// The clipboard belongs to the whole test process. A test that copies, or
// whose menus depend on what can be pasted, sets what it found aside: it
// runs with an empty clipboard, and what was there comes back when it ends.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace davu::test {

class KeptClipboard {
public:
    KeptClipboard()
    {
        if (const QMimeData* now = QGuiApplication::clipboard()->mimeData()) {
            for (const QString& format : now->formats()) {
                if (!m_kept)
                    m_kept = std::make_unique<QMimeData>();
                m_kept->setData(format, now->data(format));
            }
        }
        QGuiApplication::clipboard()->clear();
    }
    ~KeptClipboard()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (m_kept)
            clipboard->setMimeData(m_kept.release()); // the clipboard takes it
        else
            clipboard->clear();
    }
    KeptClipboard(const KeptClipboard&) = delete;
    KeptClipboard& operator=(const KeptClipboard&) = delete;

private:
    std::unique_ptr<QMimeData> m_kept;
};

} // namespace davu::test
