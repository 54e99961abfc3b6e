// Scene values without a scene behind them: controllers that hold a value
// (bezier_float(), position_xyz()...), materials (standardMaterial,
// meditMaterials, material libraries) and the renderer's settings.

#include "arguments.h"
#include "scene_support.h"

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/scene_values.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Makes script values that need no scene: controllers that each hold one value, standard
// materials, material libraries and the render globals. At static initialisation classes_defined
// ties each class value to the function that makes its objects, fills the material editor's slots
// and sets the globals. Scripts then reach an object through get_property, with the name in
// arg_list[0], or set_property, with the value in arg_list[0] and the name in arg_list[1].
// Property names are compared by pointer, which relies on Name::intern giving one object per name.
// Indexing goes through material_library_get and material_library_set, which return null or false
// for an object that is not a library.
bool is_name(Value* v, const char* text) { return v == Name::intern(text); }

// ---- controllers ----

ValueMetaClass FloatController_class("FloatController");
// These superclasses are what superClassOf reports for a controller; each row of controller_kinds
// names one of them.
ValueMetaClass PositionController_class("PositionController");
ValueMetaClass RotationController_class("RotationController");
ValueMetaClass ScaleController_class("ScaleController");
ValueMetaClass Point3Controller_class("Point3Controller");

// Decides both the starting value of a controller and the conversion an assigned value goes
// through.
enum class Holds { number, position, rotation, scale, point3 };

// One row of the table. Controllers keep a reference to their row and use its cls as their tag, so
// rows must stay at a fixed address for the whole run.
struct ControllerKind {
    ValueMetaClass cls;
    Holds holds;
};

// The controller classes, each a class value that makes its controller.
ControllerKind controller_kinds[] = {
    {ValueMetaClass("bezier_float", &FloatController_class), Holds::number},
    {ValueMetaClass("linear_float", &FloatController_class), Holds::number},
    {ValueMetaClass("tcb_float", &FloatController_class), Holds::number},
    {ValueMetaClass("float_list", &FloatController_class), Holds::number},
    {ValueMetaClass("noise_float", &FloatController_class), Holds::number},
    {ValueMetaClass("bezier_position", &PositionController_class), Holds::position},
    {ValueMetaClass("linear_position", &PositionController_class), Holds::position},
    {ValueMetaClass("tcb_position", &PositionController_class), Holds::position},
    {ValueMetaClass("position_xyz", &PositionController_class), Holds::position},
    {ValueMetaClass("position_list", &PositionController_class), Holds::position},
    {ValueMetaClass("bezier_rotation", &RotationController_class), Holds::rotation},
    {ValueMetaClass("linear_rotation", &RotationController_class), Holds::rotation},
    {ValueMetaClass("tcb_rotation", &RotationController_class), Holds::rotation},
    {ValueMetaClass("euler_xyz", &RotationController_class), Holds::rotation},
    {ValueMetaClass("rotation_list", &RotationController_class), Holds::rotation},
    {ValueMetaClass("bezier_scale", &ScaleController_class), Holds::scale},
    {ValueMetaClass("linear_scale", &ScaleController_class), Holds::scale},
    {ValueMetaClass("tcb_scale", &ScaleController_class), Holds::scale},
    {ValueMetaClass("scaleXYZ", &ScaleController_class), Holds::scale},
    {ValueMetaClass("bezier_point3", &Point3Controller_class), Holds::point3},
    {ValueMetaClass("bezier_color", &Point3Controller_class), Holds::point3},
};

// The neutral value of each kind: zero, the identity rotation (0, 0, 0, 1) or a scale of 1 on each
// axis. Position and point3 share the default case. Apart from the number, the result is a fresh
// heap object that the caller must root before allocating again.
Value* initial_value(Holds holds) {
    switch (holds) {
        case Holds::number: return Float::intern(0);
        case Holds::rotation: return new (GC_IN_HEAP) QuatValue(Quat{0, 0, 0, 1});
        case Holds::scale: return new (GC_IN_HEAP) Point3Value(1, 1, 1);
        default: return new (GC_IN_HEAP) Point3Value(0, 0, 0);
    }
}

// A controller keeps its value; nothing animates it here, so it has no
// keys and the value holds at every time.
class ControllerValue : public Value {
public:
    // The value is stored unconverted here; make_controller passes undefined and then sets the
    // real one through set_property.
    ControllerValue(ControllerKind& kind, Value* value) : Value(&kind.cls), kind_(kind), value_(value) {}

    Value* get_property(Value** arg_list, int count) override {
        Value* prop = arg_list[0];
        if (is_name(prop, "value")) return value_;
        // A new array on each read, so what a script appends to it does not reach the controller.
        if (is_name(prop, "keys")) return new (GC_IN_HEAP) Array;
        if (is_name(prop, "numKeys")) return Integer::intern(0);
        return Value::get_property(arg_list, count);
    }

