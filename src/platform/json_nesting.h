#pragma once

#include <cstddef>
#include <string_view>

namespace brimlet::platform {

// How deep the arrays and objects of any JSON file Brimlet reads may nest.
// The readers and writers of JSON recurse once per level, so a file of
// thousands of levels (a few kilobytes of "[") would overflow the stack; the
// deepest file Brimlet writes nests a handful of levels.
inline constexpr int maxJsonNesting = 128;

// Whether the arrays and objects of the JSON text `bytes` nest at most
// `limit` levels deep. Only brackets outside strings count; the text need not
// be valid JSON (the parser judges that). Linear in the text, allocates
// nothing, any thread.
bool jsonNestingWithin(std::string_view bytes, int limit = maxJsonNesting);

}  // namespace brimlet::platform
