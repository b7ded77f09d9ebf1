/*
 * Turns object fields into JSON and back. An object's Fields method names its members to a
 * visitor: a JsonReader fills them from a node and a JsonWriter stores them into one, so a single
 * declaration serves both directions. ReadFields and WriteFields are the entry points for a whole
 * object, while lists and nested structs open a sub-visitor on their own part of the tree.
 * References travel as ids looked up in the context, so the context must know the target objects
 * before reading starts. For plain values, a wrong kind is reported and the member keeps what it
 * had.
 */
#include "platform/core/SceneIO.h"

#include <cmath>
#include <unordered_set>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace platform {

namespace {

// Each problem of a file is reported once per process run.
void ReportOnce(const std::string& key, const std::string& message) {
  static std::unordered_set<std::string> reported;
  if (reported.insert(key).second) Log::Error(message);
}

// Accepts "#RRGGBB" (7 characters) and "#RRGGBBAA" (9). The result is written only after the last
// pair has parsed, so a refused text leaves the caller's colour as it was.
bool ParseHexColor(const std::string& s, Color& out) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  // Alpha starts at 255 because the short form has no fourth pair to overwrite it.
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
    try {
      // Pair i starts at character 1 + 2i. "#FF8000" gives 255, 128 and 0 and keeps alpha 255,
      // which becomes about (1.0, 0.502, 0.0, 1.0). stoul throws when it finds no hex digit, hence
      // the catch.
      v[i] = static_cast<unsigned>(std::stoul(s.substr(1 + i * 2, 2), nullptr, 16));
    } catch (...) {
      return false;
    }
  }
  out = Color(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f);
  return true;
}

}  // namespace

// The tree itself is level 1, and plain values add no level. With a limit of 2, {"a": [1]} passes
// (object 1, list 2) and {"a": [[1]]} does not. The stack is on the heap, so a very deep tree
// cannot exhaust the call stack here.
bool JsonDepthWithin(const Json& tree, size_t limit) {
  std::vector<std::pair<const Json*, size_t>> stack{{&tree, 1}};
  while (!stack.empty()) {
    // Copied rather than bound by reference, since pop_back destroys the entry.
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (!node->is_structured()) continue;
    if (depth > limit) return false;
    for (const Json& child : *node)
      if (child.is_structured()) stack.emplace_back(&child, depth + 1);
  }
  return true;
}

const char* JsonKindName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "a list";
    case Json::value_t::string: return "a text";
    case Json::value_t::boolean: return "true or false";
    case Json::value_t::binary: return "binary data";
    case Json::value_t::discarded: return "nothing";
    // The integer, unsigned and floating kinds all end here.
    default: return "a number";
  }
}

JsonReader::JsonReader(const Json& node, ReadContext& ctx, std::string where)
    : node_(node), ctx_(ctx), where_(std::move(where)) {}

// Finds the value for a field. An empty name means the node itself, which is how a list element
// that is a plain value can be read. The name is marked as visited even when the key is absent;
// UnknownKeys later subtracts these names.
const Json* JsonReader::Child(const char* name) {
  if (!name || !*name) return &node_;
  if (!node_.is_object()) return nullptr;
  visited_.insert(name);
  auto it = node_.find(name);
  return it == node_.end() ? nullptr : &*it;
}

void JsonReader::Report(const char* name, const std::string& problem) {
  std::string field = where_ + (name && *name ? std::string(".") + name : std::string());
  // File, field and problem together form the key, so one field can still report a second,
  // different problem.
  ReportOnce(ctx_.file + "|" + field + "|" + problem, ctx_.file + ": " + field + ": " + problem);
}

// Meaningful only after the object's Fields has run, because the reads themselves fill visited_.
std::vector<std::string> JsonReader::UnknownKeys(const std::set<std::string>& reserved) const {
  std::vector<std::string> out;
  if (!node_.is_object()) return out;
  for (auto it = node_.begin(); it != node_.end(); ++it)
    if (!visited_.count(it.key()) && !reserved.count(it.key())) out.push_back(it.key());
  return out;
}

namespace {
// The number under `key` of an object node, or `fallback` when it is absent;
// false when it is there but not a number.
bool MemberFloat(const Json& j, const char* key, float fallback, float& out) {
  auto it = j.find(key);
  if (it == j.end()) {
    out = fallback;
    return true;
  }
  if (!it->is_number()) return false;
  out = it->get<float>();
  return true;
}
}  // namespace

