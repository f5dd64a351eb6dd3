#pragma once

#include "model/AnnotationStore.h"

#include <QHash>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace davu {

class DSButton;
class DSInputField;
class DSSectionCard;
class DSStackView;
class DSToggle;

// The inspector card that shows and edits the selected annotation's rotation, position,
// size and lock. Position and size are in the page as displayed: X from its left edge,
// Y down from its top edge, after the page's own rotation. Every edit is one undo step.
class SelectionLayoutCard : public QWidget {
public:
    enum class Field { rotation, x, y, width, height };
    struct PageGeometry {
        QRectF box;       // the displayed page box, in page space
        int rotation = 0; // degrees
    };
    using PageGeometryProvider = std::function<std::optional<PageGeometry>(qint64 pageIndex)>;

    explicit SelectionLayoutCard(QWidget* parent = nullptr);

    void setStore(const std::weak_ptr<AnnotationStore>& store) { m_store = store; }
    PageGeometryProvider pageGeometry;
    std::function<void()> onChange;

    void reload();
    void commit(Field field);
    void rotateQuarter(bool clockwise);
    void setLocked(bool locked);

    // A typed number: "45°", " 12 pt ", "1 234", "12,5"; none for anything else and for
    // values that are not finite.
    static std::optional<double> parseNumber(const QString& text);
    // One decimal at most, halves away from zero, no grouping, never "-0".
    static QString numberText(double value);
    // A rotation in (−180, 180]; magnitudes below 0.001 become 0.
    static double normalizedRotation(double degrees);
    // The annotation after entering value in field; none when the entry does not apply.
    static std::optional<AnyAnnotation> editedAnnotation(const AnyAnnotation& a, Field field, double value,
                                                         const std::optional<PageGeometry>& geometry);

    DSSectionCard* card() const { return m_card; }
    DSInputField* field(Field field) const;
    DSButton* leftButton() const { return m_leftButton; }
    DSButton* rightButton() const { return m_rightButton; }
    DSToggle* lockToggle() const { return m_lockToggle; }
    QWidget* lockedHint() const { return m_lockedHint; }
    QWidget* rotationRow() const { return m_rotationRow; }
    QWidget* quarterRow() const { return m_quarterRow; }
    QWidget* positionRow() const { return m_positionRow; }
    QWidget* sizeRow() const { return m_sizeRow; }

private:
    void build();
    QWidget* makeFieldRow(const QString& title, const QList<QWidget*>& views, int fieldWidth);
    QWidget* makePairRow(const QString& title, const QString& lead, DSInputField* first, const QString& middle,
                         const QString& second, DSInputField* secondField);
    void showText(Field field, const QString& text);
    std::optional<AnyAnnotation> selectedAnnotation() const;
    std::optional<PageGeometry> geometryFor(const AnyAnnotation& a) const;

    std::weak_ptr<AnnotationStore> m_store;
    DSSectionCard* m_card = nullptr;
    DSInputField* m_rotationField = nullptr;
    DSInputField* m_xField = nullptr;
    DSInputField* m_yField = nullptr;
    DSInputField* m_wField = nullptr;
    DSInputField* m_hField = nullptr;
    DSButton* m_leftButton = nullptr;
    DSButton* m_rightButton = nullptr;
    DSToggle* m_lockToggle = nullptr;
    QWidget* m_lockedHint = nullptr;
    QWidget* m_rotationRow = nullptr;
    QWidget* m_quarterRow = nullptr;
    QWidget* m_positionRow = nullptr;
    QWidget* m_sizeRow = nullptr;
    QHash<int, QString> m_shown;
};

} // namespace davu
