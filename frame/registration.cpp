// Every name the module adds to the script language, in registration order.
//
// C++ orders static construction only within one file, so all primitives
// and metaclasses are defined here, in the order the host must learn them.

#include "metaclasses.h"
#include "module_state.h"
#include "registration.h"
#include "interned_name.h"

#include "maxscript/maxscript.h"

#include "controls/coolbutton/coolbutton.h"
#include "controls/splitter/drag_ctrl.h"
#include "controls/splitter/drag_control.h"
#include "controls/tabctrl/tab_control.h"
#include "controls/tabctrl/tab_functions.h"
#include "controls/toolbar/toolbar_control.h"
#include "controls/toolbar/toolbar_functions.h"
#include "utilities/console/console_command.h"
#include "utilities/scene/scene_functions.h"
#include "utilities/scene/pick_sub_object.h"
#include "utilities/windows/window_functions.h"

// ---- first wave: static construction ----

ValueMetaClass CoolButton_class("CoolButton");
// Metaclasses stand outside the unnamed namespaces because metaclasses.h declares them extern for
// the control code. The namespace is closed and reopened around them so that they keep their place
// in the construction order.
ValueMetaClass DragControl_class("DragControl");

namespace {
// The second string is the struct the function belongs to, so scripts call this one as
// dialogs.setAlpha. The variables are not used by name again: constructing them is what matters,
// and their order here is their order of construction.
Primitive dialogs_setAlpha_pf("setAlpha", "dialogs", dialogs_setAlpha_cf);
Primitive dialogs_setColorKey_pf("setColorKey", "dialogs", dialogs_setColorKey_cf);
Primitive dialogs_setAlphaAndColorKey_pf("setAlphaAndColorKey", "dialogs", dialogs_setAlphaAndColorKey_cf);
Primitive dialogs_setParent_pf("setParent", "dialogs", dialogs_setParent_cf);
Primitive dialogs_setClipChildren_pf("setClipChildren", "dialogs", dialogs_setClipChildren_cf);
Primitive dialogs_getState_pf("getState", "dialogs", dialogs_getState_cf);
Primitive dialogs_getPos_pf("getPos", "dialogs", dialogs_getPos_cf);
Primitive dialogs_getSize_pf("getSize", "dialogs", dialogs_getSize_cf);
Primitive dialogs_setSize_pf("setSize", "dialogs", dialogs_setSize_cf);
Primitive dialogs_getTitle_pf("getTitle", "dialogs", dialogs_getTitle_cf);
Primitive dialogs_setTitle_pf("setTitle", "dialogs", dialogs_setTitle_cf);
Primitive windows_getHWnd_pf("getHWnd", "windows", windows_getHWnd_cf);
Primitive windows_getWindowRect_pf("getWindowRect", "windows", windows_getWindowRect_cf);
Primitive windows_mapWindowPoint_pf("mapWindowPoint", "windows", windows_mapWindowPoint_cf);
Primitive controls_setBackgroundColor_pf("setBackgroundColor", "controls", controls_setBackgroundColor_cf);
Primitive clipboard_get_pf("get", "clipboard", clipboard_get_cf);
Primitive clipboard_set_pf("set", "clipboard", clipboard_set_cf);
// Without a struct name the function is a global one, called by its bare name.
Primitive IsParityNegative_pf("IsParityNegative", IsParityNegative_cf);
Primitive getObjectOffsetTM_pf("getObjectOffsetTM", getObjectOffsetTM_cf);
Primitive releaseCapture_pf("releaseCapture", releaseCapture_cf);
Primitive generateTextBitmap_pf("generateTextBitmap", generateTextBitmap_cf);
Primitive strings_tolower_pf("tolower", "strings", strings_tolower_cf);
Primitive strings_toupper_pf("toupper", "strings", strings_toupper_cf);
Primitive pixelsToTwips_pf("pixelsToTwips", pixelsToTwips_cf);
Primitive twipsToPixels_pf("twipsToPixels", twipsToPixels_cf);
Primitive pickSubObject_pf("pickSubObject", pickSubObject_cf);
Primitive saveAppData_pf("saveAppData", saveAppData_cf);
Primitive loadAppData_pf("loadAppData", loadAppData_cf);
Primitive getStructContext_pf("getStructContext", getStructContext_cf);
Primitive CheckMAXMessages_pf("CheckMAXMessages", CheckMAXMessages_cf);
}  // namespace

