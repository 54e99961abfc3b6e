// Character streams: the base, string streams and the listener.

#include "maxscript/streams.h"

#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

ValueMetaClass CharStream_class("CharStream");
ValueMetaClass StringStream_class("StringStream", &CharStream_class);
ValueMetaClass WindowStream_class("WindowStream", &CharStream_class);

// ---- CharStream ----

CharStream::CharStream(ValueMetaClass* cls) : Value(cls) {}
CharStream::~CharStream() = default;

CharStream::Lock::Lock(CharStream* s) : stream_(s) { require_main_thread("a character stream"); }
CharStream::Lock::~Lock() = default;

void CharStream::write(const char* text, size_t length) {
    Lock hold(this);
    write_locked(text, length);
}

void CharStream::puts(const char* text) { write(text, std::strlen(text)); }
void CharStream::putch(char c) { write(&c, 1); }

void CharStream::printf(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        write(small, n);
        return;
    }
    std::vector<char> big(n + 1);
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    write(big.data(), n);
}

void CharStream::flush() {
    Lock hold(this);
    flush_locked();
}

void CharStream::flush_locked() {}

// ---- StringStream ----

namespace {
constexpr size_t stream_block_size = 64 * 1024;
}

StringStream::StringStream(const char* initial) : CharStream(&StringStream_class) {
    if (initial) write_locked(initial, std::strlen(initial));
}

void StringStream::write_locked(const char* text, size_t length) {
    while (length > 0) {
        if (blocks_.empty() || blocks_.back().size() == stream_block_size) {
            blocks_.emplace_back();
            // The first block grows as a string does, so small streams stay
            // small; the later ones are whole blocks from the start.
            if (blocks_.size() > 1) blocks_.back().reserve(stream_block_size);
        }
        std::string& block = blocks_.back();
        size_t taken = std::min(length, stream_block_size - block.size());
        block.append(text, taken);
        text += taken;
        length -= taken;
        length_ += taken;
    }
}

std::string StringStream::text_from(size_t position) {
    std::string text;
    text.reserve(length_ - std::min(position, length_));
    size_t block_start = 0;
    for (const std::string& block : blocks_) {
        if (block_start + block.size() > position) text.append(block, position > block_start ? position - block_start : 0);
        block_start += block.size();
    }
    return text;
}

std::string StringStream::contents() {
    Lock hold(this);
    return text_from(0);
}

size_t StringStream::length() {
    Lock hold(this);
    return length_;
}

void StringStream::reset() {
    Lock hold(this);
    blocks_.clear();
    length_ = 0;
    read_pos_ = 0;
}

std::string StringStream::read_rest() {
    Lock hold(this);
    std::string rest = text_from(read_pos_);
    read_pos_ = length_;
    return rest;
}

int StringStream::peek_char() {
    Lock hold(this);
    if (read_pos_ >= length_) return -1;
    return static_cast<unsigned char>(blocks_[read_pos_ / stream_block_size][read_pos_ % stream_block_size]);
}

int StringStream::read_char() {
    Lock hold(this);
    int c = peek_char();
    if (c >= 0) read_pos_++;
    return c;
}

size_t StringStream::read_position() {
    Lock hold(this);
    return read_pos_;
}

void StringStream::seek(size_t position) {
    Lock hold(this);
    read_pos_ = std::min(position, length_);
}

void StringStream::sprin1(CharStream* s) {
    std::string text = contents();
    s->puts("StringStream:");
    String(text.c_str()).sprin1(s);
}

// The text handed out before is overwritten with '?' (and kept until the
// conversion after this one), so a caller still holding it reads the wrong
// text at once instead of the right one by luck.
const char* StringStream::to_string() {
    Lock hold(this);
    std::string text = text_from(0);
    if (snapshot_) std::memset(snapshot_.get(), '?', std::strlen(snapshot_.get()));
    stale_snapshot_ = std::move(snapshot_);
    snapshot_.reset(new char[text.size() + 1]);
    std::memcpy(snapshot_.get(), text.c_str(), text.size() + 1);
    return snapshot_.get();
}

// ---- the listener ----

ListenerStream::ListenerStream() : CharStream(&WindowStream_class) {}

// Whole lines reach standard output as they are written, as they reach the
// listener window: whoever reads the output (or kills the host) sees all of
// it so far.
void ListenerStream::write_locked(const char* text, size_t length) {
    std::fwrite(text, 1, length, stdout);
    if (std::memchr(text, '\n', length)) std::fflush(stdout);
}
void ListenerStream::flush_locked() { std::fflush(stdout); }
void ListenerStream::sprin1(CharStream* s) { s->puts("<WindowStream:Listener>"); }

CharStream* the_listener() {
    // Never destroyed: a reader thread may still write while the process ends.
    alignas(ListenerStream) static char storage[sizeof(ListenerStream)];
    static ListenerStream* listener = ::new (storage) ListenerStream;
    return listener;
}