    Value* set_property(Value** arg_list, int count) override {
        if (!is_name(arg_list[1], "value")) return Value::set_property(arg_list, count);
        // The converted value is kept, while the caller gets back the value it passed: assigning
        // the integer 5 to a number controller stores the float 5.0 and returns the 5.
        value_ = checked(arg_list[0]);
        return arg_list[0];
    }

    // The count leaves out the object itself, hence the count + 1 in the error.
    Value* superClassOf_vf(Value**, int count) override {
        if (count != 0) throw ArgCountError("superClassOf", 1, count + 1);
        return kind_.cls.superclass;
    }

    void gc_trace() override { gc_mark(value_); }
    void sprin1(CharStream* s) override { s->printf("Controller:%s", kind_.cls.name); }

    // A value of the kind the controller holds.
    Value* checked(Value* v) {
        // Conversion failures surface as exceptions before value_ is assigned, so the controller
        // keeps its former value.
        switch (kind_.holds) {
            case Holds::number: return Float::intern(v->to_float());
            // A rotation must be exactly a QuatValue; other rotation types are refused, not
            // converted. The object itself is kept, not a copy.
            case Holds::rotation:
                if (v->tag != &QuatValue_class) throw ConversionError(v, "Quat");
                return v;
            // Position, scale and point3 all end here. A new Point3Value is made, so later changes
            // to the point the script passed do not reach the controller.
            default: return new (GC_IN_HEAP) Point3Value(v->to_point3());
        }
    }

private:
    // Refers into the static controller_kinds table, so gc_trace has nothing to mark for it.
    ControllerKind& kind_;
    Value* value_;
};

// One function is instantiated per table row, since a constructor receives only its arguments and
// could not tell which class was called. Row 8, for instance, is position_xyz, so
// make_controller<8> makes that controller.
template <size_t i>
Value* make_controller(Value** arg_list, int count) {
    ControllerKind& kind = controller_kinds[i];
    checked_positional_count(arg_list, count, kind.cls.name, 0, 0);
    ScopedAllocFrame frame;
    // Rooted with undefined as a placeholder, because both initial_value and the conversion in
    // set_property can allocate.
    auto* c = static_cast<ControllerValue*>(root_in_frame(new (GC_IN_HEAP) ControllerValue(kind, undefined)));
    Value* value = key_arg(value);
    // set_property expects the value first and the name second. A value: argument goes the same
    // way as a later assignment, so it is checked by the same rules.
    Value* args[] = {value == unsupplied ? root_in_frame(initial_value(kind.holds)) : value, Name::intern("value")};
    c->set_property(args, 2);
    return c;
}

// Expands to one define_class_constructor call per index, so a new row in controller_kinds is
// picked up without a change here.
template <size_t... i>
void define_controllers(std::index_sequence<i...>) {
    (define_class_constructor(&controller_kinds[i].cls, make_controller<i>), ...);
}

// ---- materials ----

ValueMetaClass Material_class("material");
// Its superclass is Material_class, which is what the is_kind_of tests on library entries look
// for.
ValueMetaClass StandardMaterial_class("StandardMaterial", &Material_class);
ValueMetaClass MaterialLibrary_class("MaterialLibrary");

// The position of a name here is the index of its colour in MaterialValue's colours_.
const char* const colour_channels[] = {"diffuse", "ambient", "specular", "selfIllumColor", "filterColor"};
// Parallel to number_defaults and to numbers_: index 0 is opacity with 100, index 4 is ior with
// 1.5. A channel added here needs a default at the same index, as the constructor reads one for
// each.
const char* const number_channels[] = {"opacity", "glossiness", "specularLevel", "selfIllumAmount", "ior"};
const float number_defaults[] = {100, 10, 0, 0, 1.5f};

// A standard material: its name, colours and amounts, and its maps (any
// value a script gives them; undefined until then).
class MaterialValue : public Value {
public:
    explicit MaterialValue(const std::string& name) : Value(&StandardMaterial_class), name_(name) {
        // Subtracting the array's start from the element's address gives the channel index.
        for (float& n : numbers_) n = number_defaults[&n - numbers_];
        colours_.fill(RGB(150, 150, 150));
    }

