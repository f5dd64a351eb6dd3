#pragma once
// The selection as a picture: the selected annotations saved as a PNG file
// next to the document, and a new picture chosen for an image annotation.
#include "model/AnyAnnotation.h"

#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace davu {

class EditorCommands;
class EditorDocumentSession;

class EditorSelectionImage : public QObject {
    Q_OBJECT
public:
    // host: the editor's view, over which the file dialogs open.
    EditorSelectionImage(EditorDocumentSession& session, QWidget* host);
    // Registers Save as Image, available while annotations are selected.
    void registerCommands(EditorCommands& commands);

    // The editor's answer: the selected annotations.
    std::function<std::vector<AnyAnnotation>()> selectedAnnotations;
    // Where to save the picture; a file dialog unless set (tests).
    std::function<std::optional<QString>(const QString& proposedPath)> chooseImagePath;
    // The picture file to use; a file dialog unless set (tests).
    std::function<std::optional<QString>()> chooseReplacementImage;

    // A name next to the document that is not taken, nor used before by this editor.
    QString proposedImageFileName() const;
    void saveSelectionAsImage();
    // A new picture for an image annotation, chosen by the user.
    void replaceImage(const ImageAnnotation& image);
    bool storeReplacementImage(const QUuid& id, const QImage& picture);

signals:
    void toastRequested(const QString& message);

private:
    EditorDocumentSession& m_session;
    QWidget* m_host = nullptr;
    QSet<QString> m_savedImageNames;
};

} // namespace davu
