#pragma once
// Reading and writing fields as JSON: the visitors behind scene files,
// templates, data assets and clones.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Serialization.h"

namespace platform {

// Where a read happens: the file (for reports) and the ids of its objects.
struct ReadContext {
  std::string file;
  std::unordered_map<int64_t, Object*> ids;
  // Resolves {"$live": [slot, generation]} references (clones only).
  bool allowLive = false;
};

class JsonReader final : public FieldVisitor {
 public:
  JsonReader(const Json& node, ReadContext& ctx, std::string where);
  using FieldVisitor::Visit;

  void Visit(const char* name, bool& value) override;
  void Visit(const char* name, int32_t& value) override;
  void Visit(const char* name, int64_t& value) override;
  void Visit(const char* name, uint64_t& value) override;
  void Visit(const char* name, float& value) override;
  void Visit(const char* name, double& value) override;
  void Visit(const char* name, std::string& value) override;
  void Visit(const char* name, Vector2& value) override;
  void Visit(const char* name, Vector3& value) override;
  void Visit(const char* name, Vector4& value) override;
  void Visit(const char* name, Vector2Int& value) override;
  void Visit(const char* name, Vector3Int& value) override;
  void Visit(const char* name, Quaternion& value) override;
  void Visit(const char* name, Color& value) override;
  void Visit(const char* name, Rect& value) override;
  void Visit(const char* name, Json& value) override;
  void VisitRef(const char* name, RefBase& ref, const RefType& type) override;
  void Visit(const char* name, EventBinding& binding) override;
  void VisitList(const char* name, ListAccess& list) override;
  void VisitStruct(const char* name, Serializable& value) override;

  // Keys of the node that no field declaration asked for.
  std::vector<std::string> UnknownKeys(const std::set<std::string>& reserved) const;

 private:
  const Json* Child(const char* name);
  void Report(const char* name, const std::string& problem);
  bool Floats(const Json& j, float* out, size_t n);
  const Json& node_;
  ReadContext& ctx_;
  std::string where_;
  std::set<std::string> visited_;
};

// Which objects a write covers, and the ids they get in the output.
struct WriteContext {
  std::unordered_map<const Object*, int64_t> ids;
  bool allowLive = false;  // clones: references leaving the tree stay live
};

class JsonWriter final : public FieldVisitor {
 public:
  JsonWriter(Json& node, const WriteContext& ctx) : node_(node), ctx_(ctx) {}
  using FieldVisitor::Visit;

  void Visit(const char* name, bool& value) override { Put(name, value); }
  void Visit(const char* name, int32_t& value) override { Put(name, value); }
  void Visit(const char* name, int64_t& value) override { Put(name, value); }
  void Visit(const char* name, uint64_t& value) override { Put(name, value); }
  void Visit(const char* name, float& value) override { Put(name, static_cast<double>(value)); }
  void Visit(const char* name, double& value) override { Put(name, value); }
  void Visit(const char* name, std::string& value) override { Put(name, value); }
  void Visit(const char* name, Vector2& v) override { Put(name, Json::array({v.x, v.y})); }
  void Visit(const char* name, Vector3& v) override { Put(name, Json::array({v.x, v.y, v.z})); }
  void Visit(const char* name, Vector4& v) override { Put(name, Json::array({v.x, v.y, v.z, v.w})); }
  void Visit(const char* name, Vector2Int& v) override { Put(name, Json::array({v.x, v.y})); }
  void Visit(const char* name, Vector3Int& v) override { Put(name, Json::array({v.x, v.y, v.z})); }
  void Visit(const char* name, Quaternion& q) override { Put(name, Json::array({q.x, q.y, q.z, q.w})); }
  void Visit(const char* name, Color& c) override { Put(name, Json::array({c.r, c.g, c.b, c.a})); }
  void Visit(const char* name, Rect& r) override { Put(name, Json::array({r.x, r.y, r.width, r.height})); }
  void Visit(const char* name, Json& value) override { Put(name, value); }
  void VisitRef(const char* name, RefBase& ref, const RefType& type) override;
  void Visit(const char* name, EventBinding& binding) override;
  void VisitList(const char* name, ListAccess& list) override;
  void VisitStruct(const char* name, Serializable& value) override;

  Json RefJson(const Object* obj) const;

 private:
  void Put(const char* name, Json value) {
    if (!name || !*name)
      node_ = std::move(value);
    else
      node_[name] = std::move(value);
  }
  Json& node_;
  const WriteContext& ctx_;
};

// Content files nest at most this deep (arrays and objects counted); deeper
// files are refused whole, before anything walks them recursively.
inline constexpr size_t kMaxContentJsonDepth = 256;
// True when `tree` nests no deeper than `limit` levels (walked without recursion).
bool JsonDepthWithin(const Json& tree, size_t limit = kMaxContentJsonDepth);
// "a number", "a text", ...: the kind of a JSON value, for error lines.
const char* JsonKindName(const Json& value);

// Reads an object's fields from a JSON node (missing keys keep their values).
void ReadFields(Object& obj, const Json& node, ReadContext& ctx, const std::string& where,
                const std::set<std::string>& reserved = {});
Json WriteFields(Object& obj, const WriteContext& ctx);

}  // namespace platform
