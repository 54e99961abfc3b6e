// `uitest.objectHeadroom()`: #(gdi, user), the GDI and USER objects this
// process can still make (see headroom.h).

#include "uitest_support.h"

#include "maxscript/primitives.h"
#include "maxscript/threads.h"
#include "headroom.h"

#include <vector>

namespace {

// Makes objects until the system refuses (or a bound far above any limit),
// then frees them all.
template <class Make, class Free>
size_t headroom_of(Make make, Free release) {
    std::vector<decltype(make())> made;
    while (made.size() < 1000000) {
        auto object = make();
        if (!object) break;
        made.push_back(object);
    }
    for (auto object : made) release(object);
    return made.size();
}

Value* objectHeadroom_cf(Value**, int count) {
    check_arg_count(uitest.objectHeadroom, 0, count);
    ObjectHeadroom room = object_headroom();
    ScopedAllocFrame frame;
    Array* result = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array(2)));
    result->append(uitest_int(static_cast<INT_PTR>(room.gdi)));
    result->append(uitest_int(static_cast<INT_PTR>(room.user)));
    return result;
}

Primitive objectHeadroom_p("objectHeadroom", "uitest", objectHeadroom_cf);

}  // namespace

ObjectHeadroom object_headroom() {
    ObjectHeadroom room;
    room.gdi = headroom_of([] { return CreateSolidBrush(RGB(1, 2, 3)); }, [](HBRUSH b) { DeleteObject(b); });
    room.user = headroom_of([] { return CreatePopupMenu(); }, [](HMENU m) { DestroyMenu(m); });
    return room;
}
