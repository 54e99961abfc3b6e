// App data chunks, scene nodes and the scene that owns them.

#include "max/scene.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

// ---- app data ----

AppDataChunk::AppDataChunk(Class_ID cid, SClass_ID sid, DWORD sub_id, DWORD length, void* data)
    : classID(cid), superClassID(sid), subID(sub_id), length(length), data(data) {}

// The chunk owns its block, which must come from malloc or its relatives; null is fine.
AppDataChunk::~AppDataChunk() { std::free(data); }

Animatable::Animatable() = default;
Animatable::~Animatable() = default;

// Takes ownership of data. There is one chunk per class, superclass and sub ID, so adding under an
// existing key replaces the block in place and pointers to the chunk stay valid.
void Animatable::AddAppDataChunk(Class_ID cid, SClass_ID sid, DWORD sub_id, DWORD length, void* data) {
    if (AppDataChunk* old = GetAppDataChunk(cid, sid, sub_id)) {
        // The same block given again only changes its length.
        if (old->data != data) std::free(old->data);
        old->data = data;
        old->length = length;
        return;
    }
    app_data_.push_back(std::make_unique<AppDataChunk>(cid, sid, sub_id, length, data));
}

AppDataChunk* Animatable::GetAppDataChunk(Class_ID cid, SClass_ID sid, DWORD sub_id) {
    for (auto& chunk : app_data_)
        if (chunk->classID == cid && chunk->superClassID == sid && chunk->subID == sub_id) return chunk.get();
    return nullptr;
}

BOOL Animatable::RemoveAppDataChunk(Class_ID cid, SClass_ID sid, DWORD sub_id) {
    AppDataChunk* chunk = GetAppDataChunk(cid, sid, sub_id);
    if (!chunk) return FALSE;
    // Erasing the owning pointer destroys the chunk and with it the data block, so earlier
    // pointers to either are dead afterwards.
    app_data_.erase(std::find_if(app_data_.begin(), app_data_.end(),
                                 [chunk](const std::unique_ptr<AppDataChunk>& c) { return c.get() == chunk; }));
    return TRUE;
}

int Animatable::AppDataChunkCount() const { return static_cast<int>(app_data_.size()); }

void Animatable::ClearAllAppData() { app_data_.clear(); }

// ---- nodes ----

INode::INode(unsigned long handle, const char* object_class, const char* name)
    : handle_(handle), object_class_(object_class), name_(name) {}

void INode::SetName(const char* name) { name_ = name ? name : ""; }

// Leaves value untouched when the parameter is missing, so a caller can preset a default.
bool INode::GetObjectParam(const char* name, float& value) const {
    for (const auto& [key, v] : object_params_)
        if (key == name) {
            value = v;
            return true;
        }
    return false;
}

void INode::SetObjectParam(const char* name, float value) {
    for (auto& [key, v] : object_params_)
        if (key == name) {
            v = value;
            return;
        }
    object_params_.emplace_back(name, value);
}

// The node keeps one transform for all times, so the time is ignored and the validity is FOREVER.
Matrix3 INode::GetNodeTM(TimeValue, Interval* valid) {
    if (valid) *valid = FOREVER;
    return tm_;
}

void INode::SetNodeTM(TimeValue, const Matrix3& tm) { tm_ = tm; }

// Each step goes in front of the last, so a point is scaled first, then rotated, then offset, and
// finally taken through the node's transform. With offset position {10, 0, 0}, scale 2 and no
// rotation, {1, 0, 0} becomes {12, 0, 0} before the node's transform.
Matrix3 INode::GetObjectTM(TimeValue t, Interval* valid) {
    Matrix3 offset;
    offset.PreTranslate(offset_pos_);
    PreRotateMatrix(offset, offset_rot_);
    ApplyScaling(offset, offset_scale_);
    return offset * GetNodeTM(t, valid);
}

// ---- the scene ----

namespace {

struct Scene {
    std::vector<std::unique_ptr<INode>> nodes;
    // Deleting nodes does not lower it, so the next node does not get a deleted node's handle.
    unsigned long last_handle = 0;
    std::map<std::string, int> named;  // per object class, the names made so far
};

Scene& scene() {
    static Scene s;
    return s;
}

bool same_name(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // The loop ends at the shorter name's end; the names match only if both end there, so "Box"
    // differs from "Box01".
    return *a == *b;
}

}  // namespace

INode* CreateDummyNode(const char* name, const Point3& pos) { return CreateObjectNode("Dummy", name, pos); }

INode* CreateObjectNode(const char* object_class, const char* name, const Point3& pos) {
    Scene& s = scene();
    char generated[64];
    if (!name || !*name) {
        // The class name is cut to 40 characters so that the number still fits in the buffer. The
        // first unnamed "Dummy" becomes "Dummy001"; nodes given a name do not advance the count.
        std::snprintf(generated, sizeof generated, "%.40s%03d", object_class, ++s.named[object_class]);
        name = generated;
    }
    s.nodes.push_back(std::make_unique<INode>(++s.last_handle, object_class, name));
    INode* node = s.nodes.back().get();
    node->SetNodeTM(0, TransMatrix(pos));
    return node;
}

// Destroys the node, so pointers to it become invalid, and later nodes move down one index in
// SceneNodeAt. Null or an unknown pointer removes nothing.
void DeleteNode(INode* node) {
    auto& nodes = scene().nodes;
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                               [node](const std::unique_ptr<INode>& n) { return n.get() == node; }),
                nodes.end());
}

INode* GetINodeByHandle(unsigned long handle) {
    for (auto& n : scene().nodes)
        if (n->GetHandle() == handle) return n.get();
    return nullptr;
}

// Ignores case and treats null as the empty name. Names need not be unique; the earliest created
// match wins.
INode* GetINodeByName(const char* name) {
    for (auto& n : scene().nodes)
        if (same_name(n->GetName(), name ? name : "")) return n.get();
    return nullptr;
}

int SceneNodeCount() { return static_cast<int>(scene().nodes.size()); }

// A bad index throws std::out_of_range; a negative one turns into a huge size_t and throws as
// well.
INode* SceneNodeAt(int index) { return scene().nodes.at(static_cast<size_t>(index)).get(); }
