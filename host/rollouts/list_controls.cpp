// Controls that choose among items: radioButtons, dropDownList, listBox,
// multiListBox and comboBox. Scripts number items from 1 and use 0 for
// no selection.

#include "host_controls.h"

#include "maxscript/threads.h"

#include <algorithm>

namespace {

// Implements the rollout controls that choose among items: a group of radio buttons, and four list
// kinds that share one class steered by a table of differences. The objects keep the items and the
// choice themselves, so both outlast the windows, which are filled from them on creation. Layout
// calls measure first, which stores the caption height, columns and line height that
// create_windows then relies on. While a list's window is open, the window holds the current
// selection, and it is read back before properties are answered or changed and before selection
// events are raised.
ValueMetaClass RadioControl_class("RadioControl", &RolloutControl_class);
ValueMetaClass ComboBoxControl_class("ComboBoxControl", &RolloutControl_class);
ValueMetaClass ListBoxControl_class("ListBoxControl", &RolloutControl_class);
ValueMetaClass MultiListBoxControl_class("MultiListBoxControl", &RolloutControl_class);

// A 0-based index (-1: none) as scripts number items.
Value* index_value(int zero_based) { return Integer::intern(zero_based < 0 ? 0 : zero_based + 1); }

// Null or a value that is not an array gives an empty list. Items that are not strings are stored
// in their printed form.
std::vector<std::string> strings_of(Value* v) {
    std::vector<std::string> out;
    if (v && v->tag == &Array_class)
        for (Value* item : static_cast<Array*>(v)->data)
            out.push_back(item->tag == &String_class ? item->to_string() : printed_form(item));
    return out;
}

// The caption as a label above the control's field.
class CaptionedControl : public HostControl {
public:
    using HostControl::HostControl;

protected:
    // Has to run in measure before add_caption, which uses the stored height. The 2 extra pixels
    // are the gap below the label: a caption 13 high reserves 15, so the field starts at pos.top +
    // 15. An empty caption reserves nothing and gets no label.
    int label_height(HWND parent, const std::string& text) {
        label_height_ = text.empty() ? 0 : caption_height(parent) + 2;
        return label_height_;
    }
    int add_caption(const std::string& text, const layout_data& pos) {
        if (label_height_) add_label(text, pos.left, pos.top, pos.width, label_height_ - 2);
        return pos.top + label_height_;
    }

    int label_height_ = 0;
};

// labels:#(...) as radio buttons in columns: (all in one row by default),
// the first chosen by default: (0: none).
class RadioControl : public CaptionedControl {
public:
    RadioControl(Value* name, Value* caption, Value** props, int count)
        : CaptionedControl(kind, name, caption, props, count) {
        labels_ = strings_of(param("labels", &Array_class, nullptr));
        // Needs labels_ filled first, as their number is the upper bound. With three labels,
        // default:9 becomes 3; with no labels the state is 0.
        state_ = std::clamp(int_param("default", 1), 0, static_cast<int>(labels_.size()));
    }

    Value* get_property(Value** arg_list, int count) override {
        if (arg_list[0] == Name::intern("state")) return Integer::intern(state_);
        if (arg_list[0] == Name::intern("labels")) return Array::of_strings(labels_);
        return CaptionedControl::get_property(arg_list, count);
    }

    Value* set_property(Value** arg_list, int count) override {
        if (arg_list[1] != Name::intern("state")) return CaptionedControl::set_property(arg_list, count);
        int state = arg_list[0]->to_int();
        // Out of range raises an error here, while default: is clamped. 0 is accepted and clears
        // the buttons.
        if (state < 0 || state > static_cast<int>(labels_.size()))
            throw RuntimeError("radioButtons state out of range: ", arg_list[0]);
        state_ = state;
        show_state();
        return arg_list[0];
    }

