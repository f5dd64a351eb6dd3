/*
 * Takes in a picture, previews its clean-up in the background and produces the final image. File,
 * drop and paste all end in setSource, which resets crop and rotation. Changes that affect the
 * preview go through scheduleImageProcessing, whose timer starts startPreviewJob; the job works on
 * copies, and its result is used only if no newer job has started. updateImageIssue joins the size
 * check with the last preview finding, and canUse depends on it. commitImage processes the source
 * again with the current options, so it does not rely on the preview.
 */
#include "signatures/SignatureImagePane.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "design/DSSegmentedView.h"
#include "design/DSSliderCell.h"
#include "design/DSToggleRow.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "design/VexaIconView.h"
#include "model/ModelHelpers.h"
#include "platform/core/Paths.h"
#include "signatures/SigCropView.h"
#include "signatures/SigDropBox.h"
#include "signatures/SigInkRow.h"
#include "signatures/SigOverlayButton.h"
#include "signatures/SignatureImageDrag.h"
#include "signatures/core/SavedSignature.h"
#include "strings/Strings.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace davu {
using Processor = SignatureImageProcessor;

namespace {

// The label has no parent yet; the layout it is added to takes it over.
DSLabel* textLabel(const QString& text, qreal size, QFont::Weight weight, const DSColor& colour)
{
    auto* label = new DSLabel(text);
    label->setFont(DSFont::system(size, weight));
    label->setTextColor(colour);
    return label;
}

VexaIconView* icon(const QString& id, const DSColor& tint, int side)
{
    auto* view = new VexaIconView();
    view->setImage(iconImageForID(id));
    view->setTintColor(tint);
    view->setFixedSize(side, side);
    return view;
}

} // namespace

SignatureImagePane::SignatureImagePane(const QString& inkHex, QWidget* parent)
    : DSStackView(Orientation::vertical, parent), m_inkHex(inkHex),
      m_queue(std::make_unique<SerialQueue>(QStringLiteral("vexa.signature.image.mac")))
{
    // Single shot, so each time the timer runs out exactly one preview job is started.
    m_pending.setSingleShot(true);
    QObject::connect(&m_pending, &QTimer::timeout, this, [this] { startPreviewJob(); });

    // This has to come before buildCropView, which copies its drop callbacks from the drop box
    // made here.
    m_emptyPane = buildEmptyPane();
    // Editing state: the crop view with its overlay buttons, and the controls.
    auto* editRow = new QWidget();
    auto* editLayout = new QHBoxLayout(editRow);
    editLayout->setContentsMargins(0, 0, 0, 0);
    editLayout->setSpacing(16);
    editLayout->addWidget(buildCropView(), 0, Qt::AlignTop);
    editLayout->addWidget(buildControls(), 0, Qt::AlignTop);
    editLayout->addStretch(1);
    auto* editPane = new DSStackView(Orientation::vertical);
    editPane->setAlignment(Alignment::leading);
    addFullWidthArrangedSubview(editRow, editPane);
    m_editPane = editPane;

    setAlignment(Alignment::leading);
    addFullWidthArrangedSubview(m_emptyPane, this);
    addFullWidthArrangedSubview(m_editPane, this);

    // Needs the colour control and ink row from buildControls. With no picture yet it sets up the
    // controls without starting a preview.
    setKeepColor(true);
    updateStrengthLabel();
    // No picture is set at this point, so the pane opens on its empty state.
    m_emptyPane->setVisible(m_source.isNull());
    m_editPane->setVisible(!m_source.isNull());
    updateImageIssue();
}

// ---- building ------------------------------------------------------------------

QWidget* SignatureImagePane::buildEmptyPane()
{
    auto* emptyPane = new DSStackView(Orientation::vertical);
    emptyPane->setSpacing(10);
    emptyPane->setAlignment(Alignment::leading);
    addFullWidthArrangedSubview(buildDropBox(), emptyPane);
    addFullWidthArrangedSubview(buildTip(), emptyPane);
    return emptyPane;
}

