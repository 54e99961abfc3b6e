// windows.* and releaseCapture: window handles, rectangles, point mapping
// and the mouse capture. Each checks its count first.

#include "window_functions.h"

#include "value_conversion.h"

#include "maxscript/maxscript.h"
#include "maxscript/threads.h"

Value* windows_getHWnd_cf(Value** arg_list, int count) {
    check_arg_count(windows.getHWnd, 1, count);
    return hwnd_to_value(value_to_hwnd(arg_list[0]));
}

Value* windows_getWindowRect_cf(Value** arg_list, int count) {
    check_arg_count(windows.getWindowRect, 1, count);
    RECT rect{0, 0, 0, 0};
    if (HWND window = value_to_hwnd(arg_list[0])) GetWindowRect(window, &rect);
    ScopedAllocFrame frame;  // the array, while its Integers are made
    auto* result = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array(4)));
    for (LONG edge : {rect.left, rect.top, rect.right, rect.bottom}) result->append(Integer::intern(edge));
    return result;
}

Value* windows_mapWindowPoint_cf(Value** arg_list, int count) {
    check_arg_count(windows.mapWindowPoint, 3, count);
    // A null window stands for the screen.
    HWND destination = value_to_hwnd(arg_list[0]);
    HWND source = value_to_hwnd(arg_list[1]);
    Point2 p = arg_list[2]->to_point2();
    POINT mapped{to_window_coordinate(p.x), to_window_coordinate(p.y)};
    MapWindowPoints(source, destination, &mapped, 1);
    return new (GC_IN_HEAP) Point2Value(static_cast<float>(mapped.x), static_cast<float>(mapped.y));
}

Value* releaseCapture_cf(Value** arg_list, int count) {
    check_arg_count(releaseCapture, 0, count);
    ReleaseCapture();
    return ok;
}
