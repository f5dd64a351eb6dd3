/*
 * Carries a signature from restored settings to a delivered result. The constructor loads ink,
 * weight and font. buildBody makes the saved row and the tab panes, then installs the key filter,
 * while buildFooter adds the save toggle and the buttons. A result comes either from commit, for
 * the tab on show, or from useSavedSignature, for a stored tile; both copy onFinish, call finish
 * and then deliver. m_ended lets the sheet end once, and canUse decides whether the main button is
 * enabled.
 */
#include "signatures/SignatureCaptureViewController.h"

#include "design/DSButton.h"
#include "design/DSInputField.h"
#include "design/DSSectionCard.h"
#include "design/DSSegmentedView.h"
#include "design/DSToggleRow.h"
#include "platform/core/Settings.h"
#include "platform/image/ImageDecode.h"
#include "signatures/SigCustomInkPicker.h"
#include "signatures/SigSavedTile.h"
#include "signatures/SigToastView.h"
#include "signatures/SignatureCanvasNSView.h"
#include "signatures/SignatureDrawPane.h"
#include "signatures/SignatureImagePane.h"
#include "signatures/SignatureInkPalette.h"
#include "signatures/SignatureSheetKeys.h"
#include "signatures/SignatureTypePane.h"
#include "signatures/core/SignatureFonts.h"
#include "strings/Strings.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

