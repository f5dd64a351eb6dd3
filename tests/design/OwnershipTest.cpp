/*
 * Checks one ownership rule over a table of design controls and controllers: whatever is
 * constructed with a parent is a direct child of that parent and is destroyed with it. Each table
 * row pairs a class name with a factory that builds the object for a given owner. The loop gives
 * every row a fresh owner, checks the parent link, deletes the owner and then looks through a
 * guarded pointer to see that the object has gone.
 */
#include "DesignTestSupport.h"

#include "design/CategoryTabButton.h"
#include "design/ChromeDivider.h"
#include "design/ChromeSaveButton.h"
#include "design/DSButton.h"
#include "design/DSIconTile.h"
#include "design/DSInputField.h"
#include "design/DSMenuButton.h"
#include "design/DSRadioCard.h"
#include "design/DSSectionCard.h"
#include "design/DSSegmentButton.h"
#include "design/DSSliderCell.h"
#include "design/DSTextArea.h"
#include "design/DSToggleRow.h"
#include "design/DSValuePill.h"
#include "design/DocumentStatusView.h"
#include "design/OptionCardButton.h"
#include "design/PanelResizeHandle.h"
#include "design/RoundIconButton.h"
#include "design/SelectablePillButton.h"
#include "design/SolidPopoverController.h"
#include "design/ToolGridTile.h"
#include "design/ToolTileButton.h"
#include "design/ZoomPercentField.h"

#include <QPointer>

using namespace davu;

namespace {
class OwnershipTest : public test::DesignTest {};
} // namespace

// Every control made with a parent belongs to it and goes with it, so owners
// never delete their children by hand.
TEST_F(OwnershipTest, ControlsAndControllersBelongToTheirParent)
{
    using Make = std::function<QObject*(QWidget*)>;
    // The lambdas return different pointer types, which Make converts to QObject*, so widgets and
    // controllers can share one table. To cover another class, add a row whose factory passes p on
    // to the constructor; a factory that drops it fails the parent check.
    const std::pair<const char*, Make> cases[] = {
        {"CategoryTabButton", [](QWidget* p) { return new CategoryTabButton("Draw", "cat-draw", std::nullopt, [] {}, p); }},
        {"ChromeDivider", [](QWidget* p) { return new ChromeDivider(16, 4, p); }},
        {"ChromeSaveButton", [](QWidget* p) { return new ChromeSaveButton([] {}, p); }},
        {"DSButton", [](QWidget* p) { return new DSButton("OK", std::nullopt, DSButton::Style::primary, false, [] {}, 32, p); }},
        {"DSIconTile", [](QWidget* p) { return new DSIconTile("pen", DSPalette::surface(), 34, p); }},
        {"DSInputField", [](QWidget* p) { return new DSInputField({.placeholder = "Name"}, p); }},
        {"DSMenuButton", [](QWidget* p) { return new DSMenuButton({"A", "B"}, 0, [](int) {}, p); }},
        {"DSRadioCard", [](QWidget* p) { return new DSRadioCard("Title", "Text", [] {}, p); }},
        {"DSSectionCard", [](QWidget* p) { return new DSSectionCard({.title = QString("Stroke")}, p); }},
        {"DSSegmentButton", [](QWidget* p) { return new DSSegmentButton("All", 3, std::nullopt, false, [] {}, p); }},
        {"DSSliderCell", [](QWidget* p) { return new DSSliderCell(p); }},
        {"DSTextArea", [](QWidget* p) { return new DSTextArea("", "Note", 60, p); }},
        {"DSToggleRow", [](QWidget* p) { return new DSToggleRow("Snap", std::nullopt, true, false, [](bool) {}, p); }},
        {"DSValuePill", [](QWidget* p) { return new DSValuePill("2 pt", p); }},
        {"DocumentStatusView", [](QWidget* p) { return new DocumentStatusView("a.pdf", p); }},
        {"OptionCardButton", [](QWidget* p) { return new OptionCardButton("Fit", std::nullopt, nullptr, [] {}, p); }},
        {"PanelResizeHandle", [](QWidget* p) { return new PanelResizeHandle(PanelResizeHandle::Edge::leftPanel, p); }},
        {"RoundIconButton", [](QWidget* p) { return new RoundIconButton("plus", "Add", [] {}, 36, p); }},
        {"SelectablePillButton",
         [](QWidget* p) { return new SelectablePillButton("A4", std::nullopt, SelectablePillButton::Kind::pill, [] {}, p); }},
        {"SolidPopoverController", [](QWidget* p) { return new SolidPopoverController(p); }},
        {"ToolGridTile", [](QWidget* p) { return new ToolGridTile("pen", "Pen", false, [] {}, p); }},
        {"ToolTileButton", [](QWidget* p) { return new ToolTileButton("pen", "Pen", false, std::nullopt, [] {}, p); }},
        {"ZoomPercentField", [](QWidget* p) { return new ZoomPercentField(p); }},
    };
    for (const auto& [name, make] : cases) {
        // The loop body is the same for each row, so the trace adds the class name to a failure
        // message.
        SCOPED_TRACE(name);
        // The owner lives on the heap so that the test can choose the moment of its destruction.
        auto* owner = new QWidget;
        // QPointer resets itself to null when its object is destroyed. A raw pointer would be left
        // dangling after the delete and could not be tested.
        QPointer<QObject> made = make(owner);
        // Stops the test here on null, since the next check dereferences the pointer.
        ASSERT_TRUE(made);
        EXPECT_EQ(made->parent(), owner);
        // The QWidget destructor deletes its children, so this single delete has to be enough to
        // clear the guarded pointer.
        delete owner;
        EXPECT_TRUE(made.isNull());
    }
}
