#include "export/export_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace brimlet {
namespace {

using Read = std::function<std::int64_t(std::int64_t, std::stop_token)>;
using Compose = std::function<std::int64_t(std::int64_t&&)>;
using Write = std::function<void(std::int64_t, std::int64_t&&)>;

TEST(ExportPipeline, WritesEveryFrameInOrderWhileComposingOutOfOrder) {
  std::vector<std::int64_t> readOrder;
  std::vector<std::pair<std::int64_t, std::int64_t>> written;
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> writtenElsewhere = false;
  runExportPipeline<std::int64_t, std::int64_t>(
      200, {4, 6}, Read([&](std::int64_t i, std::stop_token) {
        readOrder.push_back(i);
        return i;
      }),
      Compose([](std::int64_t&& i) {
        // Uneven work, so that later frames often finish first.
        std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 500));
        return i * 10;
      }),
      Write([&](std::int64_t i, std::int64_t&& frame) {
        if (std::this_thread::get_id() != caller) writtenElsewhere = true;
        written.emplace_back(i, frame);
      }));
  ASSERT_EQ(written.size(), 200u);
  for (std::int64_t i = 0; i < 200; ++i) {
    EXPECT_EQ(readOrder[i], i);
    EXPECT_EQ(written[i], std::make_pair(i, i * 10));
  }
  EXPECT_FALSE(writtenElsewhere);
}

TEST(ExportPipeline, ReadsNoFurtherAheadThanTheWindow) {
  std::atomic<std::int64_t> written = 0;
  std::atomic<std::int64_t> furthest = 0;
  runExportPipeline<std::int64_t, std::int64_t>(
      100, {3, 5}, Read([&](std::int64_t i, std::stop_token) {
        furthest = std::max<std::int64_t>(furthest, i - written);
        return i;
      }),
      Compose([](std::int64_t&& i) { return i; }), Write([&](std::int64_t, std::int64_t&&) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ++written;
      }));
  EXPECT_EQ(written, 100);
  EXPECT_LT(furthest, 5);
}

// A failure in any stage ends the run with that failure, on the caller.
class ExportPipelineFailure : public ::testing::TestWithParam<int> {};

TEST_P(ExportPipelineFailure, StopsTheOtherStagesAndRethrowsTheFirstFailure) {
  const int failingStage = GetParam();
  std::atomic<std::int64_t> reads = 0;
  std::int64_t writes = 0;
  try {
    runExportPipeline<std::int64_t, std::int64_t>(100000, {4, 8},
                                                  Read([&](std::int64_t i, std::stop_token) {
                                                    ++reads;
                                                    if (failingStage == 0 && i == 30)
                                                      throw std::runtime_error("read 30");
                                                    return i;
                                                  }),
                                                  Compose([&](std::int64_t&& i) {
                                                    if (failingStage == 1 && i == 30)
                                                      throw std::runtime_error("compose 30");
                                                    return i;
                                                  }),
                                                  Write([&](std::int64_t i, std::int64_t&&) {
                                                    if (failingStage == 2 && i == 30)
                                                      throw std::runtime_error("write 30");
                                                    ++writes;
                                                  }));
    FAIL() << "no failure";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), failingStage == 0   ? "read 30"
                               : failingStage == 1 ? "compose 30"
                                                   : "write 30");
  }
  // As if run one frame after the other: the frames before the failing
  // one are written, none after it; reading stops within the window.
  EXPECT_EQ(writes, 30);
  EXPECT_LT(reads, 30 + 8 + 1);
}

INSTANTIATE_TEST_SUITE_P(EachStage, ExportPipelineFailure, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace brimlet
