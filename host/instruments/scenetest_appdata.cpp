// `scenetest`: host-only script functions that read and write the app data
// of scene objects, for tests and examples. Ids are Integers taken as
// unsigned 32-bit numbers (-1 is 0xFFFFFFFF); bytes are Integers 0-255.
//
//   scenetest.getAppDataChunk obj classIdA classIdB superClassId subId
//       the chunk's bytes as an Array, or undefined when there is none
//   scenetest.addAppDataChunk obj classIdA classIdB superClassId subId bytes
//       adds (or replaces) the chunk with a copy of the bytes
//   scenetest.appDataChunkCount obj        how many chunks the object holds

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/scene_values.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <cstdlib>

namespace {

struct ChunkAddress {
    Class_ID cid;
    SClass_ID sid;
    DWORD sub_id;
};

DWORD id_of(Value* v) { return static_cast<DWORD>(v->to_int()); }

// Arguments 1 to 4 after the object.
ChunkAddress address_of(Value** ids) {
    return {Class_ID(id_of(ids[0]), id_of(ids[1])), id_of(ids[2]), id_of(ids[3])};
}

Value* getAppDataChunk_cf(Value** arg_list, int count) {
    check_arg_count(scenetest.getAppDataChunk, 5, count);
    ReferenceTarget* object = arg_list[0]->to_reftarg();
    ChunkAddress at = address_of(arg_list + 1);
    AppDataChunk* chunk = object->GetAppDataChunk(at.cid, at.sid, at.sub_id);
    if (!chunk) return undefined;
    // Rooted while the small integers are made (each is made once, then shared).
    ScopedAllocFrame frame;
    auto* bytes = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array(static_cast<int>(chunk->length))));
    const auto* data = static_cast<const unsigned char*>(chunk->data);
    for (DWORD i = 0; i < chunk->length; i++) bytes->append(Integer::intern(data[i]));
    return bytes;
}

Value* addAppDataChunk_cf(Value** arg_list, int count) {
    check_arg_count(scenetest.addAppDataChunk, 6, count);
    ReferenceTarget* object = arg_list[0]->to_reftarg();
    ChunkAddress at = address_of(arg_list + 1);
    if (arg_list[5]->tag != &Array_class) throw TypeError("scenetest.addAppDataChunk", arg_list[5], &Array_class);
    auto* bytes = static_cast<Array*>(arg_list[5]);
    for (Value* b : bytes->data) {
        int v = b->to_int();
        if (v < 0 || v > 255) throw RuntimeError("scenetest.addAppDataChunk needs bytes 0-255, got: ", b);
    }
    auto* data = static_cast<unsigned char*>(std::malloc(bytes->data.empty() ? 1 : bytes->data.size()));
    if (!data) throw RuntimeError("scenetest.addAppDataChunk: out of memory");
    for (size_t i = 0; i < bytes->data.size(); i++) data[i] = static_cast<unsigned char>(bytes->data[i]->to_int());
    object->AddAppDataChunk(at.cid, at.sid, at.sub_id, static_cast<DWORD>(bytes->data.size()), data);
    return ok;
}

Value* appDataChunkCount_cf(Value** arg_list, int count) {
    check_arg_count(scenetest.appDataChunkCount, 1, count);
    return Integer::intern(arg_list[0]->to_reftarg()->AppDataChunkCount());
}

Primitive getAppDataChunk_pf("getAppDataChunk", "scenetest", getAppDataChunk_cf);
Primitive addAppDataChunk_pf("addAppDataChunk", "scenetest", addAppDataChunk_cf);
Primitive appDataChunkCount_pf("appDataChunkCount", "scenetest", appDataChunkCount_cf);

}  // namespace