QWidget* SignatureImagePane::buildDropBox()
{
    QPointer<SignatureImagePane> weak(this);
    // Empty state inside the drop box.
    m_dropBox = new SigDropBox();
    auto* empty = new QVBoxLayout(m_dropBox);
    empty->setContentsMargins(16, 22, 16, 20);
    empty->setSpacing(8);
    empty->addWidget(icon(QStringLiteral("sig-image"), DSPalette::textTertiary(), 28), 0, Qt::AlignHCenter);
    empty->addWidget(textLabel(Strings::signatureImageEmptyTitle(), 14, QFont::DemiBold, DSPalette::textPrimary()), 0,
                     Qt::AlignHCenter);
    DSLabel* body = textLabel(Strings::signatureImageEmptyBody(), 12.5, QFont::Normal, DSPalette::textSecondary());
    body->setLineBreak(DSLabel::LineBreak::wrap);
    body->setAlignment(Qt::AlignHCenter);
    body->setFixedWidth(460);
    empty->addWidget(body, 0, Qt::AlignHCenter);
    // Adds to the layout's own spacing of 8.
    empty->addSpacing(6); // 14 after the body text
    auto* choose = new DSButton(Strings::signatureChooseFile(), QStringLiteral("sig-image"), DSButton::Style::primary,
                                false, [weak] {
                                    if (weak)
                                        weak->openImagePanel();
                                },
                                32);
    empty->addWidget(choose, 0, Qt::AlignHCenter);
    empty->addWidget(textLabel(Strings::signatureImageFormatsMac(), 11.5, QFont::Normal, DSPalette::textTertiary()), 0,
                     Qt::AlignHCenter);
    // Both callbacks are also given to the crop view, so a drop acts the same with or without a
    // picture.
    m_dropBox->onDropURL = [weak](const QUrl& url) {
        if (weak)
            weak->loadImageFile(url.toLocalFile());
    };
    m_dropBox->onDropImage = [weak](const QImage& image) {
        if (weak)
            weak->useDroppedImage(image);
    };
    return m_dropBox;
}

QWidget* SignatureImagePane::buildTip()
{
    auto* tip = new DSLayerView();
    tip->layer().setCornerRadius(10);
    ThemeCenter::shared().registerView(tip, QStringLiteral("tile"), [](QWidget* v) {
        static_cast<DSLayerView*>(v)->layer().setBackgroundColor(resolvedCGColor(v, DSPalette::subtleBackground()));
    });
    auto* tipRow = new QHBoxLayout(tip);
    tipRow->setContentsMargins(12, 10, 12, 10);
    tipRow->setSpacing(10);
    tipRow->addWidget(icon(QStringLiteral("sig-bulb"), DSPalette::textSecondary(), 16), 0, Qt::AlignTop);
    DSLabel* tipText = textLabel(Strings::signatureImageTip(), 12, QFont::Normal, DSPalette::textSecondary());
    tipText->setLineBreak(DSLabel::LineBreak::wrap);
    tipText->setMaximumWidth(506);
    tipRow->addWidget(tipText, 1, Qt::AlignTop);
    return tip;
}

QWidget* SignatureImagePane::buildCropView()
{
    QPointer<SignatureImagePane> weak(this);
    m_cropView = new SigCropView();
    m_cropView->setFixedSize(300, 226);
    m_cropView->onCropChange = [weak](const QRectF& crop) {
        if (weak)
            weak->setCrop(crop);
    };
    // Lets a new picture be dropped onto the current one to replace it. The drop box must already
    // have its callbacks.
    m_cropView->onDropURL = m_dropBox->onDropURL;
    m_cropView->onDropImage = m_dropBox->onDropImage;
    auto* replace = new SigOverlayButton(Strings::signatureReplaceImage(), QStringLiteral("sig-image"), [weak] {
        if (weak)
            weak->openImagePanel();
    });
    // The overlay buttons are plain children outside any layout, placed once by hand. That works
    // because the crop view has a fixed size, set above: a button 28 high lands at y = 226 - 8 -
    // 28 = 190.
    replace->setParent(m_cropView);
    replace->resize(replace->sizeHint());
    replace->move(8, m_cropView->height() - 8 - replace->height());
    auto* rotate = new SigOverlayButton(std::nullopt, QStringLiteral("sig-rotate"), [weak] {
        if (weak)
            weak->rotateImage();
    });
    rotate->setParent(m_cropView);
    rotate->setToolTip(Strings::signatureRotate90());
    rotate->setAccessibleName(Strings::signatureRotate90());
    rotate->resize(rotate->sizeHint());
    // Mirrors the replace button in the other bottom corner: a button 28 wide lands at x = 300 - 8
    // - 28 = 264.
    rotate->move(m_cropView->width() - 8 - rotate->width(), m_cropView->height() - 8 - rotate->height());
    return m_cropView;
}

