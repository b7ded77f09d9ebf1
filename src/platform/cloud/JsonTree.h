#pragma once
// The JSON tree of a realtime database held in memory: reads, ordered
// queries and writes by slash-separated path. Shared by the local store and
// the test fake.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cloud/Cloud.h"

namespace platform::cloud {

// "a/b//c/" -> {"a", "b", "c"}.
std::vector<std::string> SplitPath(std::string_view path);
std::string JoinPath(const std::vector<std::string>& segments);

// True when `segment` can name a node: not empty, none of "/ . # $ [ ]"
// and no control character.
bool IsValidKey(std::string_view segment);

// The value at `path`, null when absent.
Json ReadAt(const Json& root, std::string_view path);
// Writes `value` at `path`; null removes the node and prunes parents left
// empty. Arrays are stored as they come.
void WriteAt(Json& root, std::string_view path, const Json& value);

// The value as the tree keeps it: null members and emptied objects are no nodes.
Json Pruned(const Json& value);

// Reads JSON text that came from outside (a file, a reply, a caller's text). A text
// that nests deeper than `maxDepth` (the bound of the game's content files) is refused
// before it is parsed, so no walk over a tree ever meets a deeper one; nullopt with
// `error` saying why.
std::optional<Json> ParseBounded(std::string_view text, std::string& error, size_t maxDepth = 256);

// A snapshot of `value` named `key`, its direct children in key order, or in the
// query's order and limits. Nothing here recurses over the value's depth.
Snapshot MakeSnapshot(const std::string& key, const Json& value, const Query* query = nullptr);

}  // namespace platform::cloud
