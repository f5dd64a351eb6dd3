#pragma once

#include "design/DSLabel.h"
#include "design/VexaIconView.h"
#include "design/ViewLayer.h"

namespace davu {

// The document chip: an icon, the file name and, under it, a dot with the
// word for the save state.
class DocumentStatusView : public DSLayerView {
public:
    explicit DocumentStatusView(const QString& documentName, QWidget* parent = nullptr);

    bool isEdited() const { return m_edited; }
    void setEdited(bool edited);
    void refresh();

    // The name's width limit (220 at first).
    qreal nameMaxWidth() const { return m_nameMaxWidth; }
    void setNameMaxWidth(qreal width);

    VexaIconView* iconView() const { return m_iconView; }
    DSLabel* nameLabel() const { return m_nameLabel; }
    DSLabel* statusLabel() const { return m_statusLabel; }
    DSLayerView* dot() const { return m_dot; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
    int nameWidth() const;

    VexaIconView* m_iconView;
    DSLabel* m_nameLabel;
    DSLabel* m_statusLabel;
    DSLayerView* m_dot;
    qreal m_nameMaxWidth = 220;
    bool m_edited = false;
};

} // namespace davu