QWidget* SignatureImagePane::buildStrengthRow()
{
    QPointer<SignatureImagePane> weak(this);
    m_strengthSlider = new DSSliderCell();
    m_strengthSlider->setRange(0, 1);
    // Set before the signal is connected. Otherwise strengthChanged could run now and reach
    // m_strengthValue, which is created further down.
    m_strengthSlider->setDoubleValue(m_options.strength);
    m_strengthSlider->setAccessibleName(Strings::signatureStrength());
    QObject::connect(m_strengthSlider, &DSSliderCell::doubleValueChanged, this, [weak](double value) {
        if (weak)
            weak->strengthChanged(value);
    });
    m_strengthValue = textLabel(QString(), 12, QFont::DemiBold, DSPalette::accent());
    m_strengthValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A fixed width keeps the slider the same length whether the text reads 5% or 100%.
    m_strengthValue->setFixedWidth(36);
    auto* strengthRow = new DSStackView(Orientation::horizontal);
    strengthRow->setSpacing(8);
    strengthRow->setAlignment(Alignment::center);
    strengthRow->addArrangedSubview(textLabel(Strings::signatureStrength(), 12.5, QFont::Normal, DSPalette::textPrimary()));
    strengthRow->addArrangedSubview(m_strengthSlider);
    strengthRow->boxLayout()->setStretchFactor(m_strengthSlider, 1);
    strengthRow->addArrangedSubview(m_strengthValue);
    m_strengthRow = strengthRow;
    return strengthRow;
}

QWidget* SignatureImagePane::buildErrorRow()
{
    auto* errorRow = new DSStackView(Orientation::horizontal);
    errorRow->setSpacing(6);
    errorRow->setAlignment(Alignment::leading);
    errorRow->addArrangedSubview(icon(QStringLiteral("sig-warning"), DSPalette::danger(), 14));
    auto* errorLabel = textLabel(QString(), 12, QFont::Medium, DSPalette::danger());
    errorLabel->setLineBreak(DSLabel::LineBreak::wrap);
    errorLabel->setMaximumLines(4);
    errorLabel->setFixedWidth(220);
    errorRow->addArrangedSubview(errorLabel);
    m_errorLabel = errorLabel;
    m_errorRow = errorRow;
    return errorRow;
}

QWidget* SignatureImagePane::buildControls()
{
    QPointer<SignatureImagePane> weak(this);
    // The toggle starts from m_options, so what it shows agrees with what the first preview uses.
    m_removeToggle = new DSToggleRow(Strings::signatureRemoveBackground(), Strings::signatureRemoveBackgroundHint(),
                                     m_options.removeBackground, true, [weak](bool on) {
                                         if (weak)
                                             weak->setRemoveBackground(on);
                                     });
    QWidget* strengthRow = buildStrengthRow();
    m_colorMode = new DSSegmentedView({{Strings::signatureKeepColor(), std::nullopt, std::nullopt},
                                       {Strings::signatureToInk(), std::nullopt, std::nullopt}},
                                      true, true);
    // Segment 0 keeps the picture's colours and segment 1 converts to ink. setKeepColor uses the
    // same numbering when it sets the selection, so the two must change together.
    m_colorMode->onSelect = [weak](int index) {
        if (weak)
            weak->setKeepColor(index == 0);
    };
    m_inks = new SigInkRow(false);
    QWidget* errorRow = buildErrorRow();

    auto* controls = new DSStackView(Orientation::vertical);
    controls->setSpacing(10);
    controls->setAlignment(Alignment::leading);
    controls->setFixedWidth(244);
    addFullWidthArrangedSubview(m_removeToggle, controls);
    addFullWidthArrangedSubview(strengthRow, controls);
    auto* gap = new QWidget(); // 16 after the strength row
    gap->setFixedSize(1, 6);
    controls->addArrangedSubview(gap);
    controls->addArrangedSubview(makeCaptionLabel(Strings::signatureColor()));
    addFullWidthArrangedSubview(m_colorMode, controls);
    controls->addArrangedSubview(m_inks);
    controls->addArrangedSubview(errorRow);
    return controls;
}