namespace davu {
namespace keys = SignatureSheetKeys;

SignatureCaptureViewController::SignatureCaptureViewController(bool libraryOnly, QObject* parent)
    : DSSheetController(Strings::toolSignature(), Strings::signatureSubtitle(), QStringLiteral("signature"), 600, true,
                        parent),
      m_libraryOnly(libraryOnly)
{
    Settings& settings = Settings::shared();
    const std::optional<QString> storedInk = settings.string(keys::inkHex);
    // A stored ink counts only if colorFromHex can parse it; a missing or malformed value falls
    // back to the default ink.
    m_inkHex = storedInk && colorFromHex(*storedInk) ? *storedInk : defaultSignatureInkHex();
    const std::optional<qint64> storedWeight = settings.integer(keys::weightIndex);
    // Clamped as 64 bits before narrowing: a stored 4294967297 becomes 2, where a plain cast to
    // int would wrap it to 1. With nothing stored the middle weight, 1, is used.
    m_weightIndex = storedWeight ? int(std::clamp<qint64>(*storedWeight, 0, 2)) : 1;
    // Keeps the id of the font the lookup returned rather than the raw stored string, so later
    // comparisons with tile ids use an id the font table gave out.
    m_fontId = SignatureFonts::font(settings.string(keys::fontId)).id;
}

SignatureCaptureViewController::~SignatureCaptureViewController()
{
    // Covers a sheet destroyed without finish. After finish the flag is already false and this
    // does nothing.
    removeKeyMonitor();
}

// The order matters: the panes must exist before the ink rows are wired and the ink, weight and
// tab are applied to them.
void SignatureCaptureViewController::buildBody(DSStackView* body)
{
    buildSavedSection(body);

    m_tabs = new DSSegmentedView({{Strings::signatureTabDraw(), std::nullopt, QStringLiteral("sig-draw")},
                                  {Strings::signatureTabType(), std::nullopt, QStringLiteral("sig-type")},
                                  {Strings::signatureTabImage(), std::nullopt, QStringLiteral("sig-image")}},
                                 true, false);
    // The callback is stored in a widget, so it holds a QPointer, which turns null once the
    // controller is destroyed.
    QPointer<SignatureCaptureViewController> weak(this);
    m_tabs->onSelect = [weak](int index) {
        if (weak)
            weak->selectTab(index);
    };
    addFullWidthArrangedSubview(m_tabs, body);

    buildDrawPane();
    buildTypePane();
    buildImagePane();

    // Only the selected pane shows; the container keeps one height for all three.
    auto* container = new QWidget();
    container->setFixedHeight(268);
    auto* stack = new QVBoxLayout(container);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // The draw pane takes the whole height of the container; the other two keep their own height
    // at the top.
    stack->addWidget(m_drawPane, 1);
    stack->addWidget(m_typePane, 0, Qt::AlignTop);
    stack->addWidget(m_imagePane, 0, Qt::AlignTop);
    stack->addStretch(0);
    addFullWidthArrangedSubview(container, body);

    connectInkRows();
    // Not persisted, because the value came from the settings or is the default. Writing it back
    // would turn the default into a stored choice.
    applyInk(m_inkHex, false);
    // Goes straight to the pane instead of through setWeight, which would also write the setting.
    m_drawPane->showWeight(m_weightIndex);

    reloadSavedSignatures();
    const std::optional<qint64> lastTab = Settings::shared().integer(keys::lastTab);
    // An out-of-range stored tab is clamped before narrowing, so 9 opens the image tab. With
    // nothing stored the draw tab opens.
    selectTab(lastTab ? int(std::clamp<qint64>(*lastTab, 0, 2)) : 0);
    installKeyMonitor();
}

void SignatureCaptureViewController::buildSavedSection(DSStackView* body)
{
    auto* section = new DSStackView(DSStackView::Orientation::vertical);
    section->setSpacing(6);
    section->setAlignment(DSStackView::Alignment::leading);
    section->addArrangedSubview(makeCaptionLabel(Strings::signatureSaved()));

    m_savedScroll = new QScrollArea();
    m_savedScroll->setFrameShape(QFrame::NoFrame);
    m_savedScroll->setFixedHeight(72);
    m_savedScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_savedScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Together with the layout's SetFixedSize below, this lets the row grow to the total width of
    // its tiles, so the area scrolls sideways instead of squeezing them.
    m_savedScroll->setWidgetResizable(false);
    // No background of its own: the sheet shows through.
    QPalette clear = m_savedScroll->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    m_savedScroll->setPalette(clear);
    m_savedScroll->viewport()->setPalette(clear);
    m_savedScroll->viewport()->setAutoFillBackground(false);
    m_savedRow = new QWidget();
    m_savedRow->setPalette(clear);
    m_savedRow->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(m_savedRow);
    row->setContentsMargins(0, 2, 4, 6);
    row->setSpacing(10);
    row->setSizeConstraint(QLayout::SetFixedSize);
    m_savedScroll->setWidget(m_savedRow);
    section->addSpanningArrangedSubview(m_savedScroll);
    m_savedSection = section;
    addFullWidthArrangedSubview(section, body);
}

void SignatureCaptureViewController::selectTab(int index)
{
    // Callers may pass any index; the clamped value is what gets shown and stored.
    m_tab = std::clamp(index, 0, 2);
    showTabPanes();
    // Focus moves only in a visible window. buildBody also comes through here to restore the last
    // tab, when the sheet may not be on screen yet.
    if (m_tab == typeTab && m_typePane && m_typePane->nameField()->window()->isVisible())
        m_typePane->nameField()->focus();
    Settings::shared().setInteger(keys::lastTab, m_tab);
    refreshUseButton();
}

// Changes only the highlight and the visible pane. Storing the tab and refreshing the main button
// stay with the callers.
void SignatureCaptureViewController::showTabPanes()
{
    if (m_tabs) {
        m_tabs->setSelectedIndex(m_tab);
    }
    if (m_drawPane)
        m_drawPane->setVisible(m_tab == drawTab);
    if (m_typePane)
        m_typePane->setVisible(m_tab == typeTab);
    if (m_imagePane)
        m_imagePane->setVisible(m_tab == imageTab);
}

// Rebuilds the row from the library each time instead of patching it, then updates the section's
// visibility and the save toggle, since both depend on the number of entries.
void SignatureCaptureViewController::reloadSavedSignatures()
{
    m_savedItems = SavedSignature::loadAll();
    auto* row = static_cast<QHBoxLayout*>(m_savedRow->layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once but deleted later: a tile's own remove callback can lead here, and
            // deleting the tile directly would destroy the closure that is still running.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands over the layout item but not its widget, so the item is deleted separately.
        delete item;
    }
    QPointer<SignatureCaptureViewController> weak(this);
    // Walks backwards, so a library of A, B, C shows as C, B, A.
    for (auto it = m_savedItems.rbegin(); it != m_savedItems.rend(); ++it) {
        // Copied into the callbacks, because a later reload replaces m_savedItems and would leave
        // a reference dangling.
        const SavedSignature entry = *it;
        auto* tile = new SigSavedTile(
            entry, m_inkHex,
            [weak, entry] {
                if (weak)
                    weak->useSavedSignature(entry);
            },
            [weak, id = entry.id] {
                if (weak)
                    weak->removeSavedSignature(id);
            });
        row->addWidget(tile);
    }
    m_savedSection->setVisible(!m_savedItems.empty() && !m_libraryOnly);
    updateSaveToggle();
}

// Turns a stored entry into a result without touching the tabs. An entry that lacks its content
// returns before finish, so the sheet stays open.
void SignatureCaptureViewController::useSavedSignature(const SavedSignature& entry)
{
    if (m_ended)
        return;
    std::optional<SignatureCaptureResult> result;
    // An entry with no kind is treated as a drawing.
    switch (entry.kind.value_or(SignatureKind::draw)) {
    case SignatureKind::draw:
        if (entry.strokes.empty())
            return;
        // Missing point widths become an empty list, and a missing ink becomes the sheet's current
        // one.
        result = SignatureCaptureResult{SignatureCaptureResult::Draw{
            entry.strokes, entry.pointWidths.value_or(std::vector<std::vector<double>>{}),
            SavedSignature::strokeBounds(entry), entry.inkHex.value_or(m_inkHex)}};
        break;
    case SignatureKind::text:
        if (!entry.text || entry.text->isEmpty())
            return;
        result = SignatureCaptureResult{SignatureCaptureResult::Text{
            *entry.text, entry.fontId.value_or(QStringLiteral("snell")), entry.inkHex.value_or(m_inkHex)}};
        break;
    case SignatureKind::image: {
        const auto path = SavedSignature::imageFilePath(entry);
        if (!path)
            return;
        QImage image = ImageDecode::readFile(*path);
        if (image.isNull())
            return;
        // With a ratio of 1 the image's logical size equals its pixel size, whatever ratio the
        // decoder set.
        image.setDevicePixelRatio(1.0);
        result = SignatureCaptureResult{SignatureCaptureResult::Image{image}};
        break;
    }
    }
    // Copied before finish, so the callback called afterwards is the one set at this point,
    // whatever happens to the member while the sheet closes.
    const auto deliver = onFinish;
    finish(responseOK);
    if (!m_libraryOnly && deliver)
        deliver(*result);
}

// Deletes the entry at once but keeps a copy with its index for the toast, so undo can put it back
// in its old place. An unknown id changes nothing.
void SignatureCaptureViewController::removeSavedSignature(const QUuid& id)
{
    const std::optional<SavedSignatureRemoval> removed = SavedSignature::remove(id);
    if (!removed)
        return;
    reloadSavedSignatures();
    QPointer<SignatureCaptureViewController> weak(this);
    const SavedSignatureRemoval taken = *removed;
    SigToastView::show(
        view(), Strings::signatureDeletedToast(), Strings::signatureUndo(),
        [weak, taken] {
            // Runs even if the controller is gone: restoring the library does not need it, only
            // reloading the row does.
            SavedSignature::insert(taken.entry, taken.index);
            if (weak)
                weak->reloadSavedSignatures();
        },
        // The file goes only once the undo chance has passed.
        [entry = taken.entry] { SavedSignature::deleteImageFileIfUnused(entry); }, 76, 5.0);
}

void SignatureCaptureViewController::updateSaveToggle()
{
    if (!m_saveToggle)
        return;
    // Counts the library itself rather than m_savedItems, so the result does not depend on the row
    // having been loaded first.
    const int n = int(SavedSignature::loadAll().size());
    const bool enabled = n < SavedSignature::maxCount;
    // The inner toggle is disabled as well as the row, because commit reads the enabled state from
    // the inner toggle.
    m_saveToggle->toggle()->setEnabled(enabled);
    m_saveToggle->setEnabled(enabled);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_saveToggle->graphicsEffect());
    // One effect is made on the first call and reused. The widget owns it.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_saveToggle);
        m_saveToggle->setGraphicsEffect(effect);
    }
    effect->setOpacity(enabled ? 1.0 : 0.4);
    if (DSLabel* subtitle = m_saveToggle->subtitleLabel()) {
        subtitle->setText(enabled ? Strings::signatureSaveToLibraryHint()
                                  : Strings::format(Strings::signatureLibraryFullFormat(), SavedSignature::maxCount));
    }
}

