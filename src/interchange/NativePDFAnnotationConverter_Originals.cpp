// Keeping what other programs wrote: an annotation the user left alone goes
// back into the file as it was read; one the user changed is written afresh
// with every entry our model does not represent carried over from the
// original (its comment, popup, name, flags, intent, rich text...).
#include "interchange/NativePDFAnnotationConverter_Originals.h"

#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/PrivateKeys.h"
#include "platform/pdf/PdfPage.h"

#include <QSet>

namespace davu::NativePDFAnnotationConverter {

namespace {

// Entries our exporters derive from the model (geometry, colours, border,
// appearance) or that tie an annotation to its page and popup: never carried.
const QSet<QString>& rebuiltKeys()
{
    static const QSet<QString> keys{
        QStringLiteral("/Type"),     QStringLiteral("/Subtype"), QStringLiteral("/Rect"),   QStringLiteral("/AP"),
        QStringLiteral("/AS"),       QStringLiteral("/P"),       QStringLiteral("/Parent"), QStringLiteral("/Popup"),
        QStringLiteral("/InkList"),  QStringLiteral("/QuadPoints"), QStringLiteral("/Vertices"),
        QStringLiteral("/L"),        QStringLiteral("/LE"),      QStringLiteral("/LL"),     QStringLiteral("/LLE"),
        QStringLiteral("/LLO"),      QStringLiteral("/BS"),      QStringLiteral("/Border"), QStringLiteral("/BE"),
        QStringLiteral("/RD"),       QStringLiteral("/C"),       QStringLiteral("/IC"),     QStringLiteral("/CA"),
        QStringLiteral("/ca"),       QStringLiteral("/DA"),      QStringLiteral("/Q"),      QStringLiteral("/CL"),
        QStringLiteral("/MK"),       QStringLiteral("/Rotate"),  QStringLiteral("/Matrix"), QStringLiteral("/F"),
        QStringLiteral("/T"),        QStringLiteral("/Subj"),    QStringLiteral("/M"),      QStringLiteral("/Open"),
        QStringLiteral("/Path"),     QStringLiteral("/Measure"), QStringLiteral("/Name")};
    return keys;
}

// The model holds the text of notes and text boxes; their rich-text forms
// would contradict an edited text, and stay while the text is the one read
// with them (a note whose comment is in /RC alone reads as empty).
bool textEdited(const NativeOriginal& original, const AnyAnnotation& model)
{
    if (const StickyNoteAnnotation* note = model.as<StickyNoteAnnotation>()) {
        const StickyNoteAnnotation* read = original.asRead.as<StickyNoteAnnotation>();
        return !read || read->text != note->text;
    }
    if (const FreeTextAnnotation* box = model.as<FreeTextAnnotation>()) {
        const FreeTextAnnotation* read = original.asRead.as<FreeTextAnnotation>();
        return !read || read->text != box->text;
    }
    return false;
}

bool isPrivate(const QString& key)
{
    return key.startsWith(QLatin1String("/Vexa")) || key == QLatin1String("/ZezoRirudIver");
}

qlonglong flagsOf(const PdfAnnotation& annotation)
{
    const QVariant flags = annotation.value(QStringLiteral("/F"));
    if (flags.typeId() == QMetaType::LongLong)
        return flags.toLongLong();
    if (flags.typeId() == QMetaType::Double)
        return qlonglong(flags.toDouble());
    return 0;
}

} // namespace

QString modelIdText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

void markModelId(PdfAnnotation& annotation, const QUuid& id)
{
    annotation.setValue(PrivateKeys::modelId, modelIdText(id));
}

bool isUntouched(const NativeOriginal* original, const AnyAnnotation& model)
{
    return original && !original->source.isNull() && original->asRead == model;
}

void carryOver(const NativeOriginal& original, const AnyAnnotation& model, PdfAnnotation& annotation)
{
    const PdfAnnotation& source = original.source;
    const QStringList present = annotation.keys();
    QStringList keys;
    for (const QString& key : source.keys()) {
        if (rebuiltKeys().contains(key) || isPrivate(key))
            continue;
        if (textEdited(original, model)
            && (key == QLatin1String("/Contents") || key == QLatin1String("/RC") || key == QLatin1String("/DS")))
            continue;
        // What our exporter wrote itself stands, except the creation date:
        // the annotation was made when the other program made it.
        if (present.contains(key) && key != QLatin1String("/CreationDate"))
            continue;
        keys.append(key);
    }
    annotation.copyEntries(source, keys);
    // Hidden, no-view or print bits stay as the other program set them (no
    // /F at all is none of them); the lock is the model's.
    const qlonglong flags = (flagsOf(source) & ~qlonglong(128)) | (model.isLocked() ? 128 : 0);
    annotation.setValue(QStringLiteral("/F"),
                        flags == 0 && !source.value(QStringLiteral("/F")).isValid() ? QVariant() : QVariant(flags));
    if (source.type() == annotation.type() && !annotation.value(QStringLiteral("/Name")).isValid())
        annotation.copyEntries(source, {QStringLiteral("/Name")});
}

bool keepsOriginalMedia(const NativeOriginal* original, const AnyAnnotation& model)
{
    if (!original || original->source.isNull())
        return false;
    const PdfAnnotation& source = original->source;
    // Our own carry a private key and are written afresh.
    if (const FileAttachAnnotation* attachment = model.as<FileAttachAnnotation>()) {
        const FileAttachAnnotation* read = original->asRead.as<FileAttachAnnotation>();
        return read && source.type() == QLatin1String("FileAttachment") && !source.value(PrivateKeys::file).isValid()
               && attachment->fileName == read->fileName && attachment->displayName == read->displayName;
    }
    if (const AudioAnnotation* note = model.as<AudioAnnotation>()) {
        const AudioAnnotation* read = original->asRead.as<AudioAnnotation>();
        return read && source.type() == QLatin1String("Sound") && !source.value(PrivateKeys::audio).isValid()
               && note->audioFileName == read->audioFileName;
    }
    return false;
}

void carryOverMedia(const NativeOriginal& original, const AnyAnnotation& model, PdfAnnotation& annotation)
{
    // The model holds neither author nor subject of media it read.
    annotation.copyEntries(original.source, {QStringLiteral("/FS"), QStringLiteral("/Sound"), QStringLiteral("/T"),
                                             QStringLiteral("/Subj")});
    carryOver(original, model, annotation);
    // The colour as the other program wrote it, unless the user chose another
    // (the model's holds eight bits a channel).
    const std::optional<QColor> color = colorFromHex(model.color());
    if (model.color() == original.asRead.color() || !color)
        annotation.copyEntries(original.source, {QStringLiteral("/C")});
    else
        annotation.setColor(QColor(color->red(), color->green(), color->blue()));
    annotation.setValue(QStringLiteral("/M"), pdfDateString(model.modifiedAt()));
    markModelId(annotation, model.id());
}

} // namespace davu::NativePDFAnnotationConverter