// ---- where pictures come from --------------------------------------------------

void SignatureImagePane::openImagePanel()
{
    // A hidden pane opens no dialog.
    if (!window() || !isVisible())
        return;
    auto* dialog = new QFileDialog(window());
    // open() returns at once, so the dialog must delete itself when it closes; nothing here keeps
    // a pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.heif *.pdf *.tif *.tiff)"));
    QPointer<SignatureImagePane> weak(this);
    // The choice arrives later through this signal, and cancelling leaves the current picture as
    // it is.
    QObject::connect(dialog, &QFileDialog::fileSelected, this, [weak](const QString& path) {
        if (weak && !path.isEmpty())
            weak->loadImageFile(path);
    });
    dialog->open();
}

bool SignatureImagePane::pasteImage()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    // Files win over image data. Only the first local file is tried, and the paste counts as
    // handled even if it cannot be read, as loadImageFile then reports that itself. Web addresses
    // are passed over, so image data beside them can still be used.
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                loadImageFile(url.toLocalFile());
                return true;
            }
        }
    }
    const QImage image = imageFromMimeData(data);
    if (image.isNull())
        return false;
    // If the conversion gives a null image the current picture stays, but the clipboard did hold
    // an image, so the answer is still true.
    const QImage bitmap = Processor::bitmap(image);
    if (!bitmap.isNull())
        setSource(bitmap);
    return true;
}

void SignatureImagePane::loadImageFile(const QString& path)
{
    // Reads the file on the calling thread. On failure the previous picture and its options stay
    // untouched and only the signal goes out.
    const QImage loaded = Processor::load(path);
    if (loaded.isNull()) {
        emit imageUnreadable();
        return;
    }
    setSource(loaded);
}

void SignatureImagePane::useDroppedImage(const QImage& image)
{
    // A picture that cannot be converted is dropped without a signal, unlike an unreadable file.
    const QImage bitmap = Processor::bitmap(image);
    if (!bitmap.isNull())
        setSource(bitmap);
}

// Expects a non-null image, which the callers in this class check first. Crop and rotation start
// afresh, while background removal, strength and colour choice carry over from the previous
// picture.
void SignatureImagePane::setSource(const QImage& image)
{
    m_source = image;
    m_options.crop = Options::unitCrop();
    m_options.quarterTurns = 0;
    // The finding belonged to the previous picture; kept, it could block the new one before its
    // own preview is done.
    m_previewIssue.reset();
    m_cropView->setCropRect(Options::unitCrop());
    // Empties the view so that it does not go on showing the old picture while the new preview is
    // made.
    m_cropView->setImage(QImage());
    // Listeners already see the new source and the reset options, but the edit pane is not
    // switched in yet.
    emit sourceTaken();
    m_emptyPane->setVisible(false);
    m_editPane->setVisible(true);
    updateImageIssue();
    scheduleImageProcessing(0);
}

// ---- the controls ----------------------------------------------------------------

void SignatureImagePane::setCrop(const QRectF& crop)
{
    // No new preview is needed, because previews cover the whole picture whatever the crop. Only
    // the size check depends on it.
    m_options.crop = crop;
    updateImageIssue();
}

