/*
 * Builds sample scenes of the design controls and saves a light and a dark picture of each. Most
 * scenes create a Page, fill the rows it hands out and pass it to render, which sizes the page,
 * switches the appearance and grabs it. The two sheet scenes take their view from a controller and
 * run the same light and dark loop themselves. The appearance belongs to the whole application, so
 * a Page resets it before anything is built and render resets it at the end. Switching and
 * grabbing are separated by rounds of event processing, without which a picture could still show
 * the former look.
 */
#include "Gallery.h"

#include "design/Theme.h"
#include "platform/core/Settings.h"
#include "platform/ui/SystemAppearance.h"

#include "design/CategoryTabsView.h"
#include "design/CheckCircleView.h"
#include "design/ChromeDivider.h"
#include "design/ChromeIconButton.h"
#include "design/ChromeSaveButton.h"
#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSIconTile.h"
#include "design/DSInputField.h"
#include "design/DSMenuButton.h"
#include "design/DSRadioCard.h"
#include "design/DSSectionCard.h"
#include "design/DSSegmentedView.h"
#include "design/DSSheetController.h"
#include "design/SignedSaveAlertSheet.h"
#include "design/DSSliderCell.h"
#include "design/DSTextArea.h"
#include "design/DSToggleRow.h"
#include "design/DSValuePill.h"
#include "design/DesignIcons.h"
#include "design/DocumentStatusView.h"
#include "design/LayerHelpers.h"
#include "design/OptionCardButton.h"
#include "design/PanelResizeHandle.h"
#include "design/RoundIconButton.h"
#include "design/SelectablePillButton.h"
#include "design/ToolGridTile.h"
#include "design/ToolTileButton.h"
#include "design/ZoomPercentField.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QTemporaryDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace davu;

