#include "storage/background_sink.h"

#include <gtest/gtest.h>

#include <string>

namespace plendra {
namespace {

TEST(BackgroundSink, HandsOverEveryByteInOrderInBlocks) {
    std::string bytes;
    for (int i = 0; i < 100000; ++i) {
        bytes += std::to_string(i);
    }
    std::string written;
    std::size_t largest = 0;
    BackgroundSink sink(
        [&](std::string_view block) {
            written.append(block);
            largest = std::max(largest, block.size());
            return true;
        },
        4096);
    for (std::size_t at = 0, piece = 1; at < bytes.size();
         at += piece, piece = piece * 3 % 5000 + 1) {
        ASSERT_TRUE(sink.Add(std::string_view(bytes).substr(at, piece)));
    }
    EXPECT_TRUE(sink.Finish());
    EXPECT_EQ(written, bytes);
    EXPECT_EQ(largest, 4096u);
}

TEST(BackgroundSink, ARefusedBlockStopsTheRestAndFinishSaysSo) {
    int blocks = 0;
    BackgroundSink sink(
        [&blocks](std::string_view) {
            ++blocks;
            return blocks < 3;
        },
        16);
    const std::string bytes(16 * 100, 'x');
    bool refused = false;
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        refused = !sink.Add(std::string_view(bytes).substr(at, 16)) || refused;
    }
    EXPECT_FALSE(sink.Finish());
    EXPECT_TRUE(refused);
    EXPECT_LT(blocks, 100);
}

}  // namespace
}  // namespace plendra
