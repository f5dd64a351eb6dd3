/*
 * Drives a SelectionLayoutCard the way a user would, by typing into fields, pressing its buttons
 * and flipping its lock switch, and checks what reaches the annotation store. The fixture's open()
 * puts a fresh card over a given store; its helpers read a field, type and commit a value, and
 * fetch the stored annotation. An edit flows from field to card to store, after which the card
 * shows the stored result again. open() has to come first in a test, since the card and store
 * pointers are empty until then.
 */
#include "inspector/SelectionLayoutCard.h"

#include "design/DSButton.h"
#include "design/DSInputField.h"
#include "design/DSToggle.h"
#include "design/ViewLayer.h"
#include "InspectorFixtures.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
using Field = SelectionLayoutCard::Field;

namespace {

// open() may be called repeatedly in one test and replaces both card and store, but m_changes
// keeps counting across those calls.
class LayoutCardTest : public ::testing::Test {
protected:
    void open(std::shared_ptr<AnnotationStore> store, int pageRotation = 0)
    {
        m_store = std::move(store);
        m_card = std::make_unique<SelectionLayoutCard>();
        m_card->setStore(m_store);
        // Page 0 alone has a geometry. Its height of 792 enters the expected numbers, because on
        // an unrotated page the y field counts down from the top edge.
        m_card->pageGeometry = [pageRotation](qint64 page) -> std::optional<SelectionLayoutCard::PageGeometry> {
            if (page != 0)
                return std::nullopt;
            return SelectionLayoutCard::PageGeometry{QRectF(0, 0, 612, 792), pageRotation};
        };
        m_card->onChange = [this] { ++m_changes; };
        m_card->resize(280, 300);
        m_card->show();
        m_card->reload();
    }

    QString text(Field f) const { return m_card->field(f)->text(); }

    // Typing into a field and pressing Return.
    void enter(Field f, const QString& typed)
    {
        // Setting the text does not commit it; the Return key does.
        DSInputField* input = m_card->field(f);
        input->editor()->setFocus();
        input->setText(typed);
        QTest::keyClick(input->editor(), Qt::Key_Return);
    }

    // Returns a copy read afresh from the store, so it must be called again after an edit. The
    // store must hold at least one annotation.
    AnyAnnotation stored() const { return m_store->annotations().front(); }

    EnglishLocale m_english;
    std::shared_ptr<AnnotationStore> m_store;
    std::unique_ptr<SelectionLayoutCard> m_card;
    int m_changes = 0;
};

} // namespace

TEST_F(LayoutCardTest, RotatedPageShowsAndEditsTheDisplayedFrame)
{
    // At 90 degrees the axes swap: page y 200 is shown as x, page x 100 as y, and the 50 by 30 box
    // reads 30 by 50. Typing 250 into x therefore moves the page rectangle's top from 200 to 250.
    open(storeWith(shape(ShapeType::rectangle, QRectF(100, 200, 50, 30))), 90);
    EXPECT_EQ(text(Field::x), "200");
    EXPECT_EQ(text(Field::y), "100");
    EXPECT_EQ(text(Field::width), "30");
    EXPECT_EQ(text(Field::height), "50");
    enter(Field::x, "250");
    EXPECT_EQ(stored().bounds(), QRectF(100, 250, 50, 30));
    EXPECT_EQ(text(Field::x), "250");
    EXPECT_EQ(m_changes, 1);
    // Ends the open undo group, so that undo() takes back the finished edit.
    m_store->undoManager().closeGroup();
    m_store->undoManager().undo();
    EXPECT_EQ(stored().bounds(), QRectF(100, 200, 50, 30));
}

TEST_F(LayoutCardTest, RowsFollowTheKind)
{
    // The flags say which rows must be showing for the kind; the position row is expected for
    // every case.
    struct Case {
        AnyAnnotation a;
        bool rotation, quarter, size;
    };
    const std::vector<Case> cases{
        {shape(ShapeType::rectangle), true, false, true},
        {shape(ShapeType::arrow), false, false, false},
        {annotation<StickyNoteAnnotation>(), false, false, false},
        {measurement(MeasureKind::area), false, true, false},
        {measurement(MeasureKind::perimeter), false, true, false},
        {measurement(MeasureKind::distance), false, false, false},
        {annotation<ImageAnnotation>(), true, false, true},
    };
    for (const auto& c : cases) {
        open(storeWith(c.a));
        EXPECT_EQ(!m_card->rotationRow()->isHidden(), c.rotation) << int(c.a.annotationType());
        EXPECT_EQ(!m_card->quarterRow()->isHidden(), c.quarter) << int(c.a.annotationType());
        EXPECT_EQ(!m_card->sizeRow()->isHidden(), c.size) << int(c.a.annotationType());
        EXPECT_FALSE(m_card->positionRow()->isHidden());
    }
    // The false leaves the annotation unselected, which hides the whole card.
    open(storeWith(shape(ShapeType::rectangle), false));
    EXPECT_TRUE(m_card->isHidden()) << "nothing selected";
}

