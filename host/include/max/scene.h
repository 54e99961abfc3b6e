// The stand-in core's scene: animatables with app data, and scene nodes
// with a transform and an object offset.
//
// The scene owns its nodes; a node lives from CreateDummyNode to
// DeleteNode. Code that must survive a node's deletion keeps the node's
// handle and looks it up again (GetINodeByHandle answers null once the
// node is gone). Everything here belongs to the host's main thread.
#pragma once

#include "max/geometry.h"
#include "max/maxapi.h"

#include <memory>
#include <string>
#include <vector>

typedef unsigned long SClass_ID;

class CORE_API Class_ID {
public:
    Class_ID(unsigned long a = 0, unsigned long b = 0) : a_(a), b_(b) {}
    unsigned long PartA() const { return a_; }
    unsigned long PartB() const { return b_; }
    bool operator==(const Class_ID& other) const { return a_ == other.a_ && b_ == other.b_; }

private:
    unsigned long a_, b_;
};

// A block of bytes that a plug-in keeps on an animatable, addressed by
// class id, superclass id and sub id. The chunk owns its data: a block
// from malloc, released with free.
struct CORE_API AppDataChunk {
    AppDataChunk(Class_ID cid, SClass_ID sid, DWORD sub_id, DWORD length, void* data);
    ~AppDataChunk();
    AppDataChunk(const AppDataChunk&) = delete;
    AppDataChunk& operator=(const AppDataChunk&) = delete;

    Class_ID classID;
    SClass_ID superClassID;
    DWORD subID;
    DWORD length;
    void* data;  // may be null when length is 0
};

class CORE_API Animatable {
public:
    Animatable();
    virtual ~Animatable();
    Animatable(const Animatable&) = delete;
    Animatable& operator=(const Animatable&) = delete;

    // Takes ownership of data, a block from malloc of length bytes (it is
    // released with free). A chunk already held under the same ids is
    // replaced, and its block freed, so each address holds one chunk.
    void AddAppDataChunk(Class_ID cid, SClass_ID sid, DWORD sub_id, DWORD length, void* data);
    // The chunk under these ids, or null. It stays the animatable's.
    AppDataChunk* GetAppDataChunk(Class_ID cid, SClass_ID sid, DWORD sub_id);
    // Frees the chunk; FALSE when there was none.
    BOOL RemoveAppDataChunk(Class_ID cid, SClass_ID sid, DWORD sub_id);
    int AppDataChunkCount() const;
    void ClearAllAppData();

private:
    std::vector<std::unique_ptr<AppDataChunk>> app_data_;
};

class CORE_API ReferenceTarget : public Animatable {};

// A range of scene times over which a value holds.
struct Interval {
    TimeValue start, end;
};
constexpr TimeValue TIME_NegInfinity = -0x7FFFFFFF - 1;
constexpr TimeValue TIME_PosInfinity = 0x7FFFFFFF;
constexpr Interval FOREVER{TIME_NegInfinity, TIME_PosInfinity};

// A node of the scene. Nothing here is animated: every transform holds at
// every time (the validity interval, when asked for, is FOREVER).
class CORE_API INode : public ReferenceTarget {
public:
    INode(unsigned long handle, const char* object_class, const char* name);

    unsigned long GetHandle() const { return handle_; }
    const char* GetName() const { return name_.c_str(); }
    void SetName(const char* name);
    // The class of the node's object ("Dummy", "Box", "Sphere"...).
    const char* ObjectClassName() const { return object_class_.c_str(); }

    // The object's parameters by name (radius, length...); false when it
    // has none of that name.
    bool GetObjectParam(const char* name, float& value) const;
    void SetObjectParam(const char* name, float value);

    // Display and organisation: hidden, frozen, the wireframe colour and
    // the name of the layer the node is on ("0" at first).
    bool IsHidden() const { return hidden_; }
    void Hide(bool hide) { hidden_ = hide; }
    bool IsFrozen() const { return frozen_; }
    void Freeze(bool freeze) { frozen_ = freeze; }
    DWORD GetWireColor() const { return wire_color_; }
    void SetWireColor(DWORD color) { wire_color_ = color; }
    const char* GetLayerName() const { return layer_.c_str(); }
    void SetLayerName(const char* layer) { layer_ = layer ? layer : "0"; }

    // The node's own transform: where its pivot lies in the world.
    Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr);
    void SetNodeTM(TimeValue t, const Matrix3& tm);

    // The object offset: where the object lies relative to the pivot.
    Point3 GetObjOffsetPos() const { return offset_pos_; }
    void SetObjOffsetPos(const Point3& p) { offset_pos_ = p; }
    Quat GetObjOffsetRot() const { return offset_rot_; }
    void SetObjOffsetRot(const Quat& q) { offset_rot_ = q; }
    ScaleValue GetObjOffsetScale() const { return offset_scale_; }
    void SetObjOffsetScale(const ScaleValue& s) { offset_scale_ = s; }

    // The object's transform: the offset (scale, then rotation, then
    // position) followed by the node's own transform.
    Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr);

private:
    unsigned long handle_;
    std::string object_class_;
    std::string name_;
    Matrix3 tm_;
    Point3 offset_pos_;
    Quat offset_rot_;
    ScaleValue offset_scale_;
    std::vector<std::pair<std::string, float>> object_params_;
    bool hidden_ = false, frozen_ = false;
    DWORD wire_color_ = 0x00E6E6E6;
    std::string layer_ = "0";
};

// A new dummy node with its transform at pos, owned by the scene. Its
// handle is unique in the session; null or "" names it "Dummy001",
// "Dummy002" and so on.
CORE_API INode* CreateDummyNode(const char* name, const Point3& pos);
// A new node holding an object of the class (its parameters unset), named
// like a dummy after its class ("Box001") when name is null or "".
CORE_API INode* CreateObjectNode(const char* object_class, const char* name, const Point3& pos);
// Removes the node from the scene and destroys it with its app data.
CORE_API void DeleteNode(INode* node);
CORE_API INode* GetINodeByHandle(unsigned long handle);  // null when gone
CORE_API INode* GetINodeByName(const char* name);       // first match, any case; null when none
CORE_API int SceneNodeCount();
CORE_API INode* SceneNodeAt(int index);  // in creation order, 0 to SceneNodeCount() - 1
