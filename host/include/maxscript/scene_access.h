// What scripts see of the scene through `$` paths, `objects`,
// `selection`, `select`, `deselect`, `clearSelection`,
// `getCurrentSelection`, `isValidNode`, `getNodeByName` and `uniqueName`:
// the scene
// supplies its nodes (in creation order, each with a `name` property) and
// its selection. Without a supplier the scene is empty.
#pragma once

#include "value.h"

#include <vector>

struct SceneAccess {
    std::vector<Value*> (*nodes)() = nullptr;  // every node
    bool (*is_selected)(Value* node) = nullptr;
    void (*select)(const std::vector<Value*>& nodes) = nullptr;  // replaces the selection
};

MXS_API void set_scene_access(const SceneAccess& access);

// The nodes whose names match a path pattern (* and ? as wildcards,
// case ignored, quotes of quoted parts removed; for a/b the last level
// is matched). An empty pattern gives the selection.
MXS_API std::vector<Value*> scene_path_nodes(const std::string& pattern);