namespace {

// Renders every control in the light and the dark appearance for a person
// to look at.

void settle()
{
    // Handling one event can queue another, such as a layout request followed by a repaint, so
    // several rounds are run. The fixed count also means that a control which keeps posting events
    // cannot hold the gallery up forever.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Sets both sources of the look: the system's, overridden so that the setting of the machine does
// not decide the picture, and the application's own, where std::nullopt passes no choice. It
// settles before returning, so callers can grab straight afterwards.
void setAppearance(std::optional<Appearance> app, bool systemDark)
{
    SystemAppearance::instance().overrideForTesting(systemDark);
    setApplicationAppearance(app);
    settle();
}

// Gives a control its pointer-over look without a real pointer by sending it the event Qt would
// send. The scenes send no leave event afterwards, so nothing in them undoes the look before the
// picture is taken.
void hover(QWidget* w, bool inside)
{
    if (inside) {
        // The event can live on the stack because sendEvent delivers it before returning and does
        // not take ownership.
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
}

// A page on the panel colour with rows of controls.
struct Page {
    // Owns the whole page. Widgets placed in its layouts become its children, so the scenes create
    // them with plain new and never delete them.
    std::unique_ptr<DSLayerView> root;
    // Owned by root, as the layout installed on it, and valid for as long as root is.
    QVBoxLayout* column;
    Page()
    {
        // Comes first so that controls which read colours while being constructed start from the
        // same light look, whatever ran before.
        setAppearance(std::nullopt, false);
        root = std::make_unique<DSLayerView>();
        // The background is handed over as a callback and not just painted once, because render
        // changes the appearance long after the page is built. The callback works on the view
        // passed to it and captures nothing.
        ThemeCenter::shared().registerView(root.get(), "bg",
                                           [](QWidget* v) { applyLayerBackground(v, DSPalette::panel()); });
        column = new QVBoxLayout(root.get());
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(16);
    }
    // Adds an empty row under the earlier ones and returns it for the scene to fill. The row is
    // attached to the column before it is returned, so a widget added to it is parented to root at
    // once; the pointer must not be deleted.
    QHBoxLayout* row()
    {
        auto* r = new QHBoxLayout;
        r->setSpacing(12);
        r->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        column->addLayout(r);
        return r;
    }
};

// Takes the two pictures of a finished page. Controls have to be in place beforehand, because the
// size is read from the size hint once, before the loop, and is shared by both pictures.
void render(Page& page, const QString& name, const QDir& out)
{
    QWidget* w = page.root.get();
    w->show();
    // Controls may draw differently in an inactive window, so the page is made the active one
    // before it is grabbed.
    QApplication::setActiveWindow(w);
    w->resize(w->sizeHint()); // adjustSize would stop at two thirds of the screen
    settle();
    for (const auto& [appearance, suffix] :
         {std::pair{Appearance::light, QString("light")}, std::pair{Appearance::dark, QString("dark")}}) {
        setAppearance(appearance, false);
        settle();
        // The suffix completes the file name: the page called buttons is saved as buttons-light
        // and buttons-dark.
        gallery::save(w->grab().toImage(), out, name + "-" + suffix);
    }
    // Takes the application's own choice away again, so that the dark look of the last pass does
    // not stay behind.
    setAppearance(std::nullopt, false);
}

// A sheet with a form in its body and two footer buttons.
class GallerySheet : public DSSheetController {
public:
    GallerySheet()
        : DSSheetController("Protect with a password", QString("Anyone opening the copy must enter it."),
                            QString("password"), 420, true)
    {
    }
    // The Sheet scene just asks for the view, so calling this is left to the base class, which
    // supplies the stack to fill. Both rows are added at full width, and the toggle's callback is
    // empty because nobody operates the sheet.
    void buildBody(DSStackView* body) override
    {
        auto* field = new DSInputField({.placeholder = "Password", .iconID = QString("password"), .secure = true});
        field->enableReveal("Show", "Hide");
        addFullWidthArrangedSubview(field, body);
        addFullWidthArrangedSubview(new DSToggleRow("Also restrict printing", std::nullopt, true, false, [](bool) {}),
                                    body);
    }
    // Help goes into the left stack on its own; Cancel and then Protect go into the right one, so
    // the primary action comes last.
    void buildFooter(DSStackView* left, DSStackView* right) override
    {
        left->addArrangedSubview(new DSButton("Help", std::nullopt, DSButton::Style::ghost, false, [] {}));
        right->addArrangedSubview(new DSButton("Cancel", std::nullopt, DSButton::Style::secondary, false, [] {}));
        right->addArrangedSubview(new DSButton("Protect", std::nullopt, DSButton::Style::primary, false, [] {}));
    }
};

} // namespace

DAVU_GALLERY(Buttons)
{
    Page page;
    using S = DSButton::Style;
    auto* styles = page.row();
    // One button per style with the same remaining arguments, so that differences seen in the row
    // come from the style alone.
    for (auto [title, style] : {std::pair{"Primary", S::primary}, std::pair{"Secondary", S::secondary},
                                std::pair{"Outline", S::outline}, std::pair{"Ghost", S::ghost},
                                std::pair{"Danger", S::danger}})
        styles->addWidget(new DSButton(title, std::nullopt, style, false, [] {}));
    auto* icons = page.row();
    icons->addWidget(new DSButton("Download", QString("ui-download"), S::primary, false, [] {}));
    icons->addWidget(new DSButton("Delete", QString("ui-trash"), S::danger, false, [] {}));
    icons->addWidget(new DSButton("Sort", std::nullopt, S::outline, true, [] {}, 28));
    icons->addWidget(new DSButton("Document", QString("ui-pdf"), S::secondary, true, [] {}, 30));
    auto* disabled = new DSButton("Disabled", std::nullopt, S::primary, false, [] {});
    disabled->setEnabled(false);
    icons->addWidget(disabled);
    auto* hovered = new DSButton("Hovered", std::nullopt, S::secondary, false, [] {});
    // The event is sent before the button is in a window, so the picture relies on the button
    // keeping the hover as state until it is painted.
    hover(hovered, true);
    icons->addWidget(hovered);

    // The two HUD styles are shown on a bar of their own in the inverse background colour, since
    // they would be judged wrongly against the panel colour of the page.
    auto* hudBar = new DSLayerView;
    ThemeCenter::shared().registerView(hudBar, "hud",
                                       [](QWidget* v) { applyLayerBackground(v, DSPalette::inverseBackground()); });
    hudBar->layer().setCornerRadius(12);
    // Constructed with the bar as parent, so the three buttons become children of the bar and move
    // with it when it is added to the page below.
    auto* hudRow = new QHBoxLayout(hudBar);
    hudRow->setContentsMargins(10, 6, 10, 6);
    hudRow->addWidget(new DSButton("Rotate", std::nullopt, S::hud, true, [] {}));
    hudRow->addWidget(new DSButton("Delete", std::nullopt, S::hudDanger, false, [] {}));
    // An empty title with an icon covers the button that has no text at all.
    hudRow->addWidget(new DSButton(QString(), QString("ui-close"), S::hud, false, [] {}));
    page.row()->addWidget(hudBar);

    auto* misc = page.row();
    auto* close = new ChromeIconButton(QString(), [] {});
    close->setImage(iconImageForID("ui-close").withSize(QSizeF(24, 24)));
    close->setContentTintColor(DSPalette::iconTint());
    close->layer().setCornerRadius(7);
    close->setFixedSize(30, 30);
    // Called after the image, tint and corner radius are set, so that the look is worked out from
    // the final values.
    close->refreshLook();
    misc->addWidget(close);
    auto* closeHover = new ChromeIconButton(QString(), [] {});
    closeHover->setImage(iconImageForID("ui-close").withSize(QSizeF(24, 24)));
    closeHover->setContentTintColor(DSPalette::iconTint());
    closeHover->layer().setCornerRadius(7);
    closeHover->setFixedSize(30, 30);
    // The same button as the one before, but with an enter event in place of the refreshLook call,
    // so the two can be compared side by side.
    hover(closeHover, true);
    misc->addWidget(closeHover);
    for (const char* symbol : {"minus", "plus", "chevron.left", "chevron.right"})
        misc->addWidget(new RoundIconButton(symbol, symbol, [] {}, 28));
    // Repeats the plus button of the loop above in its disabled state, at the same size.
    auto* roundOff = new RoundIconButton("plus", "plus", [] {}, 28);
    roundOff->setEnabled(false);
    misc->addWidget(roundOff);
    render(page, "buttons", out);
}

DAVU_GALLERY(EditorChrome)
{
    Page page;
    auto* top = page.row();
    // The long name shows how the view copes with a title that asks for much room; the short one
    // after it carries the edited state instead.
    top->addWidget(new DocumentStatusView("Quarterly report with a rather long file name 2026.pdf"));
    auto* edited = new DocumentStatusView("Draft.pdf");
    edited->setEdited(true);
    top->addWidget(edited);
    top->addWidget(new ChromeSaveButton([] {}));
    auto* hot = new ChromeSaveButton([] {});
    // Sets the highlighted state directly, so this button needs no enter event, unlike the hovered
    // ones elsewhere.
    hot->setHot(true);
    top->addWidget(hot);
    top->addWidget(new ChromeDivider(24, 6));
    auto* zoom = new ZoomPercentField;
    // A value with a fraction shows how the field writes a zoom level that is not a whole percent.
    zoom->setPercent(125.5);
    top->addWidget(zoom);

    auto* tabs = new CategoryTabsView({{"Annotate", "ui-pdf", std::nullopt},
                                       {"Shapes", "ui-download", std::nullopt},
                                       {"Measure", "ui-search", std::nullopt},
                                       {"Protect", "password", std::nullopt}});
    tabs->setSelectedIndex(1);
    page.row()->addWidget(tabs);
    auto* folded = new CategoryTabsView({{"Annotate", "ui-pdf", std::nullopt},
                                         {"Shapes", "ui-download", std::nullopt},
                                         {"Measure", "ui-search", std::nullopt}});
    // No tab is chosen here, so the picture shows the folded labels with whatever selection the
    // view starts with.
    folded->setLabelMode(CategoryTabsView::LabelMode::selectedOnly);
    page.row()->addWidget(folded);

    auto* strip = page.row();
    // The strip sets the states of a tile next to each other: switched on, at rest, hovered,
    // without its label, and, after the divider, with a value text.
    auto* on = new ToolTileButton("ui-pdf", "Select", true, std::nullopt, [] {});
    on->setState(true);
    strip->addWidget(on);
    strip->addWidget(new ToolTileButton("ui-download", "Download", true, std::nullopt, [] {}));
    auto* hoveredTile = new ToolTileButton("ui-search", "Search", true, std::nullopt, [] {});
    hover(hoveredTile, true);
    strip->addWidget(hoveredTile);
    auto* compact = new ToolTileButton("ui-trash", "Erase", true, std::nullopt, [] {});
    compact->setShowsLabel(false);
    strip->addWidget(compact);
    strip->addWidget(new ChromeDivider(40, 6));
    strip->addWidget(new ToolTileButton("password", "Scale", false, QString("1:100"), [] {}));

    auto* handles = page.row();
    auto* hoverHandle = new PanelResizeHandle(PanelResizeHandle::Edge::leftPanel);
    // The handle stands alone in its row with no panel beside it to give it a length, so it gets a
    // fixed size.
    hoverHandle->setFixedSize(8, 40);
    hover(hoverHandle, true);
    handles->addWidget(hoverHandle);
    render(page, "chrome", out);
}

DAVU_GALLERY(ChoiceControls)
{
    Page page;
    page.row()->addWidget(new DSSegmentedView({{"Thumbnails", std::nullopt, QString("sf:square.grid.2x2")},
                                               {"Outline", 3, std::nullopt},
                                               {"Search", 12, std::nullopt}},
                                              true, false));
    // Marked passes a count of 0 where Thumbnails above passes std::nullopt, so the zero count is
    // covered as well as the missing one.
    auto* small = new DSSegmentedView({{"All", 24, std::nullopt}, {"Marked", 0, std::nullopt}}, false, true);
    small->setSelectedIndex(1);
    page.row()->addWidget(small);

    auto* cards = page.row();
    // The preview uses fixed colours and not palette entries, because it stands for a page whose
    // colour is the option itself and should not follow the appearance.
    auto* light = new OptionCardButton("Light", std::nullopt,
                                       new PagePreviewView(DSColor::fixed(Qt::white), DSColor::fixed(QColor(200, 200, 205))),
                                       [] {});
    light->setSelectedOption(true);
    // The state is set first and the look refreshed after it, the same order as for the pills and
    // the radio card.
    light->refreshLook();
    auto* sepia = new OptionCardButton(
        "Sepia", std::nullopt, new PagePreviewView(DSColor::fixed(QColor(244, 236, 216)), DSColor::fixed(QColor(190, 170, 140))),
        [] {});
    // Passes an icon and a null preview, the reverse of the two cards before it.
    auto* vertical = new OptionCardButton("Vertical", QString("ui-pdf"), nullptr, [] {});
    hover(vertical, true);
    for (auto* c : {light, sepia, vertical}) {
        c->setFixedWidth(96);
        cards->addWidget(c);
    }
    auto* check = new CheckCircleView;
    check->setFixedSize(22, 22);
    check->setChecked(true);
    cards->addWidget(check);
    auto* unchecked = new CheckCircleView;
    unchecked->setFixedSize(22, 22);
    cards->addWidget(unchecked);

    auto* grid = page.row();
    auto* current = new ToolGridTile("ui-pdf", "Highlight text", true, [] {});
    auto* other = new ToolGridTile("ui-download", "Export pages as images", false, [] {});
    // The narrow common width makes the longer title compete for room, while the short one shows
    // the ordinary case.
    for (auto* t : {current, other}) {
        t->setFixedWidth(88);
        grid->addWidget(t);
    }

    auto* pills = page.row();
    // Pills and chips both appear as a pair, the first selected and the second not, so the
    // difference can be seen for either kind.
    auto* fit = new SelectablePillButton("Fit width", QString("ui-pdf"), SelectablePillButton::Kind::pill, [] {});
    fit->setSelectedPill(true);
    fit->refreshLook();
    pills->addWidget(fit);
    pills->addWidget(new SelectablePillButton("Fit page", QString("ui-download"), SelectablePillButton::Kind::pill, [] {}));
    auto* chip = new SelectablePillButton("100%", std::nullopt, SelectablePillButton::Kind::chip, [] {});
    chip->setSelectedPill(true);
    chip->refreshLook();
    pills->addWidget(chip);
    pills->addWidget(new SelectablePillButton("150%", std::nullopt, SelectablePillButton::Kind::chip, [] {}));

    auto* sliders = page.row();
    auto* slider = new DSSliderCell;
    // The range comes before the value, so that 5.5 is set against 1 to 10 and not against the
    // default range. It lies exactly halfway: (5.5 - 1) / 9 = 0.5.
    slider->setRange(1, 10);
    slider->setDoubleValue(5.5);
    slider->setFixedWidth(200);
    sliders->addWidget(slider);
    // The text is fixed and not read from the slider beside it.
    sliders->addWidget(new DSValuePill("55%"));
    render(page, "choices", out);
}

DAVU_GALLERY(FormControls)
{
    Page page;
    auto* fields = page.row();
    auto* search = new DSInputField({.placeholder = "Search documents", .iconID = QString("ui-search")});
    search->enableClearButton("Clear", [] {});
    // The field is given text so that its clear button has something to clear.
    search->setText("invoice");
    search->setFixedWidth(220);
    fields->addWidget(search);
    auto* error = new DSInputField(
        {.text = "42x", .placeholder = "Page", .alignment = Qt::AlignCenter, .font = DSFont::monospacedDigit(14, QFont::DemiBold)});
    // The error look is switched on by hand; the text of the field is not checked by this scene.
    error->setShowsError(true);
    error->refreshLook();
    error->setFixedWidth(90);
    fields->addWidget(error);
    // Is only created here. The keyboard focus has to wait until the page is on show, at the end
    // of the scene.
    auto* focused = new DSInputField({.placeholder = "Name"});
    focused->setFixedWidth(160);
    fields->addWidget(focused);
    auto* secret = new DSInputField({.text = "hunter2", .placeholder = "Password", .iconID = QString("password"), .secure = true});
    secret->enableReveal("Show", "Hide");
    secret->setFixedWidth(220);
    fields->addWidget(secret);

    auto* area = new DSTextArea(QString(), "Add a note to this page", 100);
    area->setFixedWidth(320);
    auto* areas = page.row();
    areas->addWidget(area);
    // This text is longer than the width of 260 can hold on one line, so it shows wrapping, while
    // the area before it is empty and shows its placeholder.
    auto* filled = new DSTextArea("A longer note that wraps onto a second line inside the text area.", "Note", 100);
    filled->setFixedWidth(260);
    areas->addWidget(filled);

    auto* toggles = page.row();
    auto* onRow = new DSToggleRow("Snap to grid", QString("Keep shapes aligned"), true, false, [](bool) {});
    onRow->setFixedWidth(260);
    toggles->addWidget(onRow);
    toggles->addWidget(new DSToggleRow("Match diacritics", std::nullopt, false, true, [](bool) {}));

    auto* radios = page.row();
    auto* chosen = new DSRadioCard("Balanced", "Good quality at a smaller file size.", [] {});
    chosen->setSelectedOption(true);
    chosen->refreshLook();
    auto* plain = new DSRadioCard("Smallest", "Lowest quality, for sharing by mail.", [] {});
    for (auto* c : {chosen, plain}) {
        c->setFixedWidth(240);
        radios->addWidget(c);
    }

    auto* misc = page.row();
    auto* menu = new DSMenuButton({"Name", "Date modified", "Size"}, 1, [](int) {});
    menu->setFixedWidth(170);
    misc->addWidget(menu);
    // The same icon and background at three sizes, so that the scaling of the tile can be
    // compared.
    for (qreal s : {28.0, 34.0, 52.0})
        misc->addWidget(new DSIconTile("ui-pdf", DSPalette::subtleBackground(), s));
    auto* card = new DSSectionCard({.title = QString("STROKE"), .accessory = new DSValuePill("2 pt"), .spacing = 8});
    addFullWidthArrangedSubview(makeMonospacedLabel("Width 12.5", 13, QFont::Medium), card->stack());
    card->setFixedWidth(200);
    misc->addWidget(card);
    auto* subtle = new DSSectionCard({.title = QString("LAYOUT"), .subtle = true, .spacing = 6});
    addFullWidthArrangedSubview(makeCaptionLabel("Align and distribute"), subtle->stack());
    subtle->setFixedWidth(180);
    misc->addWidget(subtle);

    // A widget cannot hold the keyboard focus until its window is visible and active, so the page
    // is shown and settled before focus is called. Calling show again in render changes nothing,
    // and the second settle lets the focus look take effect.
    page.root->show();
    QApplication::setActiveWindow(page.root.get());
    settle();
    focused->focus();
    settle();
    render(page, "forms", out);
}

DAVU_GALLERY(Sheet)
{
    GallerySheet sheet;
    QWidget* view = sheet.view();
    view->show();
    // Sized from the hint and not by adjustSize, for the reason given in render.
    view->resize(view->sizeHint());
    settle();
    for (const auto& [appearance, suffix] :
         {std::pair{Appearance::light, QString("light")}, std::pair{Appearance::dark, QString("dark")}}) {
        setAppearance(appearance, false);
        gallery::save(view->grab().toImage(), out, "sheet-" + suffix);
    }
}

DAVU_GALLERY(SignedSaveAlert)
{
    // A new sheet for each value, as the flag is passed to the constructor. True is saved under
    // the word four and false under three, so the scene leaves four files, among them
    // signed-save-alert-four-light.
    for (const bool allowDiscard : {true, false}) {
        SignedSaveAlertSheet sheet(allowDiscard);
        QWidget* view = sheet.view();
        view->show();
        view->resize(view->sizeHint());
        settle();
        for (const auto& [appearance, suffix] :
             {std::pair{Appearance::light, QString("light")}, std::pair{Appearance::dark, QString("dark")}}) {
            setAppearance(appearance, false);
            gallery::save(view->grab().toImage(), out,
                          QString("signed-save-alert-%1-%2").arg(allowDiscard ? "four" : "three", suffix));
        }
    }
}