TEST_F(LayoutCardTest, UnreadableUnchangedAndNonFiniteEntriesChangeNothing)
{
    // Page y grows upwards, so the field shows the gap above the box: 792 - (700 + 30) = 62.
    auto rect = shape(ShapeType::rectangle, QRectF(100, 700, 50, 30));
    open(storeWith(rect));
    EXPECT_EQ(text(Field::y), "62");
    // "62" is the value already shown; committing it must not count as an edit either.
    for (const char* typed : {"abc", "inf", "nan", "62"}) {
        enter(Field::y, typed);
        EXPECT_EQ(stored().bounds(), rect.bounds) << typed;
    }
    // A width of 0.5 is refused, and after all these entries the undo stack must still be empty.
    enter(Field::width, "0.5");
    EXPECT_EQ(stored().bounds(), rect.bounds);
    EXPECT_FALSE(m_store->undoManager().canUndo());
    // Angles wrap into the shown range: -190 + 360 = 170.
    enter(Field::rotation, "-190");
    EXPECT_EQ(stored().rotation(), 170);
    EXPECT_EQ(text(Field::rotation), "170");
    // Zero is a valid entry and puts the box against the page's top edge: 792 - 30 = 762.
    enter(Field::y, "0");
    EXPECT_EQ(stored().bounds().top(), 762);
}

TEST_F(LayoutCardTest, TypingSurvivesOtherReloadsUntilReturn)
{
    open(storeWith(shape(ShapeType::rectangle, QRectF(100, 200, 50, 30))));
    m_card->activateWindow();
    // Keyboard focus needs an active window; without it the card could not tell that the field is
    // being edited.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_card.get()));
    DSInputField* x = m_card->field(Field::x);
    x->editor()->setFocus();
    x->setText("12");
    m_card->reload();
    EXPECT_EQ(x->text(), "12") << "a field being edited keeps the typing";
    m_card->field(Field::y)->editor()->setFocus(); // leaving without Return
    m_card->reload();
    EXPECT_EQ(x->text(), "100");
    EXPECT_EQ(stored().bounds().left(), 100);
}

TEST_F(LayoutCardTest, LockDisablesTheFieldsAndTheSwitchUnlocks)
{
    auto rect = shape(ShapeType::rectangle);
    open(storeWith(rect));
    m_card->lockToggle()->toggle(); // the user's switch
    EXPECT_TRUE(stored().isLocked());
    EXPECT_TRUE(m_card->lockToggle()->isOn());
    EXPECT_FALSE(m_card->lockedHint()->isHidden());
    EXPECT_FALSE(m_card->field(Field::x)->editor()->isEnabled());
    EXPECT_DOUBLE_EQ(viewAlpha(m_card->field(Field::x)), 0.45);
    // Calls the commit directly, since the disabled field can no longer take typing.
    m_card->commit(Field::x); // a commit that still arrives only reloads
    EXPECT_EQ(stored().bounds(), rect.bounds);
    m_card->lockToggle()->toggle();
    EXPECT_FALSE(stored().isLocked());
    EXPECT_TRUE(m_card->field(Field::x)->editor()->isEnabled());
    EXPECT_TRUE(m_card->lockedHint()->isHidden());
    // One change for locking and one for unlocking; the refused commit adds none.
    EXPECT_EQ(m_changes, 2);
}

TEST_F(LayoutCardTest, QuarterTurnsOfMeasurements)
{
    auto area = measurement(MeasureKind::area);
    open(storeWith(area));
    m_card->rightButton()->fire();
    EXPECT_NE(stored().as<MeasureAnnotation>()->vertices, area.vertices);
    m_card->leftButton()->fire();
    const MeasureAnnotation back = *stored().as<MeasureAnnotation>();
    // Compared with a tolerance because the two opposite turns may leave rounding errors in the
    // coordinates.
    for (size_t i = 0; i < back.vertices.size(); ++i) {
        EXPECT_NEAR(back.vertices[i].x(), area.vertices[i].x(), 1e-9);
        EXPECT_NEAR(back.vertices[i].y(), area.vertices[i].y(), 1e-9);
    }
    // Without vertices there is nothing to turn, so the button must leave no undo step.
    auto empty = measurement(MeasureKind::area);
    empty.vertices.clear();
    open(storeWith(empty));
    m_card->rightButton()->fire();
    EXPECT_FALSE(m_store->undoManager().canUndo());
}
