/*
 * Keeps a flag for each thread that a guard raises and later puts back as found, so guards nest.
 */
#include "interchange/DeferredPictures.h"

namespace davu {
namespace {
thread_local bool deferred = false;
}

DeferredPictures::DeferredPictures()
    : m_before(deferred)
{
    deferred = true;
}

DeferredPictures::~DeferredPictures()
{
    deferred = m_before;
}

bool DeferredPictures::standing()
{
    return deferred;
}

} // namespace davu