    static const ControlKind kind;

protected:
    void measure(HWND parent, const std::string& text, layout_data& pos) override {
        int widest = 0;
        // The 20 pixels on top of the text leave room for the button's circle.
        for (const std::string& l : labels_) widest = std::max(widest, static_cast<int>(text_size(parent, l).cx) + 20);
        // At least 1 even without labels, so the clamp has a valid range and the row count does
        // not divide by zero.
        int n = std::max(static_cast<int>(labels_.size()), 1);
        columns_ = std::clamp(int_param("columns", n), 1, n);
        column_width_ = widest;
        // Rounds up, so a part-filled last row counts: five labels in two columns give (5 + 1) / 2
        // = 3 rows.
        int rows = (n + columns_ - 1) / columns_;
        pos.width = columns_ * column_width_;
        pos.height = label_height(parent, text) + rows * 16;
    }

    void create_windows(const std::string& text, const layout_data& pos) override {
        int top = add_caption(text, pos);
        // Handles from an earlier opening are stale by now.
        buttons_.clear();
        for (size_t i = 0; i < labels_.size(); i++) {
            // Fills row by row: with two columns, the button at index 3 goes to column 1, row 1.
            int column = static_cast<int>(i) % columns_, row = static_cast<int>(i) / columns_;
            // BS_RADIOBUTTON does not check itself when clicked, so show_state has to. WS_GROUP on
            // the first button starts the group that the arrow keys move within.
            DWORD style = WS_TABSTOP | BS_RADIOBUTTON | (i == 0 ? WS_GROUP : 0);
            buttons_.push_back(add_window("Button", labels_[i], style, control_ID, pos.left + column * column_width_,
                                          top + row * 16, column_width_, 15));
        }
        show_state();
    }

