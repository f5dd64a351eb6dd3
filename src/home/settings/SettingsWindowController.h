#pragma once
// The settings window: the settings page without its title, made once and
// shown again by every later settings command.
#include <QMainWindow>

namespace davu {

class SettingsViewController;

class SettingsWindowController : public QMainWindow {
public:
    static SettingsWindowController& shared();
    SettingsViewController* page() const { return m_page; }
    void showAndActivate();

private:
    SettingsWindowController();
    SettingsViewController* m_page;
};

} // namespace davu
