// Rollouts and floaters for the window-utility tests, built through the
// host's C++ API and kept from the collector for the whole test process.
#pragma once

#include "tests/kept_values.h"
#include "maxscript/maxscript.h"
#include "maxscript/rollouts.h"

#include <string>
#include <vector>

struct ItemSpec {
    const char* keyword;
    const char* name;
    const char* caption;
};

inline Rollout* make_rollout(const char* rollout_name, const std::vector<ItemSpec>& items) {
    Value* title = kept(new (GC_IN_HEAP) String(rollout_name));
    auto* ro = new (GC_IN_HEAP) Rollout(Name::intern(rollout_name), title);
    protect_value(ro);
    for (const ItemSpec& spec : items) {
        RolloutItemDef def;
        def.keyword = Name::intern(spec.keyword);
        def.name = Name::intern(spec.name);
        def.caption = kept(new (GC_IN_HEAP) String(spec.caption));
        ro->add_item(def);
    }
    return ro;
}

inline RolloutControl* item_of(Rollout* ro, const char* item_name) {
    return ro->find_control(Name::intern(item_name));
}

// A control made by the host's own rollout item factory, outside any
// rollout: it has no parent rollout at all.
inline RolloutControl* loose_control() {
    Rollout* carrier = make_rollout("loose_carrier", {{"button", "b", "Loose"}});
    RolloutControl* c = item_of(carrier, "b");
    c->parent_rollout = nullptr;
    return c;
}

// A floater opened by the host's own newRolloutFloater.
inline RolloutFloater* make_floater(const char* title, int width, int height) {
    Value* args[] = {kept(new (GC_IN_HEAP) String(title)), kept(Integer::intern(width)), kept(Integer::intern(height))};
    Value* f = get_global(Name::intern("newRolloutFloater"))->apply(args, 3);
    protect_value(f);
    return static_cast<RolloutFloater*>(f);
}