void SignatureImagePane::rotateImage()
{
    // Wraps after a full turn: 3 goes to 0.
    m_options.quarterTurns = (m_options.quarterTurns + 1) % 4;
    // The crop is measured on the turned picture, so the old one would mark a different part after
    // a turn. The issue is worked out again when the new preview lands.
    m_options.crop = Options::unitCrop();
    m_cropView->setCropRect(Options::unitCrop());
    scheduleImageProcessing(0);
}

void SignatureImagePane::setRemoveBackground(bool on)
{
    m_options.removeBackground = on;
    m_strengthRow->setVisible(on);
    // The last finding was made under the other setting. It is cleared at once, and the new
    // preview sets it again if it still holds.
    m_previewIssue.reset();
    updateImageIssue();
    scheduleImageProcessing(0);
}

void SignatureImagePane::strengthChanged(double value)
{
    m_options.strength = value;
    updateStrengthLabel();
    // Each slider step restarts the 120 ms wait, so a steady drag leads to one job after it pauses
    // instead of one per step. The label above follows without delay.
    scheduleImageProcessing(0.12);
}

void SignatureImagePane::updateStrengthLabel()
{
    // Rounded to whole percent: 0.456 shows as 46%. Screen readers get the same text as the
    // slider's description.
    const QString text = QString::number(std::lround(m_options.strength * 100)) + QLatin1Char('%');
    m_strengthValue->setText(text);
    m_strengthSlider->setAccessibleDescription(text);
}

void SignatureImagePane::setKeepColor(bool keep)
{
    // An empty inkHex option means the colours are kept. m_inkHex holds on to the sheet's ink
    // meanwhile, so switching back to ink needs no new pick.
    m_options.inkHex = keep ? std::nullopt : std::optional<QString>(m_inkHex);
    m_colorMode->setSelectedIndex(keep ? 0 : 1);
    m_inks->setVisible(!keep);
    if (!m_source.isNull())
        scheduleImageProcessing(0);
}

void SignatureImagePane::followInk(const QString& hex)
{
    // Remembered even while colours are kept, so a later switch to ink uses the latest one.
    m_inkHex = hex;
    const bool converts = m_options.inkHex.has_value();
    m_colorMode->setSelectedIndex(converts ? 1 : 0);
    // With colours kept, the ink does not affect the preview, so no job is started.
    if (converts) {
        m_options.inkHex = hex;
        scheduleImageProcessing(0);
    }
}

// ---- preview and issue -----------------------------------------------------------

void SignatureImagePane::scheduleImageProcessing(double delaySeconds)
{
    if (m_source.isNull() || m_stopped)
        return;
    // A new request replaces a waiting one, so several changes in a row share a single job. With a
    // delay of 0 the job starts once control returns to the event loop.
    m_pending.stop();
    m_pending.start(int(std::lround(delaySeconds * 1000)));
}

void SignatureImagePane::startPreviewJob()
{
    if (m_source.isNull() || m_stopped)
        return;
    // Marks this job as the newest. If job 5 starts while job 4 is running, the result of job 4
    // finds m_generation at 5 and is dropped.
    const int g = ++m_generation;
    Options preview = m_options;
    // The preview always shows the whole picture; the crop view draws the crop over it.
    preview.crop = Options::unitCrop();
    // The job gets its own image and options, so later changes to the members cannot affect it.
    // QImage shares its pixels until one side writes, so the copy is cheap.
    const QImage source = m_source;
    QPointer<SignatureImagePane> weak(this);
    m_queue->async(
        this, [source, preview] { return Processor::process(source, preview, false); },
        [weak, g](Processor::Result result) {
            // The pane may have been destroyed, moved on to a newer job or been stopped while this
            // one ran.
            if (!weak || g != weak->m_generation || weak->m_stopped)
                return;
            weak->m_cropView->setImage(result.image);
            // Only the background finding is kept. A size issue is judged in updateImageIssue from
            // the real crop, which this uncropped run does not know.
            weak->m_previewIssue = result.issue == Issue::backgroundNotSeparated
                                       ? std::optional<Issue>(Issue::backgroundNotSeparated)
                                       : std::nullopt;
            weak->updateImageIssue();
        });
}

