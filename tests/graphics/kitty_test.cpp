// The kitty graphics codes, read back as a kitty terminal reads them: the chunks joined and
// their base64 decoded by the test.
#include <gtest/gtest.h>
#include "graphics/kitty.h"
#include "support/pictures.h"

// Sizes that end in a whole chunk, a chunk's one or two bytes more, and one short chunk.
TEST(KittyCodes, ChunksJoinIntoTheExactPixels) {
    for (auto [width, height] : {std::pair {64, 48}, std::pair {1025, 1}, std::pair {1, 1}, std::pair {113, 37}}) {
        RgbImage picture = GradientPicture(width, height);
        std::string codes = KittyCodes(picture, {20, 7});
        std::vector<KittyChunk> chunks = ReadKittyChunks(codes);
        ASSERT_FALSE(chunks.empty());
        std::string payload;
        for (size_t at = 0; at < chunks.size(); ++at) {
            EXPECT_LE(chunks[at].payload.size(), 4096u);
            EXPECT_EQ(chunks[at].payload.size() % 4, 0u);
            EXPECT_EQ(chunks[at].keys["m"], at + 1 < chunks.size() ? "1" : "0");
            if (at > 0) {
                EXPECT_EQ(chunks[at].keys.size(), 1u) << "later chunks carry m alone";
            }
            payload += chunks[at].payload;
        }
        std::map<std::string, std::string> first = chunks[0].keys;
        EXPECT_EQ(first["a"], "T");
        EXPECT_EQ(first["f"], "24");
        EXPECT_EQ(first["q"], "2") << "an answer would reach the shell";
        EXPECT_EQ(first["s"], std::to_string(width));
        EXPECT_EQ(first["v"], std::to_string(height));
        EXPECT_EQ(first["c"], "20");
        EXPECT_EQ(first["r"], "7");
        EXPECT_EQ(DecodeBase64(payload), picture.bytes) << width << "x" << height;
        EXPECT_EQ(codes.back(), '\n');
    }
}
