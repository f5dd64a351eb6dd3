/*
 * Packs copied annotations into a JSON record and unpacks them again. A copy goes through make,
 * encode and mimeData; a paste goes through decode and annotations. Between the two, items stay in
 * their stored form, so a paste can lose items twice: in decode when the JSON of one is
 * unreadable, and in annotations when it does not turn into an annotation or names a media file by
 * a path.
 */
#include "editor/AnnotationClip.h"

#include "model/AnnotationCoding.h"
#include "model/AudioAnnotation.h"
#include "model/FileAttachAnnotation.h"
#include "model/ImageAnnotation.h"
#include "model/SignatureAnnotation.h"
#include "model/StoredForms.h"
#include "platform/core/Paths.h"

#include <QMimeData>

namespace davu {

const QString& AnnotationClip::mimeType()
{
    static const QString type = QStringLiteral("org.davuror.annotations");
    return type;
}

std::optional<AnnotationClip> AnnotationClip::make(const std::vector<AnyAnnotation>& annotations,
                                                   const std::optional<QString>& sourceFile)
{
    AnnotationClip clip;
    for (const AnyAnnotation& annotation : annotations) {
        if (auto stored = CodableAnnotation::fromAnnotation(annotation))
            clip.items.push_back(std::move(*stored));
    }
    if (clip.items.empty())
        return std::nullopt;
    // front() is valid here because an empty input leaves no items and has returned above. The
    // page is that of the first annotation passed in, whether or not it could be stored.
    clip.sourcePage = annotations.front().pageIndex();
    clip.sourceFile = sourceFile;
    return clip;
}

std::optional<QByteArray> AnnotationClip::encode() const
{
    // dump() throws when a string is not valid UTF-8; the copy then yields no record instead of an
    // exception.
    try {
        Json o = Json::object();
        Json list = Json::array();
        for (const CodableAnnotation& item : items)
            list.push_back(item.toJson());
        o["items"] = std::move(list);
        o["sourcePage"] = sourcePage;
        if (sourceFile)
            o["sourceFile"] = sourceFile->toStdString();
        return QByteArray::fromStdString(o.dump());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<AnnotationClip> AnnotationClip::decode(const QByteArray& bytes)
{
    // The last argument turns parse exceptions off, so malformed bytes come back as a discarded
    // value, tested next.
    const Json json = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    const auto items = json.find("items");
    const auto page = json.find("sourcePage");
    // A page written as 3.0 is refused too, since it is a floating-point number in JSON.
    if (items == json.end() || !items->is_array() || page == json.end() || !page->is_number_integer())
        return std::nullopt;
    AnnotationClip clip;
    clip.sourcePage = page->get<qint64>();
    for (const Json& entry : *items) {
        try {
            clip.items.push_back(CodableAnnotation::fromJson(entry));
        } catch (const StoredFormError&) {
            // One unreadable item does not spoil the others.
        } catch (const nlohmann::json::exception&) {
        }
    }
    const auto file = json.find("sourceFile");
    if (file != json.end() && file->is_string())
        clip.sourceFile = QString::fromStdString(file->get<std::string>());
    // A clip whose items were all unreadable is still returned, with an empty list; callers must
    // not take a value to mean there is something to paste.
    return clip;
}

std::vector<AnyAnnotation> AnnotationClip::annotations() const
{
    std::vector<AnyAnnotation> out;
    for (const CodableAnnotation& item : items) {
        auto annotation = item.decode();
        if (annotation && namesOnlyBareMediaFiles(*annotation))
            out.push_back(std::move(*annotation));
    }
    return out;
}

QMimeData* AnnotationClip::mimeData(const QByteArray& encoded, const QString& plainText)
{
    // Has no parent, so the caller owns it until it hands it on, for example to
    // QClipboard::setMimeData, which takes ownership.
    auto* data = new QMimeData;
    data->setData(mimeType(), encoded);
    if (!plainText.isEmpty())
        data->setText(plainText);
    return data;
}

bool namesOnlyBareMediaFiles(const AnyAnnotation& annotation)
{
    // An empty name names no file; any other must stay inside the media folder.
    const auto bare = [](const QString& name) { return name.isEmpty() || Paths::isBareFileName(name); };
    if (const auto* image = annotation.as<ImageAnnotation>())
        return bare(image->imageFileName);
    if (const auto* audio = annotation.as<AudioAnnotation>())
        return bare(audio->audioFileName);
    if (const auto* file = annotation.as<FileAttachAnnotation>())
        return bare(file->fileName);
    // Unlike the other names this one is optional; an absent name passes just as an empty one
    // does.
    if (const auto* signature = annotation.as<SignatureAnnotation>())
        return !signature->imageFileName || bare(*signature->imageFileName);
    return true;
}

} // namespace davu
