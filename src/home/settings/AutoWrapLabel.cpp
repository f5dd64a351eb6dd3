/*
 * Sets up a wrapping label whose text cannot be selected.
 */
#include "home/settings/AutoWrapLabel.h"

#include "design/DSFont.h"

namespace davu {

AutoWrapLabel::AutoWrapLabel(const DSColor& textColor, qreal fontSize, QWidget* parent) : DSLabel(QString(), parent)
{
    setFont(DSFont::system(fontSize));
    setTextColor(textColor);
    setLineBreak(LineBreak::wrap);
    setTextInteractionFlags(Qt::NoTextInteraction);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts consult heightForWidth only when the policy has this flag; without it the height
    // would not follow the wrapping.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

} // namespace davu
