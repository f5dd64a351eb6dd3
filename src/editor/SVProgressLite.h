#pragma once
// One transient message panel laid over a host view: the editor's toast.
#include <QPointer>
#include <QString>
#include <QWidget>



namespace davu {

class SVProgressLite {
public:
    // Lays a rounded message panel over the centre of host.
    static SVProgressLite show(QWidget* host, const QString& message);
    void dismiss();
    QWidget* panel() const { return m_panel; }

private:
    QPointer<QWidget> m_panel;
};

} // namespace davu
