#pragma once

#include "tools/controllers/ToolController.h"

#include <QPointF>
#include <QString>
#include <optional>

namespace davu {

// The check-mark and cross tools: each click adds one square stamp centred on
// the click and kept inside the page. A drag places nothing.
class FillStampToolController : public ToolController {
public:
    static inline const QString checkAsset = QStringLiteral("ic_stamp_check1");
    static inline const QString crossAsset = QStringLiteral("ic_stamp_close1");

    explicit FillStampToolController(ToolContext& context, QString imageAssetName = checkAsset,
                                     double stampSize = 36)
        : ToolController(context), imageAssetName(std::move(imageAssetName)), stampSize(stampSize)
    {
    }

    void mouseDown(const ToolMouse& m) override;
    void mouseUp(const ToolMouse& m) override;

    static constexpr double clickTolerance = 6; // view points

    QString imageAssetName;
    double stampSize = 36; // page points
    std::optional<QPointF> downPoint;
};

} // namespace davu
