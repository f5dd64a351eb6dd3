#pragma once
// A drop target for PDF files: a rounded area with a dashed border that
// lights up while a drag carrying PDF files is over it. The owner adds its
// own content inside and hears the dropped files through onFiles.
#include "design/ViewLayer.h"

#include <QStringList>

#include <functional>

class QMimeData;

namespace davu {

class DropZoneView : public DSLayerView {
public:
    explicit DropZoneView(QWidget* parent = nullptr);

    std::function<void(const QStringList& paths)> onFiles;
    bool isTargeted() const { return m_targeted; }
    void refreshLook();

    // The local PDF files a drag carries, in its order; other items and
    // non-file URLs are left out.
    static QStringList acceptedPDFURLs(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setTargeted(bool targeted);
    bool m_targeted = false;
    QColor m_dashColor;
};

} // namespace davu
