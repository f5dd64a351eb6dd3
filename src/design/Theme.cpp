/*
 * Decides whether the application and each widget are light or dark, and reruns registered colour
 * closures when that changes. The effective value comes from an explicit choice or else from the
 * system; a change updates the application palette at once and then emits a signal. ThemeCenter
 * answers that signal from the event loop by running its stored closures. A widget can override
 * the value for itself and its descendants, and each closure runs with its own view's appearance
 * on top of a drawing stack. All this state is global and has no locking, so it belongs to the GUI
 * thread.
 */
#include "design/Theme.h"

#include "design/DesignSettings.h"
#include "platform/ui/SystemAppearance.h"

#include <QApplication>
#include <QPalette>
#include <QTimer>
#include <vector>

namespace davu {
namespace {

const char* kAppearanceProperty = "davuAppearance";

// Empty means no explicit choice, so the system's preference decides.
std::optional<Appearance>& explicitAppAppearance()
{
    static std::optional<Appearance> value;
    return value;
}

// A stack, because one closure may start another drawing scope; the innermost appearance applies
// until its scope ends.
std::vector<Appearance>& drawingStack()
{
    static std::vector<Appearance> stack;
    return stack;
}

Appearance lastEffective = Appearance::light;
// False until the first value is computed; until then lastEffective is only a placeholder.
bool effectiveKnown = false;

Appearance computeEffective()
{
    if (explicitAppAppearance())
        return *explicitAppAppearance();
    return SystemAppearance::instance().prefersDark() ? Appearance::dark : Appearance::light;
}

// Stock widgets (menus, scroll bars, tool tips) take their colours from the
// application palette, so it follows the appearance too.
void applyApplicationPalette(Appearance a)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // Starts from the current palette, so roles not set below keep their colours.
    QPalette pal = QApplication::palette();
    auto set = [&](QPalette::ColorRole role, const DSColor& c) {
        pal.setColor(QPalette::All, role, c.resolve(a));
    };
    set(QPalette::Window, DSPalette::canvas());
    set(QPalette::WindowText, DSPalette::textPrimary());
    set(QPalette::Base, DSPalette::surface());
    set(QPalette::AlternateBase, DSPalette::subtleBackground());
    set(QPalette::Text, DSPalette::textPrimary());
    set(QPalette::Button, DSPalette::fill());
    set(QPalette::ButtonText, DSPalette::textPrimary());
    set(QPalette::Highlight, DSPalette::accent());
    set(QPalette::ToolTipBase, DSPalette::surface());
    set(QPalette::ToolTipText, DSPalette::textPrimary());
    set(QPalette::PlaceholderText, DSPalette::textTertiary());
    set(QPalette::Link, DSPalette::accent());
    set(QPalette::Mid, DSPalette::border());
    pal.setColor(QPalette::All, QPalette::HighlightedText, Qt::white);
    // These must follow the calls above: QPalette::All also writes the disabled group and would
    // overwrite them.
    pal.setColor(QPalette::Disabled, QPalette::Text, DSPalette::textTertiary().resolve(a));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, DSPalette::textTertiary().resolve(a));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, DSPalette::textTertiary().resolve(a));
    // Styles etch disabled text with Light drawn under it; on a dark ground a
    // light etching makes greyed-out items look brighter than live ones.
    pal.setColor(QPalette::Disabled, QPalette::Light, DSPalette::surface().resolve(a));
    QApplication::setPalette(pal);
}

// Called whenever something the effective appearance depends on changed;
// only a new value counts as a change.
void effectiveMayHaveChanged()
{
    const Appearance now = computeEffective();
    if (effectiveKnown && now == lastEffective)
        return;
    effectiveKnown = true;
    lastEffective = now;
    // The palette is replaced before the signal, so its receivers already see the new colours.
    applyApplicationPalette(now);
    emit AppearanceSignals::instance().effectiveAppearanceChanged();
}

} // namespace

// Created on first use together with its link to the system's change signal, and never deleted.
// Code that needs to follow system changes must have called this once, which is why the functions
// below do so first.
AppearanceSignals& AppearanceSignals::instance()
{
    static AppearanceSignals* shared = [] {
        auto* s = new AppearanceSignals;
        QObject::connect(&SystemAppearance::instance(), &SystemAppearance::changed, s,
                         [] { effectiveMayHaveChanged(); });
        return s;
    }();
    return *shared;
}

std::optional<AppTheme> AppTheme::fromRawValue(int raw)
{
    switch (raw) {
    case 0: return AppTheme(system);
    case 1: return AppTheme(light);
    case 2: return AppTheme(dark);
    default: return std::nullopt;
    }
}

AppTheme AppTheme::current()
{
    const std::optional<qint64> stored = designsettings::readInteger(QStringLiteral("appTheme"));
    if (stored == 1)
        return light;
    if (stored == 2)
        return dark;
    // Nothing stored, 0 and unknown numbers such as 7 all mean following the system.
    return system;
}

void AppTheme::apply(AppTheme theme)
{
    designsettings::writeInteger(QStringLiteral("appTheme"), theme.rawValue());
    // Applies what is read back from the settings, so the running look agrees with what current()
    // returns.
    const AppTheme chosen = current();
    switch (chosen) {
    case light: setApplicationAppearance(Appearance::light); break;
    case dark: setApplicationAppearance(Appearance::dark); break;
    case system: setApplicationAppearance(std::nullopt); break;
    }
    ThemeCenter::shared();
}