// In library-only mode there is no toggle, since commit saves in any case, and the main button is
// labelled for saving.
void SignatureCaptureViewController::buildFooter(DSStackView* footerLeft, DSStackView* footerRight)
{
    QPointer<SignatureCaptureViewController> weak(this);
    if (!m_libraryOnly) {
        // Saving is on until the user has made a choice.
        const bool on = Settings::shared().boolean(keys::saveToLibrary).value_or(true);
        m_saveToggle = new DSToggleRow(Strings::signatureSaveToLibrary(), Strings::signatureSaveToLibraryHint(), on,
                                       true, [](bool isOn) { Settings::shared().setBoolean(keys::saveToLibrary, isOn); });
        footerLeft->addArrangedSubview(m_saveToggle);
    }
    auto* cancel = new DSButton(Strings::commonCancel(), std::nullopt, DSButton::Style::secondary, false, [weak] {
        if (weak)
            weak->finish(responseCancel);
    });
    m_useButton = new DSButton(m_libraryOnly ? Strings::signatureSaveOnly() : Strings::signatureUse(), std::nullopt,
                               DSButton::Style::primary, false, [weak] {
                                   if (weak)
                                       weak->commit();
                               });
    m_useButton->setDefault(true);
    footerRight->addArrangedSubview(cancel);
    footerRight->addArrangedSubview(m_useButton);
    // Both calls do nothing while their widgets are missing, so any made from buildBody before the
    // footer existed are caught up here.
    updateSaveToggle();
    refreshUseButton();
}

