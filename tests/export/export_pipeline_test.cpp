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
using Bytes = std::function<std::size_t(const std::int64_t&)>;

// Every input and frame counts one byte: the budget counts frames.
const Bytes one = [](const std::int64_t&) -> std::size_t { return 1; };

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
      }),
      one, one);
  ASSERT_EQ(written.size(), 200u);
  for (std::int64_t i = 0; i < 200; ++i) {
    EXPECT_EQ(readOrder[i], i);
    EXPECT_EQ(written[i], std::make_pair(i, i * 10));
  }
  EXPECT_FALSE(writtenElsewhere);
}

// The reader waits while what is held, with one more input of the last
// size, would pass the budget; a frame larger than the budget passes alone.
TEST(ExportPipeline, KeepsTheBytesInFlightWithinTheBudget) {
  struct Case {
    std::size_t inputBytes, frameBytes, budget;
    // Frames read beyond the last one written, at most: (budget - input)
    // over the smaller of input and frame.
    std::int64_t furthestAhead;
  };
  for (const Case& c : {Case{1, 1, 5, 4}, Case{10, 10, 45, 3}, Case{30, 10, 100, 7},
                        Case{10, 30, 100, 9}, Case{100, 100, 45, 0}}) {
    std::atomic<std::int64_t> written = 0;
    std::atomic<std::int64_t> furthest = 0;
    runExportPipeline<std::int64_t, std::int64_t>(
        60, {3, c.budget}, Read([&](std::int64_t i, std::stop_token) {
          furthest = std::max<std::int64_t>(furthest, i - written);
          return i;
        }),
        Compose([](std::int64_t&& i) { return i; }), Write([&](std::int64_t, std::int64_t&&) {
          // A slow writer, so that the reader runs up against the budget.
          std::this_thread::sleep_for(std::chrono::microseconds(300));
          ++written;
        }),
        Bytes([&](const std::int64_t&) { return c.inputBytes; }),
        Bytes([&](const std::int64_t&) { return c.frameBytes; }));
    EXPECT_EQ(written, 60) << c.budget;
    EXPECT_LE(furthest, c.furthestAhead) << c.inputBytes << " " << c.frameBytes << " " << c.budget;
  }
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
                                                  }),
                                                  one, one);
    FAIL() << "no failure";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), failingStage == 0   ? "read 30"
                               : failingStage == 1 ? "compose 30"
                                                   : "write 30");
  }
  // As if run one frame after the other: the frames before the failing
  // one are written, none after it; reading stops within the budget.
  EXPECT_EQ(writes, 30);
  EXPECT_LT(reads, 30 + 8 + 1);
}

INSTANTIATE_TEST_SUITE_P(EachStage, ExportPipelineFailure, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace brimlet
