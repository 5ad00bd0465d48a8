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
    }
}

// Codes cut off anywhere, in the keys, in a base64 group, in a chunk's end or between chunks,
// and then closed, are what a kitty terminal takes: whole chunks of whole base64 groups, and the
// upload ended, so that the next picture is taken. A stream cut off and never closed is not.
TEST(KittyClosing, EndsTheUploadWhereverItWasCut) {
    std::string codes = KittyCodes(GradientPicture(1025, 2), {20, 7});  // two whole chunks and a short one
    ASSERT_EQ(ReadKittyChunks(codes).size(), 3u);
    std::string next = KittyCodes(GradientPicture(2, 2), {1, 1});
    for (size_t written = 0; written <= codes.size(); ++written) {
        std::string stream = codes.substr(0, written) + KittyClosing(codes, written) + next;
        ASSERT_EQ(KittyStreamFault(stream), "") << "cut after " << written << " of " << codes.size() << " bytes";
    }
    EXPECT_EQ(KittyClosing(codes, 0), "") << "nothing begun";
    EXPECT_EQ(KittyClosing(codes, codes.size()), "") << "the upload is whole";
    EXPECT_NE(KittyStreamFault(codes.substr(0, 5000) + next), "");
}

// Where some pixels are transparent the picture goes as RGBA, their alpha 0 and every other
// pixel's 255; sizes whose bytes end within a base64 group have it padded.
TEST(KittyCodes, TransparentPixelsGoAsAlpha) {
    for (auto [width, height] : {std::pair {1, 1}, std::pair {2, 1}, std::pair {769, 3}}) {
        RgbImage picture = GradientPicture(width, height);
        std::vector<uint8_t> rgba;
        for (int at = 0; at < width * height; ++at) {
            picture.clear.push_back(at % 3 == 0);
            rgba.insert(rgba.end(), picture.bytes.begin() + at * 3, picture.bytes.begin() + at * 3 + 3);
            rgba.push_back(at % 3 == 0 ? 0 : 255);
        }
        std::vector<KittyChunk> chunks = ReadKittyChunks(KittyCodes(picture, {1, 1}));
        ASSERT_FALSE(chunks.empty());
        EXPECT_EQ(chunks[0].keys["f"], "32");
        std::string payload;
        for (const KittyChunk& chunk : chunks) {
            EXPECT_EQ(chunk.payload.size() % 4, 0u);
            payload += chunk.payload;
        }
        EXPECT_EQ(DecodeBase64(payload), rgba) << width << "x" << height;
    }
}