// The rule behind both the button state and commit. A name of spaces alone does not count, and a
// pane that is not built yet gives false.
bool SignatureCaptureViewController::canUse() const
{
    switch (m_tab) {
    case drawTab:
        return m_drawPane && m_drawPane->hasStrokes();
    case typeTab:
        return m_typePane && !m_typePane->trimmedName().isEmpty();
    default:
        return m_imagePane && m_imagePane->canUse();
    }
}

void SignatureCaptureViewController::refreshUseButton()
{
    if (m_useButton)
        m_useButton->setEnabled(canUse());
}

void SignatureCaptureViewController::commit()
{
    // Checked again here, so a commit that does not come from the enabled button still needs
    // usable content.
    if (m_ended || !canUse())
        return;
    // A toggle that is on but disabled, as with a full library, does not save; the signature is
    // still delivered.
    const bool save = m_libraryOnly ||
                      (m_saveToggle && m_saveToggle->toggle()->isOn() && m_saveToggle->toggle()->isEnabled());
    std::optional<SignatureCaptureResult> result;
    if (m_tab == drawTab) {
        const SignatureCanvasNSView* canvas = m_drawPane->canvas();
        if (save) {
            SavedSignature entry;
            entry.id = QUuid::createUuid();
            entry.kind = SignatureKind::draw;
            entry.createdAt = QDateTime::currentDateTimeUtc();
            entry.inkHex = m_inkHex;
            entry.strokes = canvas->strokes();
            entry.pointWidths = canvas->strokeWidths();
            SavedSignature::append(entry);
        }
        result = SignatureCaptureResult{
            SignatureCaptureResult::Draw{canvas->strokes(), canvas->strokeWidths(), canvas->strokeBounds(), m_inkHex}};
    } else if (m_tab == typeTab) {
        const QString name = m_typePane->trimmedName();
        if (save) {
            SavedSignature entry;
            entry.id = QUuid::createUuid();
            entry.kind = SignatureKind::text;
            entry.createdAt = QDateTime::currentDateTimeUtc();
            entry.inkHex = m_inkHex;
            entry.text = name;
            entry.fontId = m_fontId;
            SavedSignature::append(entry);
        }
        result = SignatureCaptureResult{SignatureCaptureResult::Text{name, m_fontId, m_inkHex}};
    } else {
        // The image pane does its own saving and may return nothing, in which case the sheet stays
        // open.
        result = m_imagePane->commitImage(save);
        if (!result)
            return;
    }
    const auto deliver = onFinish;
    finish(responseOK);
    // Library-only mode ends with responseOK too, but onFinish is not called.
    if (!m_libraryOnly && deliver)
        deliver(*result);
}

