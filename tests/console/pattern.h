// The texts the console fixture writes, for the fixture and the checks alike.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// Lines of 64 bytes that name their seed and their own number, so a lost,
// repeated or misplaced byte shows where it happened. No zero bytes.
inline std::string pattern_text(unsigned seed, size_t length) {
    std::string text;
    text.reserve(length + 64);
    for (size_t line = 0; text.size() < length; line++) {
        char head[32];
        int n = std::snprintf(head, sizeof head, "%u:%zu:", seed, line);
        text.append(head, n);
        for (size_t k = n; k < 63; k++) text.push_back(static_cast<char>('a' + (line + k) % 26));
        text.push_back('\n');
    }
    text.resize(length);
    return text;
}

// One line of `length` bytes, its line feed included.
inline std::string long_line(size_t length) {
    std::string text = pattern_text(3, length - 1);
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text + "\n";
}

// Text with zero bytes at its start, inside and at its end, with more text
// behind the first zero than fits in one chunk.
inline std::string text_with_zeros() {
    std::string text("\0head\0", 6);
    text += pattern_text(7, 5000);
    text.insert(3000, std::string("\0\0\0", 3));
    text.push_back('\0');
    return text;
}

// Writes that the fixture makes one at a time, each read apart from the
// others: zero bytes at the start of a read, in its middle, at its end, a
// run of 10,000 inside one read (across the stream's chunks), and a run
// that one read ends and the next goes on with. Each write but the last
// shows something visible by which its read is seen to have come.
inline std::vector<std::string> zero_byte_writes() {
    using namespace std::string_literals;
    return {"\0\0start\n"s,
            "abc\0def\n"s,
            "ghi\0"s,
            "\0jkl\n"s,
            "m"s + std::string(10000, '\0') + "n\n",
            "x"s + std::string(6000, '\0'),
            std::string(4000, '\0') + "y\n"};
}

inline std::string without_zeros(std::string text) {
    std::string out;
    for (char c : text)
        if (c != '\0') out.push_back(c);
    return out;
}