    // Names are tried in a fixed order: name, colours, numbers, maps already set, then map names
    // not yet set. What is left goes to the base class.
    Value* get_property(Value** arg_list, int count) override {
        Value* prop = arg_list[0];
        if (is_name(prop, "name")) return new (GC_IN_HEAP) String(name_.c_str());
        for (size_t i = 0; i < colours_.size(); i++)
            if (is_name(prop, colour_channels[i])) return ColorValue::intern(colours_[i]);
        for (size_t i = 0; i < std::size(numbers_); i++)
            if (is_name(prop, number_channels[i])) return Float::intern(numbers_[i]);
        for (size_t i = 0; i + 1 < maps_.size(); i += 2)
            if (maps_[i] == prop) return maps_[i + 1];
        // A map name without an entry reads as undefined and does not reach the base class, so a
        // script can test diffuseMap before setting it.
        if (is_map(prop)) return undefined;
        return Value::get_property(arg_list, count);
    }

    Value* set_property(Value** arg_list, int count) override {
        Value* v = arg_list[0];
        Value* prop = arg_list[1];
        if (is_name(prop, "name")) {
            name_ = v->to_string();
            return v;
        }
        for (size_t i = 0; i < colours_.size(); i++)
            if (is_name(prop, colour_channels[i])) {
                // The conversion comes before the store, so a value that cannot become a colour
                // leaves the channel as it was.
                colours_[i] = v->to_colorref();
                return v;
            }
        for (size_t i = 0; i < std::size(numbers_); i++)
            if (is_name(prop, number_channels[i])) {
                numbers_[i] = v->to_float();
                return v;
            }
        // Only names that is_map accepts get past this line, so maps_ cannot collect misspelt
        // properties.
        if (!is_map(prop)) return Value::set_property(arg_list, count);
        // An existing entry is overwritten in place, which keeps each map name in maps_ once.
        for (size_t i = 0; i + 1 < maps_.size(); i += 2)
            if (maps_[i] == prop) {
                maps_[i + 1] = v;
                return v;
            }
        // The name and then its value: the searches step by two and rely on this order and on an
        // even size.
        maps_.push_back(prop);
        maps_.push_back(v);
        return v;
    }

    void gc_trace() override {
        // Marks the names as well as the values, since both are held here as plain pointers.
        for (Value* v : maps_) gc_mark(v);
    }
    void sprin1(CharStream* s) override { s->printf("%s:Standard", name_.c_str()); }

private:
    // True for names that end in "map" in any case and have something before it: bumpMap has 7
    // characters, and the text from position 4 is "Map". A bare "map" is refused by n > 3.
    static bool is_map(Value* prop) {
        const char* text = prop->to_string();
        size_t n = std::strlen(text);
        return n > 3 && _stricmp(text + n - 3, "map") == 0;
    }

    std::string name_;
    std::array<COLORREF, std::size(colour_channels)> colours_;
    float numbers_[std::size(number_channels)];
    std::vector<Value*> maps_;  // name, value, ...
};

// standardMaterial name:"x" diffuse:(color ...) ...
Value* make_material(Value** arg_list, int count) {
    // Positional arguments are refused; the properties come as keyword pairs.
    int n = checked_positional_count(arg_list, count, "StandardMaterial", 0, 0);
    ScopedAllocFrame frame;
    // Shared by all calls, so default names run "Material #1", "Material #2" and so on. A number
    // is used up even when name: then replaces the default.
    static int made = 0;
    auto* m = root_in_frame(new (GC_IN_HEAP) MaterialValue("Material #" + std::to_string(++made)));
    // The entry at n is skipped, and name and value pairs follow it. They are applied in the order
    // written, so for a repeated keyword the last one wins.
    for (int i = n + 1; i + 1 < count; i += 2) {
        // The pair is turned round, because set_property takes the value before the name.
        Value* args[] = {arg_list[i + 1], arg_list[i]};
        m->set_property(args, 2);
    }
    return m;
}

// A library of materials, indexed from 1 like an array.
class MaterialLibraryValue : public Value {
public:
    MaterialLibraryValue() : Value(&MaterialLibrary_class) {}
    // Filled directly by the functions below. Entries are materials, or undefined where
    // material_library_set had to bridge a gap; count includes those gaps.
    std::vector<Value*> materials;

    Value* get_property(Value** arg_list, int count) override {
        if (is_name(arg_list[0], "count")) return Integer::intern(static_cast<int>(materials.size()));
        return Value::get_property(arg_list, count);
    }
    void gc_trace() override {
        for (Value* m : materials) gc_mark(m);
    }
    void sprin1(CharStream* s) override { s->printf("#materialLibrary(%d)", static_cast<int>(materials.size())); }
};

Value* make_material_library(Value** arg_list, int count) {
    ScopedAllocFrame frame;
    auto* lib = static_cast<MaterialLibraryValue*>(root_in_frame(new (GC_IN_HEAP) MaterialLibraryValue));
    // Only positional arguments are taken as materials; keyword arguments are passed over.
    for (int i = 0; i < count_positional_args(arg_list, count); i++) {
        if (!arg_list[i]->is_kind_of(&Material_class)) throw TypeError("materialLibrary", arg_list[i], &Material_class);
        lib->materials.push_back(arg_list[i]);
    }
    return lib;
}

