// String streams keep their text whole across the blocks it is stored in.

#include "maxscript/maxscript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Text whose every position differs from its neighbours, so a misplaced
// piece shows.
std::string numbered_text(size_t length) {
    std::string text;
    // The loop stops once the text is long enough, so the resize only cuts. A length of 5 builds
    // "0,1,2," and returns "0,1,2".
    for (size_t i = 0; text.size() < length; i++) text += std::to_string(i) + ",";
    text.resize(length);
    return text;
}

TEST(StringStream, TextWrittenInPiecesOfAnySizeReadsBackWhole) {
    std::string expected = numbered_text(400000);
    StringStream stream("start:");
    size_t at = 0;
    // Sizes on and around powers of two, mixed with tiny and very large ones. They add up to
    // 335177 characters, and the write after the loop adds the remaining 64823.
    for (size_t piece : {1u, 4095u, 65536u, 7u, 200000u, 65535u, 3u}) {
        stream.write(expected.data() + at, piece);
        at += piece;
    }
    stream.write(expected.data() + at, expected.size() - at);
    // The 6 is the length of "start:", the text given to the constructor.
    EXPECT_EQ(stream.length(), expected.size() + 6);
    EXPECT_TRUE(stream.contents() == "start:" + expected);
    EXPECT_TRUE(std::string(stream.to_string()) == "start:" + expected);
}

TEST(StringStream, ReadRestHandsOutEachPartOnce) {
    StringStream stream;
    std::string first = numbered_text(70000), second = numbered_text(100);
    stream.puts(first.c_str());
    // Reading moves on past what was handed out, so the text put next comes back without the first
    // part.
    EXPECT_TRUE(stream.read_rest() == first);
    stream.puts(second.c_str());
    EXPECT_EQ(stream.read_rest(), second);
    EXPECT_EQ(stream.read_rest(), "");
}

TEST(StringStream, ResetEmptiesItForNewText) {
    StringStream stream(numbered_text(150000).c_str());
    stream.reset();
    EXPECT_EQ(stream.length(), 0u);
    stream.puts("again");
    // contents() uses nothing up: read_rest() still hands out the same text afterwards.
    EXPECT_EQ(stream.contents(), "again");
    EXPECT_EQ(stream.read_rest(), "again");
}

}  // namespace
