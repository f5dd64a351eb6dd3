#pragma once
// The home window: the application's start window, holding the home view
// with its sidebar and pages. Its size is remembered; it always opens centred.
#include "home/HomeViewController.h"

#include <QMainWindow>

namespace davu {

class FileBrowserWindowController : public QMainWindow {
    Q_OBJECT
public:
    explicit FileBrowserWindowController(HomeServices services, QWidget* parent = nullptr);

    HomeViewController* home() const { return m_home; }
    // After an editor window closed: the dashboard's recent documents.
    void refreshRecents();

    static constexpr auto frameKey = "OrvikHomeWindow";

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void saveFrame();
    HomeViewController* m_home;
    bool m_restoring = true;
};

} // namespace davu
