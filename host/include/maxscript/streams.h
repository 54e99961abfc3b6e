// The stand-in MAXScript runtime: character streams.
// Streams are not thread-safe, as on the platform: only the main thread
// may write or read them. Every write and read checks that, and a use from
// another thread ends the process with a message.
#pragma once

#include "value.h"

#include <memory>
#include <string>
#include <vector>

class MXS_API CharStream : public Value {
public:
    explicit CharStream(ValueMetaClass* cls);
    ~CharStream() override;

    void write(const char* text, size_t length);
    void puts(const char* text);
    void putch(char c);
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void flush();

    // Marks a sequence of writes that belong together. There is no lock
    // (streams belong to the main thread); it checks the calling thread.
    class MXS_API Lock {
    public:
        explicit Lock(CharStream* s);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        CharStream* stream_;
    };

protected:
    // What write and flush do, on the main thread.
    virtual void write_locked(const char* text, size_t length) = 0;
    virtual void flush_locked();
};

// A stream over text held in memory; appends in amortised constant time.
// The text lies in blocks that are filled once and never moved, so a stream
// that grows large costs no copies and little memory beyond its text.
class MXS_API StringStream : public CharStream {
public:
    explicit StringStream(const char* initial = "");

    std::string contents();  // a copy
    size_t length();
    void reset();            // empties it

    // Reading, for the parser: the text from the read position on.
    std::string read_rest();
    // Reading a character at a time, for scripts: the character at the
    // read position (-1 at the end), taken or only looked at; the read
    // position, and moving it (clamped to the length).
    int read_char();
    int peek_char();
    size_t read_position();
    void seek(size_t position);

    void sprin1(CharStream* s) override;
    const char* to_string() override;

protected:
    void write_locked(const char* text, size_t length) override;

private:
    std::string text_from(size_t position);

    std::vector<std::string> blocks_;
    size_t length_ = 0;
    size_t read_pos_ = 0;
    std::unique_ptr<char[]> snapshot_;        // what to_string last handed out
    std::unique_ptr<char[]> stale_snapshot_;  // the one before, poisoned
};

// The listener: the runner's standard output.
class MXS_API ListenerStream : public CharStream {
public:
    ListenerStream();
    void sprin1(CharStream* s) override;

protected:
    void write_locked(const char* text, size_t length) override;
    void flush_locked() override;
};

extern MXS_API ValueMetaClass CharStream_class;
extern MXS_API ValueMetaClass StringStream_class;
extern MXS_API ValueMetaClass WindowStream_class;

// The listener stream of the process (never collected).
MXS_API CharStream* the_listener();
