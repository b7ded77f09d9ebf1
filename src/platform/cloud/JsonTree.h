#pragma once
// The JSON tree of a realtime database held in memory: reads, ordered
// queries and writes by slash-separated path. Shared by the local store and
// the test fake.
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

// A snapshot of `value` named `key`, its children in key order, or in the
// query's order and limits.
Snapshot MakeSnapshot(const std::string& key, const Json& value, const Query* query = nullptr);

}  // namespace platform::cloud
