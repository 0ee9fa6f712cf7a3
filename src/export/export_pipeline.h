#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "render/engine/parallel.h"

namespace brimlet {

// How much an export keeps in flight, and on how many threads it composes.
struct ExportPipelineShape {
  int composeWorkers = 1;
  // The bytes of the inputs read and the frames composed but not yet
  // written, at most (one frame always passes, whatever its size). Counted
  // in bytes rather than frames, so that the export's memory stays bounded
  // whatever the length of the take and the size of its pictures. About two
  // pictures of a 2880 x 1800 take: more gains little, since the encoder's
  // own threads do most of the work, and costs a picture's 20 MB each.
  std::size_t bytesInFlight = std::size_t{40} << 20;

  // Workers and window for this machine: the encoder and the decoder have
  // threads of their own, so the composers take about half of the cores.
  static ExportPipelineShape forThisMachine();
};

// Runs the three stages of an export over frames 0 ... count - 1:
//   read(i, stop)   on a reading thread, in rising order (the video readers
//                   only move forward), gives what frame i is composed from;
//   compose(input)  on any of the compose workers, several frames at once, so
//                   it may only read shared state (the render plan is
//                   immutable); each worker composes on its own thread alone
//                   (engine::ThreadLimit of 1), as splitting every frame's
//                   rows over the engine's threads as well only adds
//                   hand-overs;
//   write(i, frame) on the calling thread, in rising order.
// `inputBytes` and `frameBytes` tell what an input and a frame hold; the
// reading thread reads the next frame only while what is held and not yet
// written, with one more input the size of the last, fits in
// `bytesInFlight`, or when nothing is held.
//
// Blocks until every frame is written or a stage fails, with the outcome of
// the same stages run one frame after the other: when reading or composing
// frame i fails, frames before i are still written, then that failure is
// rethrown here, on the calling thread, once every thread has ended. A
// failure stops the other stages through a std::stop_token, which `read`
// may watch to give up early; the work on frames after the failing one is
// wasted, but bounded by the bytes in flight.
template <class Input, class Frame>
void runExportPipeline(std::int64_t count, ExportPipelineShape shape,
                       const std::function<Input(std::int64_t, std::stop_token)>& read,
                       const std::function<Frame(Input&&)>& compose,
                       const std::function<void(std::int64_t, Frame&&)>& write,
                       const std::function<std::size_t(const Input&)>& inputBytes,
                       const std::function<std::size_t(const Frame&)>& frameBytes) {
  if (count <= 0) return;
  const int workers = std::max(1, shape.composeWorkers);
  const std::size_t budget = shape.bytesInFlight;

  // A composed frame, or why frame i has none.
  struct Result {
    std::optional<Frame> frame;
    std::exception_ptr failure;
    std::size_t bytes = 0;
  };
  struct Held {
    Input input;
    std::size_t bytes = 0;
  };

  std::stop_source stop;
  // Guards everything below it in this block.
  std::mutex mutex;
  std::condition_variable_any changed;
  std::map<std::int64_t, Held> inputs;
  std::map<std::int64_t, Result> results;
  std::int64_t written = 0;
  // The bytes of the inputs and results of frames read and not yet written.
  std::size_t held = 0;
  bool readingDone = false;

  // Hands over the outcome of frame `index`, whose input held `inputSize`.
  const auto finish = [&](std::int64_t index, Result result, std::size_t inputSize) {
    {
      std::lock_guard lock(mutex);
      held = held - inputSize + result.bytes;
      results.emplace(index, std::move(result));
    }
    changed.notify_all();
  };

  std::exception_ptr failure;
  {
    std::vector<std::jthread> threads;
    // Destroyed before `threads` joins them, also when starting a thread
    // throws, so that no thread waits for ever.
    struct StopOnExit {
      std::stop_source& stop;
      ~StopOnExit() { stop.request_stop(); }
    } stopOnExit{stop};
    threads.reserve(static_cast<std::size_t>(workers) + 1);
    const std::stop_token token = stop.get_token();
    threads.emplace_back([&] {
      std::int64_t i = 0;
      std::size_t lastSize = 0;
      try {
        for (; i < count; ++i) {
          {
            std::unique_lock lock(mutex);
            if (!changed.wait(lock, token, [&] {
                  return i == written || (held <= budget && lastSize <= budget - held);
                })) {
              return;
            }
          }
          Input input = read(i, token);
          if (token.stop_requested()) return;
          lastSize = inputBytes(input);
          {
            std::lock_guard lock(mutex);
            held += lastSize;
            inputs.emplace(i, Held{std::move(input), lastSize});
          }
          changed.notify_all();
        }
      } catch (...) {
        {
          std::lock_guard lock(mutex);
          results.emplace(i, Result{std::nullopt, std::current_exception()});
        }
      }
      {
        std::lock_guard lock(mutex);
        readingDone = true;
      }
      changed.notify_all();
    });
    for (int w = 0; w < workers; ++w) {
      threads.emplace_back([&] {
        const engine::ThreadLimit oneThread(1);
        while (true) {
          std::optional<std::pair<std::int64_t, Held>> job;
          {
            std::unique_lock lock(mutex);
            if (!changed.wait(lock, token, [&] { return !inputs.empty() || readingDone; })) {
              return;
            }
            if (inputs.empty() || token.stop_requested()) return;
            auto first = inputs.begin();
            job.emplace(first->first, std::move(first->second));
            inputs.erase(first);
          }
          const std::size_t inputSize = job->second.bytes;
          try {
            Frame frame = compose(std::move(job->second.input));
            const std::size_t size = frameBytes(frame);
            finish(job->first, Result{std::move(frame), nullptr, size}, inputSize);
          } catch (...) {
            // Held as the input was until the writer reaches it.
            finish(job->first, Result{std::nullopt, std::current_exception(), inputSize},
                   inputSize);
          }
        }
      });
    }

    try {
      for (std::int64_t i = 0; i < count; ++i) {
        Result result;
        {
          std::unique_lock lock(mutex);
          changed.wait(lock, [&] { return results.contains(i); });
          auto found = results.find(i);
          result = std::move(found->second);
          results.erase(found);
        }
        if (result.failure) std::rethrow_exception(result.failure);
        write(i, std::move(*result.frame));
        result.frame.reset();
        {
          std::lock_guard lock(mutex);
          held -= result.bytes;
          written = i + 1;
        }
        changed.notify_all();
      }
    } catch (...) {
      failure = std::current_exception();
    }
  }  // stops and joins every thread

  if (failure) std::rethrow_exception(failure);
}

}  // namespace brimlet
