#pragma once
// What an editor does once its document is open. Travels as an optional
// value; none means nothing to do.
#include "model/EditorTool.h"

#include <variant>

namespace davu {

struct EditorLaunchAction {
    struct SelectTool {
        EditorTool tool;
        bool operator==(const SelectTool&) const = default;
    };
    struct PageManager {
        bool operator==(const PageManager&) const = default;
    };
    struct Signature {
        bool operator==(const Signature&) const = default;
    };

    std::variant<SelectTool, PageManager, Signature> value;

    static EditorLaunchAction selectTool(EditorTool tool) { return {SelectTool{std::move(tool)}}; }
    static EditorLaunchAction pageManager() { return {PageManager{}}; }
    static EditorLaunchAction signature() { return {Signature{}}; }

    bool operator==(const EditorLaunchAction&) const = default;
};

} // namespace davu