// Needs at least n numbers and ignores further elements, so callers that accept several lengths
// must test the longer form first. On failure part of `out` may already be written; callers
// therefore read into a local array.
bool JsonReader::Floats(const Json& j, float* out, size_t n) {
  if (!j.is_array() || j.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

void JsonReader::Visit(const char* name, bool& value) {
  const Json* j = Child(name);
  // A missing key and an explicit null both leave the member alone, so defaults set in code
  // survive. The other plain value visits follow the same rule.
  if (!j || j->is_null()) return;
  if (j->is_boolean())
    value = j->get<bool>();
  else if (j->is_number())
    value = j->get<double>() != 0.0;
  else
    Report(name, "expected true or false");
}

void JsonReader::Visit(const char* name, int32_t& value) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  // Whole numbers are taken directly; fractions are rounded with halves going away from zero, so
  // 2.5 gives 3 and -2.5 gives -3.
  if (j->is_number_integer())
    value = static_cast<int32_t>(j->get<int64_t>());
  else if (j->is_number())
    value = static_cast<int32_t>(std::lround(j->get<double>()));
  else if (j->is_boolean())
    value = j->get<bool>() ? 1 : 0;
  else
    Report(name, "expected a whole number");
}

void JsonReader::Visit(const char* name, int64_t& value) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  if (j->is_number_integer())
    value = j->get<int64_t>();
  else if (j->is_number())
    value = static_cast<int64_t>(std::llround(j->get<double>()));
  else
    Report(name, "expected a whole number");
}

void JsonReader::Visit(const char* name, uint64_t& value) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  // Unlike the signed versions this one does not round: a number written as 3.0 is stored as
  // floating point and is reported.
  if (j->is_number_unsigned() || j->is_number_integer())
    value = j->get<uint64_t>();
  else
    Report(name, "expected a whole number");
}

void JsonReader::Visit(const char* name, float& value) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  if (j->is_number())
    value = j->get<float>();
  else
    Report(name, "expected a number");
}

void JsonReader::Visit(const char* name, double& value) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  if (j->is_number())
    value = j->get<double>();
  else
    Report(name, "expected a number");
}

void JsonReader::Visit(const char* name, std::string& value) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  // Numbers and booleans are taken as their JSON text, so 12 becomes "12" and true becomes "true".
  if (j->is_string())
    value = j->get<std::string>();
  else if (j->is_number() || j->is_boolean())
    value = j->dump();
  else
    Report(name, "expected a text");
}

void JsonReader::Visit(const char* name, Vector2& v) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  float f[2];
  // The object form may name just some of the axes, and the others keep their value: {"y": 5} read
  // into (1, 2) gives (1, 5).
  if (Floats(*j, f, 2))
    v = Vector2(f[0], f[1]);
  else if (j->is_object() && MemberFloat(*j, "x", v.x, f[0]) && MemberFloat(*j, "y", v.y, f[1]))
    v = Vector2(f[0], f[1]);
  else
    Report(name, "expected [x, y]");
}

void JsonReader::Visit(const char* name, Vector3& v) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  float f[3];
  // Three numbers are tried before two; the other way round a full [x, y, z] would match as a pair
  // and lose its z.
  if (Floats(*j, f, 3))
    v = Vector3(f[0], f[1], f[2]);
  else if (Floats(*j, f, 2))
    v = Vector3(f[0], f[1], 0.0f);
  else if (j->is_object() && MemberFloat(*j, "x", v.x, f[0]) && MemberFloat(*j, "y", v.y, f[1]) &&
           MemberFloat(*j, "z", v.z, f[2]))
    v = Vector3(f[0], f[1], f[2]);
  else
    Report(name, "expected [x, y, z]");
}

void JsonReader::Visit(const char* name, Vector4& v) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  float f[4];
  if (Floats(*j, f, 4))
    v = Vector4(f[0], f[1], f[2], f[3]);
  else
    Report(name, "expected [x, y, z, w]");
}

void JsonReader::Visit(const char* name, Vector2Int& v) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  float f[2];
  // The casts cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
  if (Floats(*j, f, 2))
    v = Vector2Int(static_cast<int>(f[0]), static_cast<int>(f[1]));
  else
    Report(name, "expected [x, y]");
}

void JsonReader::Visit(const char* name, Vector3Int& v) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  float f[3];
  if (Floats(*j, f, 3))
    v = Vector3Int(static_cast<int>(f[0]), static_cast<int>(f[1]), static_cast<int>(f[2]));
  else
    Report(name, "expected [x, y, z]");
}

