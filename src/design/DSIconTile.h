#pragma once

#include "design/VexaIconView.h"
#include "design/ViewLayer.h"

namespace davu {

// A square tile with a background colour and an asset icon inset in it. It
// never takes a click.
class DSIconTile : public DSLayerView {
public:
    DSIconTile(const QString& iconID, const DSColor& background, qreal size, QWidget* parent = nullptr);

    VexaIconView* icon() const { return m_icon; }
    QString iconID() const { return m_iconID; }

private:
    VexaIconView* m_icon;
    QString m_iconID;
};

} // namespace davu
