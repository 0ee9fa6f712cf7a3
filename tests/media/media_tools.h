#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace brimlet::testing {

// ffprobe's JSON report (-show_format -show_streams plus `extra` arguments)
// of a file; fails the current test when ffprobe does not run.
nlohmann::json probe(const std::filesystem::path& file, const std::vector<std::string>& extra = {});

// Runs the ffmpeg program with these arguments; true when it exits with 0.
bool runFfmpeg(const std::vector<std::string>& arguments);

}  // namespace brimlet::testing
