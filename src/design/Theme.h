#pragma once

#include "design/DSPalette.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <unordered_map>

namespace davu {

// The user's appearance choice, stored under "appTheme".
class AppTheme {
public:
    enum Value { system = 0, light = 1, dark = 2 };
    constexpr AppTheme(Value v) : m_value(v) {}
    constexpr operator Value() const { return m_value; }
    constexpr int rawValue() const { return int(m_value); }
    static std::optional<AppTheme> fromRawValue(int raw);
    static constexpr std::array<Value, 3> allCases{system, light, dark};

    // The stored choice; absent or any value but 1 and 2 means system.
    static AppTheme current();
    // Stores the choice and applies it to the whole application.
    static void apply(AppTheme theme);

private:
    Value m_value;
};

// The application's own appearance: none follows the desktop.
std::optional<Appearance> applicationAppearance();
void setApplicationAppearance(std::optional<Appearance> appearance);
// What the application is drawn in now.
Appearance effectiveApplicationAppearance();

// An appearance set on one view and its descendants (the inline edit chrome
// and charts stay light); none removes it. Re-runs the theme hooks below it.
void setViewAppearance(QWidget* view, std::optional<Appearance> appearance);
// The appearance under which a view's colours are resolved: the nearest one
// set explicitly on the view or an ancestor, else the application's.
Appearance viewAppearance(const QWidget* view);

// The appearance dynamic colours resolve in while code runs; the application's
// when nothing is being performed under another one.
Appearance currentDrawingAppearance();
void performAsCurrentDrawingAppearance(Appearance appearance, const std::function<void()>& work);

// Reports changes of the effective appearance (new values only).
class AppearanceSignals : public QObject {
    Q_OBJECT
public:
    static AppearanceSignals& instance();
signals:
    void effectiveAppearanceChanged();
};

// The colour of a palette colour as it resolves for a view.
QColor resolvedCGColor(const QWidget* view, const DSColor& color);

// Re-colours views when the appearance changes. A view registers one closure
// per colour role; the closure runs at once and after every change of the
// application's effective appearance, with the view's appearance current.
class ThemeCenter : public QObject {
    Q_OBJECT
public:
    using Apply = std::function<void(QWidget*)>;
    struct Entry {
        QPointer<QWidget> view;
        Apply apply;
    };

    static ThemeCenter& shared();

    void registerView(QWidget* view, const QString& key, Apply apply);
    void reapplyAll();
    // Re-runs the closures of one view and its descendants.
    void reapplyUnder(QWidget* root);

    const std::unordered_map<QString, Entry>& entries() const { return m_entries; }

private:
    ThemeCenter();
    void effectiveAppearanceChanged();
    static QString entryKey(const QWidget* view, const QString& key);
    void run(Entry& entry);

    std::unordered_map<QString, Entry> m_entries;
};

} // namespace davu