void JsonReader::Visit(const char* name, Quaternion& q) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  float f[4];
  // The exact size test comes first because the three-number test below also accepts a list of
  // four and would take a quaternion for Euler angles.
  if (j->is_array() && j->size() == 4 && Floats(*j, f, 4))
    q = Quaternion(f[0], f[1], f[2], f[3]);
  else if (Floats(*j, f, 3))
    q = Quaternion::Euler(f[0], f[1], f[2]);
  else if (j->is_number())
    q = Quaternion::Euler(0, 0, j->get<float>());  // a 2D angle around z
  else
    Report(name, "expected Euler angles [x, y, z] or a quaternion [x, y, z, w]");
}

void JsonReader::Visit(const char* name, Color& c) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  float f[4];
  if (j->is_string()) {
    if (!ParseHexColor(j->get<std::string>(), c)) Report(name, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
  } else if (j->is_array() && j->size() >= 4 && Floats(*j, f, 4)) {
    c = Color(f[0], f[1], f[2], f[3]);
  } else if (Floats(*j, f, 3)) {
    c = Color(f[0], f[1], f[2], 1.0f);
  } else {
    Report(name, "expected a colour [r, g, b, a]");
  }
}

void JsonReader::Visit(const char* name, Rect& r) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  float f[4];
  if (Floats(*j, f, 4))
    r = Rect(f[0], f[1], f[2], f[3]);
  else
    Report(name, "expected [x, y, width, height]");
}

void JsonReader::Visit(const char* name, Json& value) {
  const Json* j = Child(name);
  // Null is copied here like any other value; only a missing key keeps the old one.
  if (j) value = *j;
}

// Reads a reference in one of three forms: an id of this file, an asset path or, for clones, a
// live handle. A missing key keeps the old reference while null clears it. Each reported problem
// returns before Assign, so the old reference stays then too.
void JsonReader::VisitRef(const char* name, RefBase& ref, const RefType& type) {
  const Json* j = Child(name);
  if (!j) return;
  if (j->is_null()) {
    ref.Reset();
    return;
  }
  Object* target = nullptr;
  if (j->is_object() && j->contains("$ref")) {
    // A "$ref" that is not a number is looked up as id -1, which ends in the report below unless
    // an object was registered under that id.
    int64_t id = (*j)["$ref"].is_number() ? (*j)["$ref"].get<int64_t>() : -1;
    auto it = ctx_.ids.find(id);
    if (it == ctx_.ids.end()) {
      Report(name, "no object with id " + std::to_string(id));
      return;
    }
    // A null from adapt is treated as an object of the wrong type.
    target = type.adapt(it->second);
    if (!target) {
      Report(name, "object " + std::to_string(id) + " is not of the referenced type");
      return;
    }
  } else if (j->is_object() && j->contains("$asset") && (*j)["$asset"].is_string()) {
    if (!type.loadAsset) {
      Report(name, "this field does not take assets");
      return;
    }
    target = type.loadAsset((*j)["$asset"].get<std::string>());
    if (!target) {
      Report(name, "asset \"" + (*j)["$asset"].get<std::string>() + "\" could not be loaded");
      return;
    }
  } else if (j->is_object() && j->contains("$live") && ctx_.allowLive) {
    // The handle is a slot and a generation, looked up in the current engine's object table.
    // Without a current engine the target stays null and is assigned as such.
    const Json& live = (*j)["$live"];
    if (live.is_array() && live.size() == 2 && live[0].is_number_unsigned() && live[1].is_number_unsigned())
      if (Engine* e = Engine::Current())
        target = type.adapt(e->objects().Resolve(live[0].get<uint32_t>(), live[1].get<uint32_t>()));
  } else {
    Report(name, "expected {\"$ref\": id}, {\"$asset\": path} or null");
    return;
  }
  ref.Assign(target);
}

// Reads a target together with a method name and an optional argument. When the id is unknown the
// method and argument are still stored, with a null target.
void JsonReader::Visit(const char* name, EventBinding& binding) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  if (!j->is_object() || !j->contains("method")) {
    Report(name, "expected {\"$ref\": id, \"method\": name}");
    return;
  }
  Object* target = nullptr;
  if (j->contains("$ref") && (*j)["$ref"].is_number()) {
    auto it = ctx_.ids.find((*j)["$ref"].get<int64_t>());
    if (it == ctx_.ids.end()) {
      Report(name, "no object with id " + (*j)["$ref"].dump());
    } else {
      target = it->second;
    }
  } else if (j->contains("$live") && ctx_.allowLive && (*j)["$live"].is_array() && (*j)["$live"].size() == 2 &&
             (*j)["$live"][0].is_number_unsigned() && (*j)["$live"][1].is_number_unsigned()) {
    if (Engine* e = Engine::Current())
      target = e->objects().Resolve((*j)["$live"][0].get<uint32_t>(), (*j)["$live"][1].get<uint32_t>());
  }
  binding.method = (*j)["method"].is_string() ? (*j)["method"].get<std::string>() : std::string();
  // An object id names the component of that object that has the method.
  if (auto* go = dynamic_cast<GameObject*>(target); go && !Registry::Get().FindMethod(*go, binding.method)) {
    for (auto& c : go->components())
      if (Registry::Get().FindMethod(*c, binding.method)) {
        target = c.get();
        break;
      }
  }
  binding.target = target;
  binding.argument = j->contains("arg") ? (*j)["arg"] : Json();
  if (target && !Registry::Get().FindMethod(*target, binding.method))
    Report(name, "the target has no bindable method \"" + binding.method + "\"");
}

