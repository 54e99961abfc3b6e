// Every name the module adds to the script language, in registration order.
//
// C++ orders static construction only within one file, so all primitives
// and metaclasses are defined here, in the order the host must learn them.
// A function joins the table when it is built; the rows still to come are
// listed in comments at their places.

#include "metaclasses.h"
#include "module_state.h"
#include "registration.h"
#include "heap_new.h"

#include "maxscript/maxscript.h"

// ---- first wave: static construction ----

ValueMetaClass CoolButton_class("CoolButton");
ValueMetaClass DragControl_class("DragControl");

namespace {
// dialogs: setAlpha setColorKey setAlphaAndColorKey setParent setClipChildren
//          getState getPos getSize setSize getTitle setTitle       (to come)
// windows: getHWnd getWindowRect mapWindowPoint                     (to come)
// controls: setBackgroundColor                                      (to come)
// clipboard: get set                                                (to come)
// IsParityNegative getObjectOffsetTM                                (to come)
// releaseCapture generateTextBitmap                                 (to come)
// strings: tolower toupper                                          (to come)
// pixelsToTwips twipsToPixels                                       (to come)
// pickSubObject saveAppData loadAppData getStructContext
// CheckMAXMessages                                                  (to come)
// the sub-object picking mode                                       (to come)
// ConsoleCommand                                                    (to come)
// tabctrl: addPage removePage getPageIndex setPageTitle getPageTitle
//          setPageImage getPageImage                                (to come)
}  // namespace

ValueMetaClass TabControl_class("TabControl");

namespace {
// toolbar: addTool removeTools                                      (to come)
}  // namespace

ValueMetaClass ToolbarControl_class("ToolbarControl");

// ---- second wave: LibInit ----

namespace {

const char copyright_notice[] = "rivuvovi MAXScript extension. Copyright (c) 2026 the rivuvovi developers.";

Value* get_version() { return Float::intern(1.34f); }

Value* get_copyright() { return heap_new<String>(copyright_notice); }

void find_layered_window_entry() {
    // The library stays loaded: user32 is never unloaded from a process.
    HMODULE user32 = LoadLibraryA("user32");
    module_state().set_layered_window_attributes =
        user32 ? reinterpret_cast<SetLayeredWindowAttributesFn>(GetProcAddress(user32, "SetLayeredWindowAttributes"))
               : nullptr;
}

}  // namespace

void register_with_host() {
    // 1. the splitter's window class                                (to come)
    find_layered_window_entry();
    define_struct_global("version", "rivuvovi", get_version, nullptr);
    define_struct_global("copyright", "rivuvovi", get_copyright, nullptr);
    // 3.-6. the keywords splitter, tabctrl, CoolButton, toolbar     (to come)
}