std::optional<Appearance> applicationAppearance()
{
    return explicitAppAppearance();
}

void setApplicationAppearance(std::optional<Appearance> appearance)
{
    AppearanceSignals::instance();
    explicitAppAppearance() = appearance;
    effectiveMayHaveChanged();
}

// The first call computes the value and sets the palette without emitting a signal, since there is
// no earlier value to differ from. Later calls return the cached one, which
// effectiveMayHaveChanged keeps up to date.
Appearance effectiveApplicationAppearance()
{
    AppearanceSignals::instance();
    if (!effectiveKnown) {
        effectiveKnown = true;
        lastEffective = computeEffective();
        applyApplicationPalette(lastEffective);
    }
    return lastEffective;
}

void setViewAppearance(QWidget* view, std::optional<Appearance> appearance)
{
    if (!view)
        return;
    // Stores the enum value plus one, and viewAppearance reads 2 as dark; the two must change
    // together. An invalid QVariant removes the property, so the lookup goes on to the parent
    // again.
    if (appearance)
        view->setProperty(kAppearanceProperty, int(*appearance) + 1);
    else
        view->setProperty(kAppearanceProperty, QVariant());
    // Runs at once, unlike an application-wide change, so the closures have set their new colours
    // before the repaints are requested.
    ThemeCenter::shared().reapplyUnder(view);
    view->update();
    for (QWidget* child : view->findChildren<QWidget*>())
        child->update();
}

Appearance viewAppearance(const QWidget* view)
{
    // The nearest override wins, starting with the view itself. A light panel in a dark window
    // gives light for everything in it that has no override of its own. A null view falls through
    // to the application's value.
    for (const QWidget* v = view; v; v = v->parentWidget()) {
        const QVariant p = v->property(kAppearanceProperty);
        if (p.isValid())
            return p.toInt() == 2 ? Appearance::dark : Appearance::light;
    }
    return effectiveApplicationAppearance();
}

Appearance currentDrawingAppearance()
{
    if (!drawingStack().empty())
        return drawingStack().back();
    return effectiveApplicationAppearance();
}

void performAsCurrentDrawingAppearance(Appearance appearance, const std::function<void()>& work)
{
    drawingStack().push_back(appearance);
    // A destructor does the pop, so the stack is restored even if work throws.
    struct Pop {
        ~Pop() { drawingStack().pop_back(); }
    } pop;
    work();
}

QColor resolvedCGColor(const QWidget* view, const DSColor& color)
{
    return color.resolve(viewAppearance(view));
}

ThemeCenter& ThemeCenter::shared()
{
    static ThemeCenter* center = new ThemeCenter; // lives for the process
    return *center;
}

ThemeCenter::ThemeCenter()
{
    // Settles the effective value and the palette before connecting, so this first computation
    // does not cause a pass.
    effectiveApplicationAppearance();
    // Hop to the event loop: a change may arrive in the middle of other work.
    connect(&AppearanceSignals::instance(), &AppearanceSignals::effectiveAppearanceChanged, this,
            [this] { reapplyAll(); }, Qt::QueuedConnection);
}

QString ThemeCenter::entryKey(const QWidget* view, const QString& key)
{
    // The address and the key name one entry, so registering the same pair again replaces the
    // closure. An address reused by a new widget is harmless: its registration overwrites the old
    // entry, and an entry left under another key has a null view and is skipped.
    return QString::number(quintptr(view)) + QLatin1Char('#') + key;
}

void ThemeCenter::run(Entry& entry)
{
    QWidget* view = entry.view.data();
    if (!view || !entry.apply)
        return;
    const Apply apply = entry.apply; // the closure may replace its own entry
    performAsCurrentDrawingAppearance(viewAppearance(view), [&] { apply(view); });
}

// Stores the closure and also runs it at once, so the caller need not apply the colours
// separately.
void ThemeCenter::registerView(QWidget* view, const QString& key, Apply apply)
{
    if (!view)
        return;
    Entry& entry = m_entries[entryKey(view, key)];
    entry = Entry{view, std::move(apply)};
    // Runs a copy, because the closure may register views itself and change the map while it is
    // running.
    Entry copy = entry;
    run(copy);
}

void ThemeCenter::reapplyAll()
{
    // Drops entries whose widgets are gone; this is where the map shrinks.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.view.isNull())
            it = m_entries.erase(it);
        else
            ++it;
    }
    // Closures may register more entries; those count from the next pass.
    std::vector<Entry> pass;
    pass.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries)
        pass.push_back(entry);
    // A closure may destroy a widget that comes later in the pass; run checks the weak pointer
    // again and skips it.
    for (Entry& entry : pass)
        run(entry);
}

void ThemeCenter::reapplyUnder(QWidget* root)
{
    // Collected first and run afterwards, so closures that register entries cannot disturb the
    // loop over the map.
    std::vector<Entry> pass;
    for (const auto& [key, entry] : m_entries) {
        QWidget* v = entry.view.data();
        if (v && (v == root || root->isAncestorOf(v)))
            pass.push_back(entry);
    }
    for (Entry& entry : pass)
        run(entry);
}

} // namespace davu