    BOOL on_notification(Rollout* ro, HWND from, WORD code) override {
        if (code != BN_CLICKED) return FALSE;
        // The buttons share control_ID, so the sender's handle is what tells which one was
        // clicked.
        auto it = std::find(buttons_.begin(), buttons_.end(), from);
        if (it == buttons_.end()) return FALSE;
        int state = static_cast<int>(it - buttons_.begin()) + 1;
        // Clicking the button that is already chosen raises no event. The new state is stored and
        // shown first, so a handler that reads .state sees it.
        bool differs = state != state_;
        state_ = state;
        show_state();
        if (differs) event(ro, "changed", Integer::intern(state_));
        return TRUE;
    }

private:
    void show_state() {
        // While the control is closed the handles in buttons_ may be stale, so the state is just
        // kept until create_windows shows it.
        if (!control_window()) return;
        for (size_t i = 0; i < buttons_.size(); i++)
            SendMessageA(buttons_[i], BM_SETCHECK, static_cast<int>(i) + 1 == state_ ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    std::vector<std::string> labels_;
    std::vector<HWND> buttons_;
    int state_;
    int columns_ = 1, column_width_ = 0;
};

// Width and height are 0 because measure works both out from the labels.
const ControlKind RadioControl::kind{&RadioControl_class, "Button", 0, "center", 0, 0};

// What the four list kinds do differently.
struct ListKind {
    ControlKind control;
    bool combo;         // a ComboBox window (else a ListBox)
    bool multiple;      // selection is a BitArray
    bool editable;      // the text can be typed (comboBox)
    int default_lines;  // height: counts lines of items
    int field_height;   // the closed field above the list (combos); 0: none
    int shown_lines;    // lines the layout gives the list (0: the dropped list takes no place)
};

const ListKind dropdown_kind{
    {&ComboBoxControl_class, "ComboBox", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, "left", -1, 0},
    true,
    false,
    false,
    10,
    21,
    0};
// CBS_SIMPLE keeps the list permanently visible under the field, so the layout has to give it
// room, unlike the drop-down.
const ListKind combobox_kind{
    {&ComboBoxControl_class, "ComboBox", WS_TABSTOP | WS_VSCROLL | CBS_SIMPLE | CBS_AUTOHSCROLL, "left", -1, 0},
    true,
    false,
    true,
    5,
    21,
    1};
// LBS_NOTIFY is needed for the selection and double-click codes that on_notification handles.
// LBS_NOINTEGRALHEIGHT stops Windows from shrinking the list to whole lines, so it keeps the
// height laid out.
const ListKind listbox_kind{{&ListBoxControl_class, "ListBox",
                             WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, "left", -1, 0},
                            false,
                            false,
                            false,
                            10,
                            0,
                            1};
// With LBS_MULTIPLESEL a click toggles one item and leaves the others as they are.
const ListKind multilist_kind{
    {&MultiListBoxControl_class, "ListBox",
     WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT, "left", -1, 0},
    false,
    true,
    false,
    10,
    0,
    1};

// items:#(...) and selection:, the list's own messages by kind.
class ListControl : public CaptionedControl {
public:
    ListControl(const ListKind& list, Value* name, Value* caption, Value** props, int count)
        : CaptionedControl(list.control, name, caption, props, count), list_(list) {
        // Filled before the selection, since bits_of and select_single size their flags by items_.
        items_ = strings_of(param("items", &Array_class, nullptr));
        // No class is asked for, because an integer, an array or a BitArray may be given.
        Value* selection = param("selection", nullptr, nullptr);
        // A multiple list starts with nothing selected. The other kinds start on item 1 unless
        // given an integer, and an integer out of range selects nothing.
        if (list_.multiple)
            selected_ = selection ? bits_of(selection) : std::vector<bool>(items_.size(), false);
        else
            select_single(selection && selection->tag == &Integer_class ? selection->to_int() : 1);
    }

    Value* get_property(Value** arg_list, int count) override {
        Value* prop = arg_list[0];
        // Picks up what the user has chosen since the last read; while closed, the stored
        // selection stands.
        read_selection();
        if (prop == Name::intern("items")) return Array::of_strings(items_);
        if (prop == Name::intern("selection")) return list_.multiple ? bit_array() : Integer::intern(single());
        if (prop == Name::intern("selected") && !list_.multiple)
            return single() ? new (GC_IN_HEAP) String(items_[single() - 1].c_str()) : undefined;
        if (prop == n_text && list_.editable) return new (GC_IN_HEAP) String(window_text(control_window()).c_str());
        return CaptionedControl::get_property(arg_list, count);
    }

    Value* set_property(Value** arg_list, int count) override {
        Value* prop = arg_list[1];
        Value* v = arg_list[0];
        read_selection();
        if (prop == Name::intern("items")) {
            if (v->tag != &Array_class) throw TypeError("items", v, &Array_class);
            items_ = strings_of(v);
            // Selection is kept by position, not by text. With item 2 chosen, five new items leave
            // item 2 chosen; a single new item drops that flag, and the next line then selects
            // item 1. A multiple list may be left with nothing selected.
            selected_.resize(items_.size(), false);
            if (!list_.multiple && !single() && !items_.empty()) select_single(1);
            fill();
        } else if (prop == Name::intern("selection")) {
            // A single selection is clamped, so 9 among four items selects item 4 and 0 selects
            // none. For a multiple list, numbers out of range are dropped instead.
            if (list_.multiple)
                selected_ = bits_of(v);
            else
                select_single(std::clamp(v->to_int(), 0, static_cast<int>(items_.size())));
            show_selection();
        } else if (prop == Name::intern("selected") && !list_.multiple) {
            std::string text = v->to_string();
            // The match is exact and case-sensitive, and the first of several equal items wins.
            // Text that matches nothing leaves the selection as it was.
            auto it = std::find(items_.begin(), items_.end(), text);
            if (it != items_.end()) select_single(static_cast<int>(it - items_.begin()) + 1);
            show_selection();
        } else if (prop == n_text && list_.editable) {
            if (HWND w = control_window()) SetWindowTextA(w, v->to_string());
        } else {
            return CaptionedControl::set_property(arg_list, count);
        }
        return v;
    }

    // Enter in a comboBox's field.
    void on_input(HWND hwnd, UINT message, WPARAM) override {
        if (message == WM_CHAR) event(parent_rollout, "entered", new (GC_IN_HEAP) String(window_text(hwnd).c_str()));
    }

protected:
    bool takes_height() override { return false; }

    void measure(HWND parent, const std::string& text, layout_data& pos) override {
        line_height_ = caption_height(parent);
        lines_ = std::max(int_param("height", list_.default_lines), 1);
        // A listBox without a caption, with 10 lines of 13 pixels, gets 10 * 13 + 4 = 134. A
        // dropDownList gets just its 21 pixel field, because shown_lines is 0.
        pos.height = label_height(parent, text) + list_.field_height + list_.shown_lines * (lines_ * line_height_ + 4);
    }

    void create_windows(const std::string& text, const layout_data& pos) override {
        int top = add_caption(text, pos);
        int height = pos.top + pos.height - top;
        // Windows takes a drop-down's creation height to include its dropped list, which measure
        // left out: 21 + 134 = 155 for 10 lines of 13. Without this the list would have no room to
        // open.
        if (list_.combo && !list_.shown_lines) height += lines_ * line_height_ + 4;  // the dropped list
        HWND w = add_window(kind_.window_class, "", kind_.style, control_ID, pos.left, top, pos.width, height);
        // Typing goes to the Edit window inside the combo box, not to the combo box itself, so
        // that child is the one to watch.
        if (list_.editable)
            if (HWND field = FindWindowExA(w, nullptr, "Edit", nullptr)) watch_input(field);
        fill();
    }

    BOOL on_notification(Rollout* ro, HWND, WORD code) override {
        bool combo = list_.combo;
        if (code == (combo ? CBN_SELCHANGE : LBN_SELCHANGE)) {
            // Read back before the event, so a handler sees the new selection.
            read_selection();
            // In a multiple list the caret marks the item just clicked, whether that turned it on
            // or off. Both forms number items from 1.
            int item = list_.multiple ? static_cast<int>(SendMessageA(control_window(), LB_GETCARETINDEX, 0, 0)) + 1
                                      : single();
            event(ro, "selected", Integer::intern(item));
            if (list_.multiple) event(ro, "selectionEnd");
            return TRUE;
        }
        if (code == (combo ? CBN_DBLCLK : LBN_DBLCLK)) {
            read_selection();
            int item = static_cast<int>(SendMessageA(control_window(), combo ? CB_GETCURSEL : LB_GETCARETINDEX, 0, 0));
            // With no current item the message returns -1, which index_value turns into 0.
            event(ro, "doubleClicked", index_value(item));
            return TRUE;
        }
        // CBN_EDITCHANGE comes after the field has been updated, so its text already includes the
        // last edit.
        if (combo && list_.editable && code == CBN_EDITCHANGE) {
            event(ro, "changed", new (GC_IN_HEAP) String(window_text(control_window()).c_str()));
            return TRUE;
        }
        return FALSE;
    }

private:
    UINT msg(UINT combo_message, UINT list_message) const { return list_.combo ? combo_message : list_message; }

    // The first set flag decides: a flag at index 2 gives item 3, and no flag gives 0.
    int single() const {
        auto it = std::find(selected_.begin(), selected_.end(), true);
        return it == selected_.end() ? 0 : static_cast<int>(it - selected_.begin()) + 1;
    }
    void select_single(int item) {
        // Clears the old choice and matches the flags to items_ in one step, so at most one flag
        // is set afterwards.
        selected_.assign(items_.size(), false);
        if (item >= 1 && item <= static_cast<int>(items_.size())) selected_[item - 1] = true;
    }

    // Turns a BitArray, an array of numbers or one number into a flag per item, dropping numbers
    // out of range. With four items, #(2, 9) sets just the second flag.
    std::vector<bool> bits_of(Value* v) const {
        std::vector<bool> bits(items_.size(), false);
        auto mark = [&](int i) {
            if (i >= 1 && i <= static_cast<int>(bits.size())) bits[i - 1] = true;
        };
        if (v->tag == &BitArray_class) {
            for (size_t i = 0; i < static_cast<BitArray*>(v)->bits.size(); i++)
                if (static_cast<BitArray*>(v)->bits[i]) mark(static_cast<int>(i) + 1);
        } else if (v->tag == &Array_class) {
            for (Value* item : static_cast<Array*>(v)->data) mark(item->to_int());
        } else {
            mark(v->to_int());
        }
        return bits;
    }

    Value* bit_array() const {
        auto* b = new (GC_IN_HEAP) BitArray;
        // A copy, so changing the returned BitArray does not change the control.
        b->bits = selected_;
        return b;
    }

    // The window's selection, which the user may have changed.
    void read_selection() {
        HWND w = control_window();
        if (!w) return;
        if (list_.multiple) {
            // LB_GETSEL returns a positive number for a selected item and a negative one on error,
            // so an index the window lacks reads as not selected.
            for (size_t i = 0; i < selected_.size(); i++) selected_[i] = SendMessageA(w, LB_GETSEL, i, 0) > 0;
        } else {
            // No selection comes back as -1, and adding 1 makes it 0, which select_single takes as
            // none.
            select_single(static_cast<int>(SendMessageA(w, msg(CB_GETCURSEL, LB_GETCURSEL), 0, 0)) + 1);
        }
    }

    void fill() {
        HWND w = control_window();
        if (!w) return;
        // Emptying the window also loses its selection, so show_selection has to follow once the
        // items are back. Reading the selection in between would wipe the stored one.
        SendMessageA(w, msg(CB_RESETCONTENT, LB_RESETCONTENT), 0, 0);
        // None of the kinds has a sort style, so strings stay in this order and window indexes
        // match items_.
        for (const std::string& item : items_)
            SendMessageA(w, msg(CB_ADDSTRING, LB_ADDSTRING), 0, reinterpret_cast<LPARAM>(item.c_str()));
        show_selection();
    }

    void show_selection() {
        HWND w = control_window();
        if (!w) return;
        if (list_.multiple) {
            // LB_SETSEL takes the flag first and the index second, while LB_GETSEL takes the index
            // first.
            for (size_t i = 0; i < selected_.size(); i++) SendMessageA(w, LB_SETSEL, selected_[i], i);
        } else {
            // With nothing selected this passes -1, which clears the window's selection. Setting
            // it by message sends no selection notification, so a script's own change raises no
            // selected event.
            SendMessageA(w, msg(CB_SETCURSEL, LB_SETCURSEL), static_cast<WPARAM>(single() - 1), 0);
        }
    }

    // A reference, like the base's kind_, so the ListKind must outlive the control; the constants
    // above do.
    const ListKind& list_;
    std::vector<std::string> items_;
    std::vector<bool> selected_;
    int line_height_ = 13, lines_ = 1;
};

// Taking the kind as a template argument gives each list its own plain function, which fits
// create_fn without carrying extra data.
template <const ListKind& kind>
RolloutControl* make_list(Value* name, Value* caption, Value** props, int count) {
    return new (GC_IN_HEAP) ListControl(kind, name, caption, props, count);
}

}  // namespace

// Names are interned, so comparing pointers is enough to recognise a keyword.
create_fn list_control_factory(Value* keyword) {
    if (keyword == Name::intern("radioButtons")) return make_control<RadioControl>;
    if (keyword == Name::intern("dropDownList")) return make_list<dropdown_kind>;
    if (keyword == Name::intern("comboBox")) return make_list<combobox_kind>;
    if (keyword == Name::intern("listBox")) return make_list<listbox_kind>;
    if (keyword == Name::intern("multiListBox")) return make_list<multilist_kind>;
    return nullptr;
}
