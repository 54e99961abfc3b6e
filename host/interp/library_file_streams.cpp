// File streams and reading streams: openFile, createFile, close, and
// readLine, readChar(s), readValue and the other readers, on file and
// string streams alike.

#include "arguments.h"
#include "evaluator.h"
#include "library_support.h"

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/streams.h"
#include "maxscript/values.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Lets scripts open disk files and read values out of them or out of string streams. The opening
// functions wrap a C file handle in a FileStream, which owns the handle until close or
// destruction. Each reading function builds a short-lived Reader around its first argument, so
// that one set of character operations serves both kinds of stream. The read position lives in the
// stream itself, not in the Reader, which is why successive script calls carry on where the last
// one stopped.
ValueMetaClass FileStream_class("FileStream", &CharStream_class);

class FileStream : public CharStream {
public:
    FileStream(FILE* file, std::string path) : CharStream(&FileStream_class), file_(file), path_(std::move(path)) {}
    ~FileStream() override { close(); }

    // May run more than once: clearing the handle makes a later close, or the destructor after a
    // script's close, do nothing.
    void close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }
    // Readers get the handle through here, so reading a closed stream throws with the script
    // function's name in the message. The write and flush overrides test the handle themselves and
    // drop the text quietly instead.
    FILE* file(const char* fn) {
        if (!file_) throw RuntimeError(std::string(fn) + ": the file is closed: ", this);
        return file_;
    }

    void sprin1(CharStream* s) override { s->printf("<File:%s>", path_.c_str()); }

protected:
    void write_locked(const char* text, size_t length) override {
        if (file_) std::fwrite(text, 1, length, file_);
    }
    void flush_locked() override {
        if (file_) std::fflush(file_);
    }

private:
    FILE* file_;
    std::string path_;
};

// The cast is valid only because the tag was compared first; a string stream or any other value is
// refused with a TypeError.
FileStream* file_arg(const char* fn, Value* v) {
    if (v->tag != &FileStream_class) throw TypeError(fn, v, &FileStream_class);
    return static_cast<FileStream*>(v);
}

// The new stream takes over the handle. A failed fopen is not an error here: the script gets
// undefined and has to test for it.
Value* open_stream(const std::string& path, const char* mode) {
    FILE* f = std::fopen(path.c_str(), mode);
    return f ? new (GC_IN_HEAP) FileStream(f, path) : undefined;
}

// openFile name mode:"r" (also "w", "a", "r+", "w+", "a+"); undefined when it cannot open.
Value* openFile_cf(Value** arg_list, int count) {
    checked_positional_count(arg_list, count, "openFile", 1, 1);
    Value* mode_arg = key_arg(mode);
    std::string mode = mode_arg == unsupplied ? "r" : mode_arg->to_string();
    static const char* const modes[] = {"r", "w", "a", "r+", "w+", "a+", "rt", "wt", "at"};
    // The mode is checked before fopen runs, so a misspelt one cannot create or empty a file. The
    // comparison is case-sensitive.
    if (std::find_if(std::begin(modes), std::end(modes), [&](const char* m) { return mode == m; }) == std::end(modes))
        throw RuntimeError("openFile: unknown mode: ", new_string(mode));
    // Adding "b" turns "r" into "rb": line ends are not translated, so positions count real bytes
    // and readLine has to remove the carriage return itself.
    return open_stream(arg_list[0]->to_string(), (mode + "b").c_str());
}

Value* createFile_cf(Value** arg_list, int count) {
    check_arg_count(createFile, 1, count);
    // "wb" empties a file that already exists.
    return open_stream(arg_list[0]->to_string(), "wb");
}

Value* close_cf(Value** arg_list, int count) {
    check_arg_count(close, 1, count);
    file_arg("close", arg_list[0])->close();
    return ok;
}

// Reading a file stream or a string stream a character at a time.
class Reader {
public:
    // Exactly one of text_ and file_ is set, and the other methods choose their branch by testing
    // text_. Neither pointer is owned, so a Reader can be a temporary.
    Reader(const char* fn, Value* v) {
        if (v->tag == &StringStream_class)
            text_ = static_cast<StringStream*>(v);
        else
            file_ = file_arg(fn, v)->file(fn);
    }

    int get() { return text_ ? text_->read_char() : std::fgetc(file_); }
    // Looks at the next character without consuming it. For a file it is read and pushed back; EOF
    // must not be pushed back, and comes out as a negative number like any other end.
    int peek() {
        if (text_) return text_->peek_char();
        int c = std::fgetc(file_);
        if (c != EOF) std::ungetc(c, file_);
        return c;
    }
    long tell() { return text_ ? static_cast<long>(text_->read_position()) : std::ftell(file_); }
    // Negative positions are clamped to the start. With to_end set, position is ignored.
    void seek(long position, bool to_end) {
        if (text_)
            text_->seek(to_end ? text_->length() : static_cast<size_t>(std::max(position, 0L)));
        else
            std::fseek(file_, to_end ? 0 : std::max(position, 0L), to_end ? SEEK_END : SEEK_SET);
    }
    bool at_end() { return peek() < 0; }

    // Up to (not including) a character of stops, which is taken too.
    std::string until(const std::string& stops) {
        std::string out;
        for (int c = get(); c >= 0 && stops.find(static_cast<char>(c)) == std::string::npos; c = get())
            out += static_cast<char>(c);
        return out;
    }

private:
    StringStream* text_ = nullptr;
    FILE* file_ = nullptr;
};

Value* readLine_cf(Value** arg_list, int count) {
    check_arg_count(readLine, 1, count);
    Reader r("readLine", arg_list[0]);
    // Without this test the end would look the same as a blank line, which returns "".
    if (r.at_end()) throw RuntimeError("readLine: end of file");
    std::string line = r.until("\n");
    // For "ab\r\n", until consumes the line feed and returns "ab\r"; dropping the last character
    // leaves "ab".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return new_string(line);
}