void JsonReader::VisitList(const char* name, ListAccess& list) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  if (!j->is_array()) {
    Report(name, "expected a list");
    return;
  }
  // The list takes the length of the JSON list before its elements are read, so an empty list in
  // the file empties it, whereas null or a missing key leaves it untouched.
  list.Resize(j->size());
  for (size_t i = 0; i < j->size(); ++i) {
    // Element paths in reports look like "Door.panels[2]".
    JsonReader sub((*j)[i], ctx_, where_ + "." + (name ? name : "") + "[" + std::to_string(i) + "]");
    list.VisitElement(i, sub);
  }
}

void JsonReader::VisitStruct(const char* name, Serializable& value) {
  const Json* j = Child(name);
  if (!j || j->is_null()) return;
  if (!j->is_object()) {
    Report(name, "expected an object");
    return;
  }
  JsonReader sub(*j, ctx_, where_ + "." + (name ? name : ""));
  value.Fields(sub);
}

// ---------------------------------------------------------------- writer

Json JsonWriter::RefJson(const Object* obj) const {
  if (!obj) return nullptr;
  // Ids come first, so a reference inside the written tree points at the copy's own object once it
  // is read back. An object outside it is named by its asset path if it has one, then by its live
  // handle if allowed, and otherwise becomes null.
  auto it = ctx_.ids.find(obj);
  if (it != ctx_.ids.end()) return Json{{"$ref", it->second}};
  if (!obj->resourcePath().empty()) return Json{{"$asset", obj->resourcePath()}};
  if (ctx_.allowLive) return Json{{"$live", Json::array({obj->handleSlot(), obj->handleGeneration()})}};
  return nullptr;
}

void JsonWriter::VisitRef(const char* name, RefBase& ref, const RefType&) { Put(name, RefJson(ref.GetObject())); }

void JsonWriter::Visit(const char* name, EventBinding& binding) {
  Json j = RefJson(binding.target.get());
  // With no target the "$ref" key is still written, as null. The reader accepts that without a
  // report and keeps the method name.
  if (!j.is_object()) j = Json::object({{"$ref", nullptr}});
  j["method"] = binding.method;
  if (!binding.argument.is_null()) j["arg"] = binding.argument;
  Put(name, std::move(j));
}

void JsonWriter::VisitList(const char* name, ListAccess& list) {
  Json arr = Json::array();
  for (size_t i = 0; i < list.Size(); ++i) {
    // Each element gets its own writer on a local value; a visit with an empty name replaces that
    // value whole, which is how plain elements are stored.
    Json element;
    JsonWriter sub(element, ctx_);
    list.VisitElement(i, sub);
    arr.push_back(std::move(element));
  }
  Put(name, std::move(arr));
}

void JsonWriter::VisitStruct(const char* name, Serializable& value) {
  Json obj = Json::object();
  JsonWriter sub(obj, ctx_);
  value.Fields(sub);
  Put(name, std::move(obj));
}

void ReadFields(Object& obj, const Json& node, ReadContext& ctx, const std::string& where,
                const std::set<std::string>& reserved) {
  JsonReader reader(node, ctx, where);
  // An exception ends the reading of this object alone. It is logged, the fields read so far stay,
  // and the caller can go on with the next object.
  try {
    obj.Fields(reader);
  } catch (const std::exception& e) {
    Log::Error(ctx.file + ": " + where + ": " + e.what());
  }
  for (auto& key : reader.UnknownKeys(reserved))
    ReportOnce(ctx.file + "|" + where + "|unknown|" + key, ctx.file + ": " + where + ": unknown field \"" + key + "\"");
}

Json WriteFields(Object& obj, const WriteContext& ctx) {
  Json node = Json::object();
  JsonWriter writer(node, ctx);
  obj.Fields(writer);
  return node;
}

}  // namespace platform
