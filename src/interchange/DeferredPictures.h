#pragma once
// While one stands on a thread, the pictures that reading other programs'
// annotations there makes of their appearances are promised
// (PendingPictures) instead of drawn: each is drawn when first wanted.
namespace davu {

class DeferredPictures {
public:
    DeferredPictures();
    ~DeferredPictures();
    DeferredPictures(const DeferredPictures&) = delete;
    DeferredPictures& operator=(const DeferredPictures&) = delete;

    static bool standing();

private:
    bool m_before;
};

} // namespace davu
