/*
 * Implements the path-addressed JSON tree and the queue that hands completions to the thread
 * calling Drain. Paths are cut by SplitPath, then ReadAt follows them to a copy of the node, while
 * WriteAt stores a pruned value and clears the parents it emptied. MakeSnapshot turns a value into
 * a keyed list of direct children, ordered and cut by a query. The dispatcher is separate from the
 * tree: Post may come from different threads, and each Drain counts as one frame for everything
 * queued.
 */
#include "platform/cloud/JsonTree.h"

#include <algorithm>
#include <charconv>

#include "platform/core/SceneIO.h"

namespace platform::cloud {

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> out;
  size_t start = 0;
  // With `<=`, an empty path or a trailing slash gets one last round that adds nothing. The step
  // past the end then stops the loop.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) out.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string JoinPath(const std::vector<std::string>& segments) {
  std::string out;
  for (const std::string& s : segments) {
    if (!out.empty()) out += '/';
    out += s;
  }
  return out;
}

bool IsValidKey(std::string_view segment) {
  if (segment.empty()) return false;
  for (char c : segment) {
    if (c == '/' || c == '.' || c == '#' || c == '$' || c == '[' || c == ']') return false;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // control characters, refusing UTF-8 keys.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return true;
}

namespace {

// False, 0 and an empty text are real values and stay; only null, {} and [] count as no node.
bool IsEmptyNode(const Json& v) { return v.is_null() || ((v.is_object() || v.is_array()) && v.empty()); }

const Json* Child(const Json& node, const std::string& key) {
  if (node.is_object()) {
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
  }
  if (node.is_array()) {
    size_t index = 0;
    auto [p, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
    // The whole key must be a number inside the array: for two elements "1" is found, while "1x",
    // "-1" and "2" are absent.
    if (ec != std::errc() || p != key.data() + key.size() || index >= node.size()) return nullptr;
    return &node[index];
  }
  return nullptr;
}


int CompareValues(const Json& a, const Json& b) {
  // Order of a query: absent first, then false, true, numbers, texts, objects.
  auto rank = [](const Json& v) {
    if (v.is_null()) return 0;
    if (v.is_boolean()) return v.get<bool>() ? 2 : 1;
    if (v.is_number()) return 3;
    if (v.is_string()) return 4;
    return 5;
  };
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 3) {
    const double x = a.get<double>(), y = b.get<double>();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (ra == 4) return a.get<std::string>().compare(b.get<std::string>());
  // Objects and arrays tie with each other, so the stable sort in MakeSnapshot leaves them in key
  // order.
  return 0;
}

}  // namespace

Json ReadAt(const Json& root, std::string_view path) {
  const Json* node = &root;
  for (const std::string& seg : SplitPath(path)) {
    node = Child(*node, seg);
    // A missing node and a stored null read the same.
    if (!node) return Json();
  }
  return *node;
}

Json Pruned(const Json& v) {
  // Arrays are not looked into: nulls inside them stay, which keeps the indices of the other
  // elements.
  if (!v.is_object()) return v;
  // Depth first without recursion: each frame builds the kept copy of one object.
  struct Frame {
    const Json* in;
    Json::const_iterator next;
    Json out;
    std::string key;  // its key in the parent
  };
  std::vector<Frame> stack;
  stack.push_back({&v, v.begin(), Json::object(), {}});
  while (true) {
    Frame& f = stack.back();
    if (f.next != f.in->end()) {
      std::string key = f.next.key();
      const Json& child = f.next.value();
      ++f.next;
      if (child.is_object())
        stack.push_back({&child, child.begin(), Json::object(), std::move(key)});  // f is not used again
      else if (!IsEmptyNode(child))
        f.out[key] = child;
      continue;
    }
    // An object that kept nothing becomes null and is not added to its parent, so emptiness
    // climbs: {"a": {"b": null}, "c": 1} gives {"c": 1}.
    Json done = f.out.empty() ? Json() : std::move(f.out);
    std::string key = std::move(f.key);
    stack.pop_back();
    if (stack.empty()) return done;
    if (!done.is_null()) stack.back().out[key] = std::move(done);
  }
}

void WriteAt(Json& root, std::string_view path, const Json& value) {
  const std::vector<std::string> segs = SplitPath(path);
  Json kept = Pruned(value);
  if (IsEmptyNode(kept)) kept = Json();
  // Down the path, making the nodes a value needs; then back up, pruning the emptied ones.
  std::vector<Json*> nodes{&root};
  bool reached = true;
  for (const std::string& seg : segs) {
    Json& node = *nodes.back();
    if (node.is_array()) {
      // A write below an array element turns the array into an object of indices.
      Json object = Json::object();
      // Writing "a/0" where a is [5, 6] first makes a {"0": 5, "1": 6}, so the elements not
      // written keep their keys.
      for (size_t k = 0; k < node.size(); ++k) object[std::to_string(k)] = std::move(node[k]);
      node = std::move(object);
    }
    if (!node.is_object()) {
      // Removing "a/b" where a is the number 5 must leave the 5 alone; a real value would replace
      // it with an object.
      if (kept.is_null()) {
        reached = false;  // nothing to remove
        break;
      }
      node = Json::object();
    }
    // Creates a null member when the key is missing; if nothing is stored there, the way back
    // erases it.
    nodes.push_back(&node[seg]);
  }
  if (reached) *nodes.back() = std::move(kept);
  // nodes[i] is the member segs[i - 1] of nodes[i - 1]. Going from the deepest up lets one removal
  // empty several levels: removing "a/b" from {"a": {"b": 1}} ends with a null root.
  for (size_t i = nodes.size() - 1; i > 0; --i) {
    Json& parent = *nodes[i - 1];
    if (IsEmptyNode(*nodes[i])) parent.erase(segs[i - 1]);
    if (parent.empty()) parent = Json();
  }
  if (IsEmptyNode(root)) root = Json();
}

// The header spells its default depth out as 256, so changing the constant stops the build until
// both agree.
static_assert(kMaxContentJsonDepth == 256, "the cloud tree keeps the content files' nesting bound");

std::optional<Json> ParseBounded(std::string_view text, std::string& error, size_t maxDepth) {
  // The nesting is counted on the text first, so a hostile text costs no more than its size.
  size_t depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so \" does not end the string and brackets inside texts are
      // not counted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > maxDepth) {
        error = "the text nests deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
      }
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = "the text is not JSON";
    return std::nullopt;
  }
  return doc;
}

