#pragma once

namespace davu {

// Makes the inspector's own image assets (the note-icon tiles) visible to the asset
// lookup; safe to call any number of times.
void registerInspectorAssets();

} // namespace davu