// The material editor's 24 slots, each holding a material from the start,
// and the current library: made with the host, traced for the materials
// scripts put in them, whatever the globals come to hold.
MaterialLibraryValue* slots = nullptr;
MaterialLibraryValue* current_library = nullptr;

// Registered in classes_defined. It reaches the two libraries through these pointers, and each
// library's gc_trace marks the materials in it.
void trace_libraries() {
    gc_mark(slots);
    gc_mark(current_library);
}

// Builds the slots on the first call and returns the same object afterwards; material_library_set
// depends on that to recognise them by pointer.
MaterialLibraryValue* medit_slots() {
    if (!slots) {
        slots = new (GC_PERMANENT) MaterialLibraryValue;
        for (int i = 1; i <= 24; i++) {
            // Pads to two digits: 3 gives "03 - Default" and 12 gives "12 - Default". These names
            // do not draw on make_material's counter.
            std::string name = (i < 10 ? "0" : "") + std::to_string(i) + " - Default";
            slots->materials.push_back(new (GC_PERMANENT) MaterialValue(name));
        }
    }
    return slots;
}

// Null means "not a library", which lets the two indexing functions pass the object back to their
// caller without an error.
MaterialLibraryValue* library_arg(Value* v) {
    if (v->tag != &MaterialLibrary_class) return nullptr;
    return static_cast<MaterialLibraryValue*>(v);
}

// The flag exists for its initialiser, which runs during static initialisation. It must stay below
// the class values and controller_kinds, because objects in one source file are initialised in the
// order they are defined.
const bool classes_defined = [] {
    define_controllers(std::make_index_sequence<std::size(controller_kinds)>());
    define_class_constructor(&StandardMaterial_class, make_material);
    // Bound to the same class value as StandardMaterial, so both names make materials through
    // make_material.
    set_global(Name::intern("Standard"), &StandardMaterial_class);
    define_class_constructor(&MaterialLibrary_class, make_material_library);
    set_global(Name::intern("materialLibrary"), &MaterialLibrary_class);
    register_root_tracer(trace_libraries);
    // The global and the slots pointer refer to one object, so materials set through
    // meditMaterials land in the slots that are traced.
    set_global(Name::intern("meditMaterials"), medit_slots());
    current_library = new (GC_PERMANENT) MaterialLibraryValue;
    set_global(Name::intern("currentMaterialLibrary"), current_library);
    // The renderer's settings, as a new scene has them.
    set_global(Name::intern("rendSaveFile"), false_value);
    set_global(Name::intern("rendOutputFilename"), new (GC_PERMANENT) String(""));
    set_global(Name::intern("renderWidth"), Integer::intern(640));
    set_global(Name::intern("renderHeight"), Integer::intern(480));
    set_global(Name::intern("rendTimeType"), Integer::intern(1));
    set_global(Name::intern("rendNThFrame"), Integer::intern(1));
    return true;
}();

}  // namespace

// Calls through v, so v must not be null; undefined is a value and can be passed.
bool is_material(Value* v) { return v->is_kind_of(&Material_class); }

// meditMaterials[i] and a material library's [i]: from 1; setting a slot
// wants a material.
Value* material_library_get(Value* object, Value* index) {
    MaterialLibraryValue* lib = library_arg(object);
    if (!lib) return nullptr;
    int i = index->to_int();
    if (i < 1) throw RuntimeError("Material library index must be positive, got: ", index);
    // Reading past the end gives undefined, while an index below 1 is an error: with 24 slots, 25
    // reads as undefined and 0 throws.
    return static_cast<size_t>(i) <= lib->materials.size() ? lib->materials[i - 1] : undefined;
}

bool material_library_set(Value* object, Value* index, Value* value) {
    MaterialLibraryValue* lib = library_arg(object);
    if (!lib) return false;
    int i = index->to_int();
    // This local flag hides the file's slots pointer for the rest of the function.
    bool slots = lib == medit_slots();
    // The editor's slots are fixed at 24, the number medit_slots creates; other libraries may
    // grow.
    if (i < 1 || (slots && i > 24)) throw RuntimeError("Material slot index out of range: ", index);
    // Checked before the resize, so a refused value leaves the library's size unchanged.
    if (!value->is_kind_of(&Material_class)) throw TypeError("put", value, &Material_class);
    // Setting index 5 in a library of 2 grows it to 5, with entries 3 and 4 undefined.
    if (static_cast<size_t>(i) > lib->materials.size()) lib->materials.resize(i, undefined);
    lib->materials[i - 1] = value;
    return true;
}