Value* eof_cf(Value** arg_list, int count) {
    check_arg_count(eof, 1, count);
    // Peeks ahead, so this is already true once the last character has been taken, before any read
    // has failed.
    return bool_result(Reader("eof", arg_list[0]).at_end());
}

Value* readChar_cf(Value** arg_list, int count) {
    check_arg_count(readChar, 1, count);
    int c = Reader("readChar", arg_list[0]).get();
    if (c < 0) throw RuntimeError("readChar: end of file");
    char ch = static_cast<char>(c);
    // The length is passed because ch is a single character with no terminating zero.
    return new (GC_IN_HEAP) String(&ch, 1);
}

Value* readChars_cf(Value** arg_list, int count) {
    check_arg_count(readChars, 2, count);
    Reader r("readChars", arg_list[0]);
    int wanted = arg_list[1]->to_int();
    std::string out;
    // The size is tested before get, so no character beyond the wanted ones is consumed. The cast
    // keeps the comparison signed: a negative count gives "" rather than reading everything. A
    // stream that ends early gives a shorter string.
    for (int c; static_cast<int>(out.size()) < wanted && (c = r.get()) >= 0;) out += static_cast<char>(c);
    return new_string(out);
}

// Up to the next of the delimiter characters, which is skipped.
Value* readDelimitedString_cf(Value** arg_list, int count) {
    check_arg_count(readDelimitedString, 2, count);
    Reader r("readDelimitedString", arg_list[0]);
    return new_string(r.until(arg_list[1]->to_string()));
}

// Past the next occurrence of the text: ok, or undefined (at the end) when none.
Value* skipToString_cf(Value** arg_list, int count) {
    check_arg_count(skipToString, 2, count);
    Reader r("skipToString", arg_list[0]);
    std::string wanted = arg_list[1]->to_string(), window;
    // An empty text counts as found at once, and the position does not move.
    if (wanted.empty()) return ok;
    for (int c = r.get(); c >= 0; c = r.get()) {
        window += static_cast<char>(c);
        // The window holds the last characters read, at most as many as are wanted. Looking for
        // "ab" in "xaab" it goes "x", "xa", "aa", "ab"; sliding by one instead of starting afresh
        // keeps overlapping beginnings from being missed.
        if (window.size() > wanted.size()) window.erase(0, 1);
        if (window == wanted) return ok;
    }
    return undefined;
}

// readValue stream: the next value written as script text (a number, a
// "string", a #name, a [point], a #(array)), read up to and with the blank,
// comma, semicolon or line end after it and evaluated as execute would.
Value* readValue_cf(Value** arg_list, int count) {
    check_arg_count(readValue, 1, count);
    Reader r("readValue", arg_list[0]);
    while (r.peek() >= 0 && std::isspace(r.peek())) r.get();
    if (r.at_end()) throw RuntimeError("readValue: no value before the end of the stream");
    std::string text;
    int depth = 0;
    bool quoted = false;
    // Peeks first so that the delimiter stays out of text. For "[1, 2] x" the bracket raises depth
    // to 1, so the inner comma and blank are kept; after "]" depth is 0 again and the next blank
    // ends the value as "[1, 2]".
    for (int c = r.peek(); c >= 0; c = r.peek()) {
        if (!quoted && depth == 0 && (std::isspace(c) || c == ',' || c == ';')) break;
        text += static_cast<char>(r.get());
        // A quote straight after a backslash belongs to the string and does not switch the state.
        // While quoted, brackets and delimiters are plain text.
        if (c == '"' && (text.size() < 2 || text[text.size() - 2] != '\\')) quoted = !quoted;
        if (!quoted && (c == '[' || c == '(')) depth++;
        if (!quoted && (c == ']' || c == ')')) depth--;
    }
    r.get();  // the delimiter ends this value
    return execute_text(text.c_str());
}

Value* skipToNextLine_cf(Value** arg_list, int count) {
    check_arg_count(skipToNextLine, 1, count);
    // On a last line with no line feed this stops at the end of the stream without an error.
    Reader("skipToNextLine", arg_list[0]).until("\n");
    return ok;
}

Value* filePos_cf(Value** arg_list, int count) {
    check_arg_count(filePos, 1, count);
    return Integer::intern(static_cast<int>(Reader("filePos", arg_list[0]).tell()));
}

// seek stream position (0-based), or #eof.
Value* seek_cf(Value** arg_list, int count) {
    check_arg_count(seek, 2, count);
    Reader r("seek", arg_list[0]);
    // Names are interned, so comparing pointers is enough to recognise #eof. It must be settled
    // before to_int, which is for numeric positions only.
    bool to_end = arg_list[1] == Name::intern("eof");
    r.seek(to_end ? 0 : arg_list[1]->to_int(), to_end);
    return ok;
}

// These objects are constructed during static initialization, each pairing a script name with its
// function.
Primitive openFile_p("openFile", openFile_cf);
Primitive createFile_p("createFile", createFile_cf);
Primitive close_p("close", close_cf);
Primitive readLine_p("readLine", readLine_cf);
Primitive eof_p("eof", eof_cf);
Primitive readChar_p("readChar", readChar_cf);
Primitive readChars_p("readChars", readChars_cf);
Primitive readDelimitedString_p("readDelimitedString", readDelimitedString_cf);
Primitive skipToString_p("skipToString", skipToString_cf);
Primitive readValue_p("readValue", readValue_cf);
Primitive skipToNextLine_p("skipToNextLine", skipToNextLine_cf);
Primitive filePos_p("filePos", filePos_cf);
Primitive seek_p("seek", seek_cf);

}  // namespace
