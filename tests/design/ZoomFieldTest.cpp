/*
 * Drives the zoom field with key and mouse events in an active window, and checks what it reports
 * to its owner and what it shows. Tests start an edit with type() and end it with key() or by
 * moving the focus; the fixture records committed values and counts ended edits. A commit alone
 * does not change the shown percentage: the owner must answer with setPercent.
 */
#include "DesignTestSupport.h"

#include "design/ZoomPercentField.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace davu;

namespace {

class ZoomFieldTest : public test::DesignTest {
protected:
    void SetUp() override
    {
        DesignTest::SetUp();
        // The layout hands both widgets to the window, which deletes them.
        auto* lay = new QVBoxLayout(&window);
        zoom = new ZoomPercentField;
        other = new QLineEdit;
        lay->addWidget(zoom);
        lay->addWidget(other);
        zoom->onCommit = [this](double v) { commits.push_back(v); };
        zoom->onEndEditing = [this] { ++ends; };
        window.show();
        window.activateWindow();
        // Keyboard focus, which every edit here starts from, needs an active window.
        QApplication::setActiveWindow(&window);
        settle();
    }
    void type(const QString& text)
    {
        zoom->field()->setFocus();
        settle();
        // Selected after the focus has settled, so the typed text replaces the old value instead
        // of joining it.
        zoom->field()->selectAll();
        QTest::keyClicks(zoom->field(), text);
    }
    void key(Qt::Key k)
    {
        QTest::keyClick(zoom->field(), k);
        settle();
    }

    QWidget window;
    ZoomPercentField* zoom = nullptr;
    QLineEdit* other = nullptr;
    std::vector<double> commits;
    int ends = 0;
};

} // namespace

TEST_F(ZoomFieldTest, ParsesPositiveFiniteNumbers)
{
    // Spaces, tabs and one percent sign are allowed around the number, but no line break, and a
    // comma serves as the decimal point. "1e400" overflows a double, so it is refused as not
    // finite.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"150", 150.0},      {" 80 % ", 80.0},        {"12,5", 12.5},         {"\t200%\t", 200.0},
        {"1e2", 100.0},      {"+7", 7.0},             {"abc", std::nullopt},  {"0", std::nullopt},
        {"-50", std::nullopt}, {"", std::nullopt},    {"1e400", std::nullopt}, {"nan", std::nullopt},
        {"\n50", std::nullopt}, {"50\n", std::nullopt}, {"12.5.1", std::nullopt}, {"%", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomPercentField::parsePercent(QString::fromUtf8(c.text)), c.value) << c.text;

    // Halves round away from zero: 0.5 shows as 1% and -2.5 as -3%, where rounding to even would
    // give 0 and -2.
    const struct {
        double percent;
        const char* text;
    } shown[] = {{125.5, "126%"}, {99.4, "99%"}, {100, "100%"}, {0.5, "1%"}, {-2.5, "-3%"}};
    for (const auto& c : shown)
        EXPECT_EQ(ZoomPercentField::percentText(c.percent), QString::fromUtf8(c.text));
}

TEST_F(ZoomFieldTest, ReturnCommitsAndEscapeRestores)
{
    EXPECT_EQ(zoom->field()->text(), "100%");
    EXPECT_EQ(zoom->size(), QSize(54, 24));
    type("150");
    EXPECT_EQ(zoom->layer().borderWidth(), 1.5);
    key(Qt::Key_Return);
    EXPECT_EQ(commits, std::vector<double>{150});
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(zoom->layer().borderWidth(), 0);
    EXPECT_EQ(zoom->field()->text(), "100%"); // the owner did not take the value

    type("300");
    key(Qt::Key_Escape);
    EXPECT_EQ(commits.size(), 1u);
    // Escape ends the edit as Return does, but commits nothing.
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(zoom->field()->text(), "100%");

    type("abc");
    key(Qt::Key_Return);
    EXPECT_EQ(commits.size(), 1u);
    EXPECT_EQ(zoom->field()->text(), "100%");
}

TEST_F(ZoomFieldTest, FocusLossCommitsAndOwnerValuesWaitForTheEnd)
{
    // This owner accepts the value from inside the commit, so the field ends on 80% rather than
    // going back to 100%.
    zoom->onCommit = [this](double v) {
        commits.push_back(v);
        zoom->setPercent(v);
    };
    type("80");
    zoom->setPercent(55); // the owner's update must not overwrite the typing
    EXPECT_EQ(zoom->field()->text(), "80");
    // Moving the focus away commits just as Return does.
    other->setFocus();
    settle();
    EXPECT_EQ(commits, std::vector<double>{80});
    EXPECT_EQ(zoom->field()->text(), "80%");

    type("x");
    zoom->setPercent(60);
    key(Qt::Key_Return); // nothing committed: the latest value shows
    EXPECT_EQ(zoom->field()->text(), "60%");
}

TEST_F(ZoomFieldTest, ClickSelectsTheWholeText)
{
    zoom->field()->setFocus();
    settle();
    // A plain click would normally place the cursor and clear the selection.
    QTest::mouseClick(zoom->field(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(zoom->field()->selectedText(), "100%");
}
