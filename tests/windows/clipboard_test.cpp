// clipboard.set and clipboard.get against the system clipboard: the blocks
// they leave, what they refuse, and a clipboard held by another window.

#include "module_calls.h"

#include "maxscript/bitmaps.h"

#include <condition_variable>
#include <mutex>
#include <cstring>
#include <thread>

namespace {

// The clipboard is shared with the desktop: Wine's clipboard manager, like
// any clipboard viewer, holds it open for a moment after each change, and a
// clipboard call meanwhile fails (the module's gives undefined, as it must).
// What a test sets up, reads or checks waits up to 2 s for it to be free.
constexpr int free_tries = 200, free_pause_ms = 10;

bool open_when_free(HWND owner = nullptr) {
    for (int i = 0; i < free_tries; i++) {
        if (OpenClipboard(owner)) return true;
        Sleep(free_pause_ms);
    }
    return false;
}

Value* call_when_free(const std::string& function, std::vector<Value*> args) {
    Value* result = call(function, args);
    for (int i = 1; i < free_tries && result == undefined; i++) {
        Sleep(free_pause_ms);
        result = call(function, args);
    }
    return result;
}

// Puts raw data of a format on the clipboard, as another program would.
void put_on_clipboard(UINT format, const void* bytes, size_t size) {
    ASSERT_TRUE(open_when_free());
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    SetClipboardData(format, block);
    CloseClipboard();
}

// Size and first bytes of the clipboard's block of a format; -1 when absent.
struct Block {
    long size = -1;
    std::string bytes;
};
Block clipboard_block(UINT format) {
    Block b;
    if (!open_when_free()) return b;
    if (HANDLE h = GetClipboardData(format)) {
        b.size = static_cast<long>(GlobalSize(h));
        const char* p = static_cast<const char*>(GlobalLock(h));
        b.bytes.assign(p, p + b.size);
        GlobalUnlock(h);
    }
    CloseClipboard();
    return b;
}

Value* script_bitmap(int w, int h) {
    Value* args[] = {integer(w), integer(h), keyarg_marker, name("color"), colour(1, 2, 3)};
    return kept(get_global(name("bitmap"))->apply(args, 5));
}

TEST(Clipboard, TextGoesOverWithItsNulAndComesBack) {
    struct Case {
        const char* text;
        long block;
    };
    for (Case c : {Case{"abc", 4}, Case{"", 1}, Case{"two\nlines", 10}}) {
        EXPECT_EQ(call_when_free("clipboard.set", {text(c.text)}), ok);
        Block b = clipboard_block(CF_TEXT);
        EXPECT_EQ(b.size, c.block) << c.text;
        EXPECT_EQ(b.bytes, std::string(c.text, c.block)) << c.text;  // NUL included
        EXPECT_STREQ(call_when_free("clipboard.get", {name("text")})->to_string(), c.text);
    }
}

TEST(Clipboard, APictureGoesOverAsA24BitDibOfImageSizePlusTheHeader) {
    EXPECT_EQ(call_when_free("clipboard.set", {script_bitmap(10, 10)}), ok);
    Block b = clipboard_block(CF_DIB);
    ASSERT_EQ(b.size, 360);
    auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(b.bytes.data());
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biBitCount, 24);
    EXPECT_EQ(header->biSizeImage, 320u);
    EXPECT_EQ(header->biWidth, 10);
    EXPECT_EQ(header->biHeight, 10);
    const BYTE* first = reinterpret_cast<const BYTE*>(b.bytes.data()) + 40;
    EXPECT_EQ(first[0], 3);  // blue, green, red
    EXPECT_EQ(first[1], 2);
    EXPECT_EQ(first[2], 1);
}

TEST(Clipboard, SetRemovesEveryOtherFormat) {
    UINT custom = RegisterClipboardFormatA("rivuvovi test format");
    put_on_clipboard(custom, "x", 2);
    ASSERT_TRUE(IsClipboardFormatAvailable(custom));
    EXPECT_EQ(call_when_free("clipboard.set", {text("abc")}), ok);
    EXPECT_FALSE(IsClipboardFormatAvailable(custom));
    put_on_clipboard(custom, "x", 2);
    EXPECT_EQ(call_when_free("clipboard.set", {script_bitmap(2, 2)}), ok);
    EXPECT_FALSE(IsClipboardFormatAvailable(custom));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST(Clipboard, TextWithoutItsNulIsReadOnlyToTheBlocksEnd) {
    put_on_clipboard(CF_TEXT, "abcd", 4);  // no terminating NUL
    Value* got = call_when_free("clipboard.get", {name("text")});
    ASSERT_EQ(got->tag, &String_class);
    EXPECT_EQ(std::string(got->to_string()).substr(0, 3), "abc");
    EXPECT_LE(std::strlen(got->to_string()), static_cast<size_t>(clipboard_block(CF_TEXT).size));
}

// Another thread's window holds the clipboard open until released.
class ClipboardHolder {
public:
    ClipboardHolder() : thread_([this] { hold(); }) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return opened_; });
    }
    bool holds() const { return holds_; }  // set before the constructor returns
    ~ClipboardHolder() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            release_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

private:
    void hold() {
        HWND w = CreateWindowExA(0, "STATIC", "holder", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        bool opened = open_when_free(w);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            holds_ = opened;
            opened_ = true;
        }
        changed_.notify_all();
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return release_; });
        if (opened) CloseClipboard();
        DestroyWindow(w);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool opened_ = false, holds_ = false, release_ = false;
    std::thread thread_;
};

TEST(Clipboard, AClipboardHeldElsewhereGivesUndefinedAtOnce) {
    put_on_clipboard(CF_TEXT, "before", 7);
    {
        ClipboardHolder holder;
        ASSERT_TRUE(holder.holds());
        EXPECT_EQ(call("clipboard.set", {text("abc")}), undefined);
        EXPECT_EQ(call("clipboard.get", {name("text")}), undefined);
    }
    EXPECT_EQ(clipboard_block(CF_TEXT).bytes, std::string("before", 7));
}

}  // namespace