void SignatureCaptureViewController::finish(int response)
{
    if (m_ended)
        return;
    // Set before the cleanup, so a finish call made from a toast or callback below returns at
    // once.
    m_ended = true;
    removeKeyMonitor();
    SigCustomInkPicker::close();
    if (m_imagePane)
        m_imagePane->stop();
    if (isViewLoaded()) {
        // A pending removal becomes final when the sheet ends.
        for (SigToastView* toast : view()->findChildren<SigToastView*>())
            toast->dismiss(true);
    }
    // onCancel runs before the base class finishes, whereas onFinish is called by commit and
    // useSavedSignature after finish returns.
    if (response == responseCancel && onCancel)
        onCancel();
    DSSheetController::finish(response);
}

void SignatureCaptureViewController::installKeyMonitor()
{
    if (m_keyMonitor)
        return;
    // A filter on the application sees key presses whichever widget has the focus, so the
    // shortcuts work across the whole sheet.
    qApp->installEventFilter(this);
    m_keyMonitor = true;
}

void SignatureCaptureViewController::removeKeyMonitor()
{
    if (!m_keyMonitor)
        return;
    qApp->removeEventFilter(this);
    m_keyMonitor = false;
}

bool SignatureCaptureViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !isViewLoaded())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys for widgets in other windows pass through untouched, as do events sent to objects that
    // are not widgets.
    if (!widget || widget->window() != view()->window())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    return handleShortcut(key->key(), key->modifiers());
}

bool SignatureCaptureViewController::handleShortcut(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is ignored, so Ctrl+1 works from the number pad too. Any extra modifier, as
    // in Ctrl+Shift+Z, rejects the key.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // With no focused widget the casts give null, which counts as not editing.
    const bool editingText = qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
                             qobject_cast<QPlainTextEdit*>(focus);
    switch (key) {
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
        // The key codes are consecutive, so Ctrl+3 gives 2, the image tab.
        selectTab(key - Qt::Key_1);
        return true;
    case Qt::Key_Z:
        // Returning false in a text field leaves Ctrl+Z to the field's own undo.
        if (editingText || m_tab != drawTab || !m_drawPane)
            return false;
        m_drawPane->canvas()->undoLastStroke();
        return true;
    case Qt::Key_V:
        if (editingText || !m_imagePane)
            return false;
        // Works from any tab; the key is consumed only if the pane reports that it pasted.
        return m_imagePane->pasteImage();
    default:
        return false;
    }
}

} // namespace davu