Snapshot MakeSnapshot(const std::string& key, const Json& value, const Query* query) {
  Snapshot snap;
  snap.key = key;
  if (value.is_object() || value.is_array()) {
    // Holds pointers into `value`, so sorting and cutting copy no subtrees; only the children that
    // remain are copied.
    std::vector<std::pair<std::string, const Json*>> kids;
    if (value.is_object()) {
      for (auto it = value.begin(); it != value.end(); ++it) kids.emplace_back(it.key(), &it.value());
      // Keys compare as text, so "10" comes before "2"; array elements below keep their index
      // order instead.
      std::sort(kids.begin(), kids.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    } else {
      for (size_t i = 0; i < value.size(); ++i) kids.emplace_back(std::to_string(i), &value[i]);
    }
    if (query && !query->orderByChild.empty()) {
      auto field = [&](const Json* v) {
        const Json* f = v->is_object() ? Child(*v, query->orderByChild) : nullptr;
        return f ? *f : Json();
      };
      // Children without the field compare as null and come first. The sort is stable, so equal
      // fields stay in key order.
      std::stable_sort(kids.begin(), kids.end(),
                       [&](const auto& a, const auto& b) { return CompareValues(field(a.second), field(b.second)) < 0; });
      std::erase_if(kids, [&](const auto& k) {
        const Json f = field(k.second);
        if (query->startAt && CompareValues(f, *query->startAt) < 0) return true;
        if (query->endAt && CompareValues(f, *query->endAt) > 0) return true;
        return false;
      });
    }
    // Zero or less means no limit. Both limits apply in turn: of a to e, first 3 leaves a, b, c,
    // and last 2 then leaves b, c.
    if (query && query->limitToFirst > 0 && kids.size() > static_cast<size_t>(query->limitToFirst))
      kids.resize(query->limitToFirst);
    if (query && query->limitToLast > 0 && kids.size() > static_cast<size_t>(query->limitToLast))
      kids.erase(kids.begin(), kids.end() - query->limitToLast);
    Json limited = Json::object();
    const bool limits = query && (query->limitToFirst > 0 || query->limitToLast > 0 || query->startAt || query->endAt);
    snap.children.reserve(kids.size());
    for (const auto& [k, v] : kids) {
      snap.children.push_back(Snapshot{k, *v, {}});
      if (limits) limited[k] = *v;
    }
    // Under a limit or bound the value holds just the kept children, an array becoming an object
    // of indices, or null when none is left.
    snap.value = limits ? (kids.empty() ? Json() : std::move(limited)) : value;
  } else {
    snap.value = value;
  }
  return snap;
}

// ---------------------------------------------------------------- dispatcher

CloudDispatcher& CloudDispatcher::Instance() {
  static CloudDispatcher instance;
  return instance;
}

void CloudDispatcher::Post(std::function<void()> fn, int frames) {
  std::lock_guard lock(mutex_);
  // At least one frame, so a callback never runs inside the request that posted it.
  items_.push_back({std::max(frames, 1), std::move(fn)});
}

size_t CloudDispatcher::Drain() {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(mutex_);
    std::vector<Item> later;
    for (Item& item : items_) {
      // An item posted with 3 frames goes to 2, then 1, and runs in the third Drain.
      if (--item.frames <= 0)
        due.push_back(std::move(item.fn));
      else
        later.push_back(std::move(item));
    }
    items_ = std::move(later);
  }
  // Runs outside the lock, so a callback can post again; what it posts waits for a later Drain.
  for (auto& fn : due) fn();
  return due.size();
}

size_t CloudDispatcher::Pending() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

// Drops the queued callbacks without running them.
void CloudDispatcher::Clear() {
  std::lock_guard lock(mutex_);
  items_.clear();
}

}  // namespace platform::cloud
