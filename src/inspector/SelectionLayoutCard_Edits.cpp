/*
 * Turns what the user types or presses in the card into changes of the stored annotation. commit()
 * reads a field with parseNumber(), ignores a number equal to the one shown, and has
 * editedAnnotation() work out a changed copy, which goes to the store only if its content differs.
 * rotateQuarter() and setLocked() are shorter routes to the same store. All three reload the card
 * before they call onChange, so a listener finds it up to date.
 */
#include "inspector/SelectionLayoutCard.h"

#include "design/DSInputField.h"
#include "model/AnnotationTransforms.h"
#include "tools/geometry/FrameGeometry.h"
#include "tools/controllers/SelectionActions.h"
#include "tools/geometry/SelectionPolicy.h"

#include <QLocale>
#include <cmath>

namespace davu {

namespace {

// Grouping is left out when writing and refused when reading, so a comma can mean decimals. In an
// English locale "1,234" fails here, and parseNumber() then reads it as 1.234.
QLocale ungroupedLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

// Strips the unit marks and inner spaces, then tries the user's locale first and the C locale
// second, with commas turned into points. " 12 pt " becomes "12"; "12,5" gives 12.5 in either kind
// of locale.
std::optional<double> SelectionLayoutCard::parseNumber(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QStringLiteral("°"));
    t.remove(QStringLiteral("pt"));
    t.remove(QLatin1Char(' '));
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = ungroupedLocale().toDouble(t, &ok);
    if (!ok) {
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        value = QLocale::c().toDouble(t, &ok);
    }
    // "inf" and "nan" read as numbers, but must never reach a frame or a rotation.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString SelectionLayoutCard::numberText(double value)
{
    // std::round takes halves away from zero: 12.25 becomes 122.5, then 123, then 12.3. A small
    // negative such as -0.04 becomes negative zero, which the next step replaces.
    double r = std::round(value * 10) / 10;
    if (r == 0)
        r = 0; // no "-0"
    if (!std::isfinite(r))
        return QString::number(r);
    // Whole numbers are written without a decimal, so 12 stays "12" while 12.3 keeps its one
    // digit.
    return ungroupedLocale().toString(r, 'f', r == std::trunc(r) ? 0 : 1);
}

// fmod keeps the sign and leaves a value strictly between -360 and 360, so one correction is
// enough. 270 becomes -90, -270 becomes 90, and -180 becomes 180 because the lower end is
// excluded.
double SelectionLayoutCard::normalizedRotation(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    if (d > 180)
        d -= 360;
    if (d <= -180)
        d += 360;
    if (std::abs(d) < 0.001)
        d = 0;
    return d;
}

// Works on a copy and touches neither the store nor the card; the result takes effect only when
// commit() stores it.
std::optional<AnyAnnotation> SelectionLayoutCard::editedAnnotation(const AnyAnnotation& a, Field field, double value,
                                                                   const std::optional<PageGeometry>& geometry)
{
    if (!std::isfinite(value))
        return std::nullopt;
    switch (field) {
    case Field::x:
    case Field::y: {
        if (!geometry)
            return std::nullopt;
        const QRectF u = uprightRect(geometry->rotation, a.bounds(), geometry->box);
        // The entry is a place, not a distance, so the move is its difference from the present
        // edge: with the left edge at 40, entering 100 moves by 60. uprightDelta() turns this
        // displayed move into page space.
        const QPointF d = field == Field::x ? uprightDelta(geometry->rotation, value - u.left(), 0)
                                            : uprightDelta(geometry->rotation, 0, value - u.top());
        return translatedAnnotation(a, d.x(), d.y());
    }
    case Field::width:
    case Field::height: {
        if (!geometry || value < 1)
            return std::nullopt;
        const QRectF u = uprightRect(geometry->rotation, a.bounds(), geometry->box);
        // Protects the divisions below. Written as a negated test, it also refuses sizes that are
        // NaN.
        if (!(u.width() > 0 && u.height() > 0))
            return std::nullopt;
        const bool keep = SelectionPolicy::locksAspectRatio(&a);
        QSizeF size;
        // With a locked ratio the other side follows: a 200 by 100 box given width 300 becomes 150
        // high. Otherwise that side is kept.
        if (field == Field::width)
            size = QSizeF(value, keep ? u.height() * value / u.width() : u.height());
        else
            size = QSizeF(keep ? u.width() * value / u.height() : u.width(), value);
        // The displayed top left corner stays in place, so the box grows or shrinks at its right
        // and bottom edges.
        const QRectF frame = pageRectFromUpright(geometry->rotation, QRectF(u.topLeft(), size), geometry->box);
        return SelectionActions::applyFrame(a, frame);
    }
    case Field::rotation: {
        // Annotations that turn by their vertices are refused here; rotateQuarter() serves them.
        if (!SelectionPolicy::isRotatable(&a) || SelectionPolicy::rotatesByVertices(&a))
            return std::nullopt;
        AnyAnnotation turned = a;
        turned.base().rotation = normalizedRotation(value);
        return turned;
    }
    }
    return std::nullopt;
}

void SelectionLayoutCard::commit(Field f)
{
    const auto store = m_store.lock();
    const auto a = selectedAnnotation();
    if (!store || !a || a->isLocked()) {
        reload();
        return;
    }
    const auto value = parseNumber(field(f)->text());
    if (!value) {
        reload();
        return;
    }
    const auto shownText = m_shown.constFind(int(f));
    // Numbers are compared, not texts, and with what was shown rather than what is stored. A
    // stored 12.34 shows as "12.3", and submitting the field untouched must not round the stored
    // value.
    if (shownText != m_shown.constEnd() && parseNumber(*shownText) == value) {
        reload();
        return;
    }
    const auto edited = editedAnnotation(*a, f, *value, geometryFor(*a));
    if (edited && !isSameAnnotationContent(*edited, *a))
        store->updateAnnotation(a->id(), *edited);
    // The stored value is written back even though the field still has the focus.
    m_shown.remove(int(f));
    reload();
    if (onChange)
        onChange();
}

// Applies only to an unlocked MeasureAnnotation. The turn is made on a copy, and when
// rotateQuarterTurn() returns false neither the store nor onChange hears of it.
void SelectionLayoutCard::rotateQuarter(bool clockwise)
{
    const auto store = m_store.lock();
    const auto a = selectedAnnotation();
    if (!store || !a || !a->is<MeasureAnnotation>() || a->isLocked())
        return;
    AnyAnnotation turned = *a;
    if (!turned.as<MeasureAnnotation>()->rotateQuarterTurn(clockwise))
        return;
    store->updateAnnotation(a->id(), turned);
    reload();
    if (onChange)
        onChange();
}

// Unlike the other edits this one does not stop at a locked annotation, as it must be able to
// unlock it.
void SelectionLayoutCard::setLocked(bool locked)
{
    const auto store = m_store.lock();
    const auto a = selectedAnnotation();
    if (store && a) {
        store->setLocked({a->id()}, locked);
        reload();
        if (onChange)
            onChange();
        return;
    }
    reload();
}

} // namespace davu