void SignatureImagePane::waitForPreviewJobs()
{
    // A preview still waiting on the m_pending timer is not in the queue yet, so it is not waited
    // for; hasPendingPreview tells whether there is one.
    m_queue->waitForDone();
}

void SignatureImagePane::stop()
{
    // Nothing in this class clears the flag again, so stopping is final for previews. It also
    // makes a result already on its way be ignored when it arrives. commitImage does not look at
    // it and still works.
    m_stopped = true;
    m_pending.stop();
    m_queue->invalidate();
}

void SignatureImagePane::updateImageIssue()
{
    // Worked out from scratch each time, so an issue that no longer applies goes away by itself.
    m_issue.reset();
    if (!m_source.isNull()) {
        double W = m_source.width(), H = m_source.height();
        // An odd number of quarter turns swaps the sides. A 400 by 1000 source turned once counts
        // as 1000 by 400; with a crop of half each way that leaves 500 by 200, and 500 is compared
        // with minLongSide.
        if (m_options.quarterTurns % 2 != 0)
            std::swap(W, H);
        // Size comes first, so a picture with both problems shows the size message.
        if (std::max(m_options.crop.width() * W, m_options.crop.height() * H) < Processor::minLongSide)
            m_issue = Issue::tooSmall;
        else if (m_options.removeBackground && m_previewIssue == Issue::backgroundNotSeparated)
            m_issue = Issue::backgroundNotSeparated;
    }
    if (m_issue == Issue::tooSmall)
        m_errorLabel->setText(Strings::signatureImageTooSmall());
    else if (m_issue == Issue::backgroundNotSeparated)
        m_errorLabel->setText(Strings::signatureImageNoBackground());
    else
        m_errorLabel->setText(QString());
    m_errorRow->setVisible(m_issue.has_value());
    // Sent on every call, even when the issue is the same as before.
    emit issueChanged();
}

bool SignatureImagePane::canUse() const
{
    // A preview that has not landed yet counts as no issue, so this can be true before the
    // background has been judged. commitImage checks again for that reason.
    return !m_source.isNull() && !m_issue;
}

// ---- commit ----------------------------------------------------------------------

std::optional<SignatureCaptureResult> SignatureImagePane::commitImage(bool save)
{
    if (m_source.isNull())
        return std::nullopt;
    // Runs on the calling thread, with the real crop, and blocks until it is done.
    const Processor::Result result = Processor::process(m_source, m_options, true);
    if (result.issue) {
        // Stored where the previews keep their finding, so that with background removal on, a
        // background refusal appears in the error row and canUse turns false.
        m_previewIssue = result.issue;
        updateImageIssue();
        return std::nullopt;
    }
    if (result.image.isNull())
        return std::nullopt;
    // Saving is optional to the result: with a full library, a failed encoding or a failed write,
    // the picture is still returned for use.
    if (save && int(SavedSignature::loadAll().size()) < SavedSignature::maxCount) {
        if (const auto png = pngData(result.image)) {
            const QUuid id = QUuid::createUuid();
            // The file is named after the entry's id, which ties the two together and avoids name
            // clashes.
            const QString name = stored::uuidText(id) + QStringLiteral(".png");
            const QString path = QDir(SavedSignature::libraryDirectory()).filePath(name);
            // The file is written before the entry is added, so a failed write leaves no entry
            // pointing at a file that does not exist.
            if (Paths::writeFileAtomically(path, *png)) {
                SavedSignature entry;
                entry.id = id;
                entry.kind = SignatureKind::image;
                entry.createdAt = QDateTime::currentDateTimeUtc();
                entry.imageFile = name;
                entry.imageSize = QSizeF(result.image.size());
                // Having no ink option is what marks the colours as kept.
                entry.keepColor = !m_options.inkHex.has_value();
                SavedSignature::append(entry);
            }
        }
    }
    return SignatureCaptureResult{SignatureCaptureResult::Image{result.image}};
}

} // namespace davu
