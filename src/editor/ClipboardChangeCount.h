#pragma once
// The system clipboard's change count. Qt keeps none, so every change the
// application hears of is counted from the first use on.
#include <QObject>

namespace davu {

class ClipboardChangeCount : public QObject {
    Q_OBJECT
public:
    // Starts counting on first use; lives as long as the application.
    static ClipboardChangeCount& shared();
    qint64 value() const { return m_count; }

private:
    ClipboardChangeCount();
    qint64 m_count = 0;
};

} // namespace davu
