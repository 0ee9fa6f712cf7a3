#include "capture/audio_file_output.h"

#include "media/caf_file_writer.h"

namespace brimlet {

namespace {

class CafOutput final : public AudioFileOutput {
 public:
  CafOutput(const std::filesystem::path& path, int sampleRate, int channels)
      : file_(path, sampleRate, channels) {}
  void write(const std::int16_t* samples, std::int64_t frames) override {
    file_.write(samples, frames);
  }
  void close() override { file_.finish(); }

 private:
  media::CafFileWriter file_;
};

}  // namespace

std::unique_ptr<AudioFileOutput> openCafOutput(const std::filesystem::path& path, int sampleRate,
                                               int channels) {
  return std::make_unique<CafOutput>(path, sampleRate, channels);
}

}  // namespace brimlet