// Defined with external linkage between two groups of primitives; moving it would change when it
// is constructed relative to them.
SubObjectPickMode sub_object_pick_mode;

namespace {
Primitive ConsoleCommand_pf("ConsoleCommand", ConsoleCommand_cf);
Primitive tabctrl_addPage_pf("addPage", "tabctrl", tabctrl_addPage_cf);
Primitive tabctrl_removePage_pf("removePage", "tabctrl", tabctrl_removePage_cf);
Primitive tabctrl_getPageIndex_pf("getPageIndex", "tabctrl", tabctrl_getPageIndex_cf);
Primitive tabctrl_setPageTitle_pf("setPageTitle", "tabctrl", tabctrl_setPageTitle_cf);
Primitive tabctrl_getPageTitle_pf("getPageTitle", "tabctrl", tabctrl_getPageTitle_cf);
Primitive tabctrl_setPageImage_pf("setPageImage", "tabctrl", tabctrl_setPageImage_cf);
Primitive tabctrl_getPageImage_pf("getPageImage", "tabctrl", tabctrl_getPageImage_cf);
}  // namespace

// Constructed after the tabctrl functions above, unlike the first two metaclasses, which precede
// every primitive.
ValueMetaClass TabControl_class("TabControl");

namespace {
Primitive toolbar_addTool_pf("addTool", "toolbar", toolbar_addTool_cf);
Primitive toolbar_removeTools_pf("removeTools", "toolbar", toolbar_removeTools_cf);
}  // namespace

ValueMetaClass ToolbarControl_class("ToolbarControl");

// ---- second wave: LibInit ----

namespace {

// The constexpr constructor only stores the text, so these constants need no host call during
// static construction. The name is interned when register_with_host first uses the constant as a
// Value*.
const InternedName splitter_keyword{"splitter"};
const InternedName tabctrl_keyword{"tabctrl"};
const InternedName toolbar_keyword{"toolbar"};

const char copyright_notice[] = "rivuvovi MAXScript extension. Copyright (c) 2026 the rivuvovi developers.";

Value* get_version() { return Float::intern(1.34f); }

// Each read builds a new String on the collected heap, so the result outlives the call that made
// it.
Value* get_copyright() { return new (GC_IN_HEAP) String(copyright_notice); }

void find_layered_window_entry() {
    // The library stays loaded: user32 is never unloaded from a process.
    HMODULE user32 = LoadLibraryA("user32");
    // Stays null when either the library or the entry point is not found, so callers must test the
    // pointer before using it.
    module_state().set_layered_window_attributes =
        user32 ? reinterpret_cast<SetLayeredWindowAttributesFn>(GetProcAddress(user32, "SetLayeredWindowAttributes"))
               : nullptr;
}

}  // namespace

// Runs from LibInit, when the static objects above are already constructed and DllMain has stored
// the module instance. Both are needed here: the window class takes the instance, and the control
// factories make controls that refer to the metaclasses.
void register_with_host() {
    // Its outcome is not looked at: without the class no splitter window is made.
    RegisterDragCtrlClass(module_state().instance);
    // Fills the pointer in the module state before any keyword is installed, so no control made
    // through those keywords can find it not yet looked up.
    find_layered_window_entry();
    // Both globals are given a getter and a null setter; the value is produced by the getter at
    // each read rather than stored here.
    define_struct_global("version", "rivuvovi", get_version, nullptr);
    define_struct_global("copyright", "rivuvovi", get_copyright, nullptr);
    // Each factory is the same template instantiated for one control class, so a new control class
    // needs a constructor taking name, caption, params and count to be installed this way.
    install_rollout_control(splitter_keyword, make_control<DragControl>);
    install_rollout_control(tabctrl_keyword, make_control<TabControl>);
    // CoolButton has its own registration function, called between the tabctrl and toolbar
    // keywords; keep it in this place to preserve the order in which the host learns them.
    register_coolbutton();
    install_rollout_control(toolbar_keyword, make_control<ToolbarControl>);
}
