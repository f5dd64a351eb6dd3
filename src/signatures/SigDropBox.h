#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace davu {

// The empty state of the image tab: a dashed drop target. The sheet puts its
// own icon, texts and button inside.
class SigDropBox : public QWidget {
public:
    explicit SigDropBox(QWidget* parent = nullptr);

    std::function<void(const QUrl&)> onDropURL;
    std::function<void(const QImage&)> onDropImage;
    bool isTargeted() const { return m_targeted; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool m_targeted = false;
};

} // namespace davu
