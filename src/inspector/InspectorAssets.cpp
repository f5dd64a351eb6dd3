#include "inspector/InspectorAssets.h"

#include <QtGlobal>
#include <mutex>

// The pictures are compiled into this static library; nothing else names its resource
// object, so it is registered here.
static void initInspectorAssetResource()
{
    Q_INIT_RESOURCE(InspectorAssets);
}

namespace davu {

void registerInspectorAssets()
{
    static std::once_flag once;
    std::call_once(once, [] { initInspectorAssetResource(); });
}

} // namespace davu
