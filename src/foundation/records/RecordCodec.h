/*
 * Picks one NrbfCodec specialisation per field type at compile time and lets the codecs call each
 * other along the record's shape. Encoding writes the root object first; a nested record or list
 * puts down a reference and queues its body with Writer::Defer, and WriteDeferred writes the
 * queued bodies before the message end. The queue holds plain pointers into the value, so the
 * value must stay alive and unchanged until then. Decoding works on a graph that has already been
 * read: each Decode resolves a Value, checks its kind and passes its members on with a
 * DecodeContext.
 */
#pragma once
// Whole-record files: a record (or a list of records) as one serialised object
// graph in the binary object serialisation format (see Nrbf.h), encoded and
// decoded from the record's one field list (RecordFields.h) and the type names
// of RecordTypeNames. Strings are written inline, lists as the runtime's
// generic list (its `_items`, `_size` and `_version` members), records by
// reference after the object that refers to them, value-type records inline,
// and the second record of a type points back at the first one's description.
//
// A null string in a file reads as the empty string. A missing member keeps
// the field's default; a member of the wrong kind, an object of another type,
// a malformed or truncated file throw RecordFileError.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/records/Nrbf.h"
#include "foundation/records/RecordFields.h"
#include "foundation/records/RecordTypeNames.h"

namespace LumaFox::Records {

// Where decoding stands: path is the text shown in errors, such as "levels.[2].name", and depth
// counts the steps taken by Inner.
struct DecodeContext {
  std::string path;
  int depth = 0;
};

// Left without a definition, so a field type with no specialisation below fails to compile.
template <class T, class Enable = void>
struct NrbfCodec;

namespace detail {

[[noreturn]] inline void DecodeFail(const DecodeContext& ctx, const std::string& what) {
  throw RecordFileError((ctx.path.empty() ? std::string("record") : ctx.path) + ": " + what);
}

// One step down to a named member or list index. The depth limit bounds the recursion when a
// file's references run in a circle through a type that can contain itself: a step from depth 64
// throws.
inline DecodeContext Inner(const DecodeContext& ctx, std::string_view name) {
  if (ctx.depth >= 64) DecodeFail(ctx, "the record nests too deeply");
  return {ctx.path.empty() ? std::string(name) : ctx.path + "." + std::string(name), ctx.depth + 1};
}

inline std::string SystemName(std::string_view type) { return std::string(type) + ", " + std::string(kSystemAssembly); }

// "System.Collections.Generic.List`1[[X, Assembly]]" -> "X"; empty when not a list.
inline std::string ListArgument(std::string_view className) {
  if (!className.starts_with(kListTypePrefix)) return {};
  std::string_view rest = className.substr(kListTypePrefix.size());
  if (!rest.starts_with("[[")) return {};
  rest.remove_prefix(2);
  // The assembly after the first comma is dropped, so it plays no part in the comparison with
  // ElementName: "[[System.Int32, mscorlib" gives "System.Int32". With neither mark found, end is
  // npos and substr takes the rest.
  const size_t end = rest.find_first_of(",]");
  return std::string(rest.substr(0, end));
}

// Has no body for other types, which is what makes PrimitiveField false for them. Adding a type
// here also needs a branch in WriteRaw, whose last else writes a double.
template <class P>
struct PrimitiveInfo;
template <>
struct PrimitiveInfo<bool> {
  static constexpr auto type = nrbf::PrimitiveType::Boolean;
  static constexpr std::string_view name = "System.Boolean";
};
template <>
struct PrimitiveInfo<int32_t> {
  static constexpr auto type = nrbf::PrimitiveType::Int32;
  static constexpr std::string_view name = "System.Int32";
};
template <>
struct PrimitiveInfo<int64_t> {
  static constexpr auto type = nrbf::PrimitiveType::Int64;
  static constexpr std::string_view name = "System.Int64";
};
template <>
struct PrimitiveInfo<float> {
  static constexpr auto type = nrbf::PrimitiveType::Single;
  static constexpr std::string_view name = "System.Single";
};
template <>
struct PrimitiveInfo<double> {
  static constexpr auto type = nrbf::PrimitiveType::Double;
  static constexpr std::string_view name = "System.Double";
};

template <class P>
concept PrimitiveField = requires { PrimitiveInfo<P>::type; };

}  // namespace detail

// ---------------------------------------------------------------- primitives

template <detail::PrimitiveField P>
struct NrbfCodec<P> {
  static constexpr auto kType = detail::PrimitiveInfo<P>::type;
  static nrbf::MemberType Type() { return {nrbf::BinaryType::Primitive, kType, {}, {}}; }
  static void WriteRaw(nrbf::Writer& w, P v) {
    if constexpr (std::is_same_v<P, bool>) w.Bool(v);
    else if constexpr (std::is_same_v<P, int32_t>) w.I32(v);
    else if constexpr (std::is_same_v<P, int64_t>) w.I64(v);
    else if constexpr (std::is_same_v<P, float>) w.F32(v);
    else w.F64(v);
  }
  static void WriteMember(nrbf::Writer& w, P v) { WriteRaw(w, v); }
  static void Decode(const nrbf::Graph&, const nrbf::Value& v, P& out, const DecodeContext& ctx) {
    const auto* p = std::get_if<nrbf::Primitive>(&v);
    // The kind must match exactly: an Int32 in the file is refused for an int64_t field, and a
    // Double for a float.
    if (!p || p->type != kType) detail::DecodeFail(ctx, std::string("expected a ") + std::string(detail::PrimitiveInfo<P>::name));
    // The graph holds both integer widths as int64_t and both float widths as double, so the value
    // is taken in its wide form and cast to the field's type.
    if constexpr (std::is_same_v<P, bool>) out = std::get<bool>(p->value);
    else if constexpr (std::is_floating_point_v<P>) out = static_cast<P>(std::get<double>(p->value));
    else out = static_cast<P>(std::get<int64_t>(p->value));
  }
  static std::string QualifiedName() { return detail::SystemName(detail::PrimitiveInfo<P>::name); }
  static std::string ElementName() { return std::string(detail::PrimitiveInfo<P>::name); }
  static nrbf::MemberType ArrayType() { return {nrbf::BinaryType::PrimitiveArray, kType, {}, {}}; }
  template <class V>
  static void WriteArray(nrbf::Writer& w, const V& list, int32_t id) {
    w.Record(nrbf::RecordType::ArraySinglePrimitive);
    w.I32(id);
    w.I32(static_cast<int32_t>(list.size()));
    w.U8(static_cast<uint8_t>(kType));
    // A std::vector<bool> hands out proxies rather than bool, hence the open list type V and the
    // cast of each entry.
    for (const auto& e : list) WriteRaw(w, static_cast<P>(e));
  }
  static constexpr bool kNullableElement = false;
};

// ---------------------------------------------------------------- strings

template <>
struct NrbfCodec<std::string> {
  static nrbf::MemberType Type() { return {nrbf::BinaryType::String, nrbf::PrimitiveType::None, {}, {}}; }
  // Strings are not deferred: the text follows at once, under a fresh id each time.
  static void WriteMember(nrbf::Writer& w, const std::string& s) { w.ObjectString(w.NewId(), s); }
  static void Decode(const nrbf::Graph& g, const nrbf::Value& v, std::string& out, const DecodeContext& ctx) {
    if (std::holds_alternative<nrbf::Null>(v)) {
      out.clear();
    } else if (const auto* r = std::get_if<nrbf::Ref>(&v)) {
      const auto* s = std::get_if<nrbf::StringObject>(&g.At(r->id));
      if (!s) detail::DecodeFail(ctx, "expected a string");
      // Copied because the graph is const and more than one reference may name the same string
      // object.
      out = s->value;
    } else if (const auto* p = std::get_if<nrbf::Primitive>(&v); p && p->type == nrbf::PrimitiveType::String) {
      out = std::get<std::string>(p->value);
    } else {
      detail::DecodeFail(ctx, "expected a string");
    }
  }
  static std::string QualifiedName() { return detail::SystemName("System.String"); }
  static std::string ElementName() { return "System.String"; }
  static nrbf::MemberType ArrayType() { return {nrbf::BinaryType::StringArray, nrbf::PrimitiveType::None, {}, {}}; }
  static void WriteArray(nrbf::Writer& w, const std::vector<std::string>& list, int32_t id) {
    w.Record(nrbf::RecordType::ArraySingleString);
    w.I32(id);
    w.I32(static_cast<int32_t>(list.size()));
    for (const auto& s : list) WriteMember(w, s);
  }
  // Lets a null entry of a list through to Decode, which turns it into an empty string.
  static constexpr bool kNullableElement = true;
};

// ---------------------------------------------------------------- records

template <FileRecord R>
struct NrbfCodec<R> {
  static const RecordTypeName& Info() { return LookUpRecordType(R::kRecordType); }
  static nrbf::MemberType Type() {
    return {nrbf::BinaryType::Class, nrbf::PrimitiveType::None, std::string(Info().typeName), std::string(Info().assembly)};
  }
  // Walks the fields twice, since the head needs all names and types before the first value. Both
  // walks use the same field list, which keeps each value under its own name.
  static void WriteObject(nrbf::Writer& w, const R& record, int32_t id) {
    std::vector<std::string_view> names;
    std::vector<nrbf::MemberType> types;
    ForEachField<R>([&](const auto& field) {
      names.push_back(field.name);
      types.push_back(NrbfCodec<std::decay_t<decltype(record.*(field.member))>>::Type());
    });
    w.ClassHead(id, Info().typeName, Info().assembly, names, types);
    ForEachField<R>([&](const auto& field) {
      NrbfCodec<std::decay_t<decltype(record.*(field.member))>>::WriteMember(w, record.*(field.member));
    });
  }
  static void DeferredObject(nrbf::Writer& w, const void* record, int32_t id) {
    WriteObject(w, *static_cast<const R*>(record), id);
  }
  static void WriteMember(nrbf::Writer& w, const R& record) {
    if (Info().valueType) {
      // Value types sit inline, under an id of their own that nothing refers to.
      WriteObject(w, record, -w.NewId());
      return;
    }
    // Reference and body share this id: with id 7, a reference to 7 goes here and an object headed
    // 7 follows when the queue is worked off.
    const int32_t id = w.NewId();
    w.Reference(id);
    w.Defer(&DeferredObject, &record, id);
  }
  static void Decode(const nrbf::Graph& g, const nrbf::Value& v, R& out, const DecodeContext& ctx) {
    // Null leaves out untouched, so a nested record keeps its defaults. Lists refuse a null entry
    // and optionals catch it before coming here.
    if (std::holds_alternative<nrbf::Null>(v)) return;
    const auto* r = std::get_if<nrbf::Ref>(&v);
    if (!r) detail::DecodeFail(ctx, "expected an object of type " + std::string(Info().typeName));
    const auto* obj = std::get_if<nrbf::ClassObject>(&g.At(r->id));
    // The class name must match in full, while the assembly is not compared.
    if (!obj || obj->className != Info().typeName)
      detail::DecodeFail(ctx, "expected an object of type " + std::string(Info().typeName) +
                                  (obj ? ", found " + obj->className : std::string()));
    ForEachField<R>([&](const auto& field) {
      // Members are looked up by name, so their order in the file does not matter and extra ones
      // are ignored. The return below ends this field alone, not the walk.
      const nrbf::Value* member = obj->Member(field.name);
      if (!member) return;
      NrbfCodec<std::decay_t<decltype(out.*(field.member))>>::Decode(g, *member, out.*(field.member),
                                                                     detail::Inner(ctx, field.name));
    });
  }
  static std::string QualifiedName() { return std::string(Info().typeName) + ", " + std::string(Info().assembly); }
  static std::string ElementName() { return std::string(Info().typeName); }
  static nrbf::MemberType ArrayType() {
    return {nrbf::BinaryType::Class, nrbf::PrimitiveType::None, std::string(Info().typeName) + "[]",
            std::string(Info().assembly)};
  }
  static void WriteArray(nrbf::Writer& w, const std::vector<R>& list, int32_t id) {
    // Fetched before the array record starts, because a library record, if one is still due,
    // cannot stand among the array's header fields.
    const int32_t library = w.Library(Info().assembly);
    w.Record(nrbf::RecordType::BinaryArray);
    w.I32(id);
    w.U8(static_cast<uint8_t>(nrbf::BinaryArrayType::Single));
    w.I32(1);
    w.I32(static_cast<int32_t>(list.size()));
    w.U8(static_cast<uint8_t>(nrbf::BinaryType::Class));
    w.String(Info().typeName);
    w.I32(library);
    // Reached through a deferred call, so entries written by reference queue their bodies while
    // the queue is already being worked off.
    for (const auto& e : list) WriteMember(w, e);
  }
  static constexpr bool kNullableElement = false;
};

// ---------------------------------------------------------------- lists

template <class E>
struct NrbfCodec<std::vector<E>> {
  using Element = NrbfCodec<E>;
  // For int32_t this gives the list prefix followed by "[[System.Int32, mscorlib, ...]]". A list
  // or an optional has no QualifiedName, so a list of either does not compile.
  static std::string ClassName() { return std::string(kListTypePrefix) + "[[" + Element::QualifiedName() + "]]"; }
  static nrbf::MemberType Type() { return {nrbf::BinaryType::SystemClass, nrbf::PrimitiveType::None, ClassName(), {}}; }
  static void WriteObject(nrbf::Writer& w, const std::vector<E>& list, int32_t id) {
    static constexpr std::string_view kNames[] = {"_items", "_size", "_version"};
    w.ClassHead(id, ClassName(), kSystemAssembly, {kNames[0], kNames[1], kNames[2]},
                {Element::ArrayType(), NrbfCodec<int32_t>::Type(), NrbfCodec<int32_t>::Type()});
    const int32_t items = w.NewId();
    w.Reference(items);
    // The array is written without spare slots, so _size equals its length. The 0 after it is
    // _version, which Decode does not read.
    w.I32(static_cast<int32_t>(list.size()));
    w.I32(0);
    w.Defer(&DeferredArray, &list, items);
  }
  static void DeferredArray(nrbf::Writer& w, const void* list, int32_t id) {
    Element::WriteArray(w, *static_cast<const std::vector<E>*>(list), id);
  }
  static void DeferredObject(nrbf::Writer& w, const void* list, int32_t id) {
    WriteObject(w, *static_cast<const std::vector<E>*>(list), id);
  }
  static void WriteMember(nrbf::Writer& w, const std::vector<E>& list) {
    const int32_t id = w.NewId();
    w.Reference(id);
    w.Defer(&DeferredObject, &list, id);
  }
  static void Decode(const nrbf::Graph& g, const nrbf::Value& v, std::vector<E>& out, const DecodeContext& ctx) {
    // Cleared first, so defaults held by the field do not survive; a null reference gives an empty
    // list.
    out.clear();
    if (std::holds_alternative<nrbf::Null>(v)) return;
    const auto* r = std::get_if<nrbf::Ref>(&v);
    if (!r) detail::DecodeFail(ctx, "expected a list");
    const nrbf::Object& obj = g.At(r->id);
    const std::vector<nrbf::Value>* elements = nullptr;
    size_t count = 0;
    if (const auto* list = std::get_if<nrbf::ClassObject>(&obj)) {
      if (detail::ListArgument(list->className) != Element::ElementName())
        detail::DecodeFail(ctx, "expected a list of " + Element::ElementName() + ", found " + list->className);
      const nrbf::Value* items = list->Member("_items");
      const nrbf::Value* size = list->Member("_size");
      const auto* sizeValue = size ? std::get_if<nrbf::Primitive>(size) : nullptr;
      if (!items || !sizeValue || sizeValue->type != nrbf::PrimitiveType::Int32)
        detail::DecodeFail(ctx, "a list without its items and size");
      const int64_t n = std::get<int64_t>(sizeValue->value);
      if (std::holds_alternative<nrbf::Null>(*items)) {
        if (n != 0) detail::DecodeFail(ctx, "a list without items claims a size");
        return;
      }
      const auto* itemsRef = std::get_if<nrbf::Ref>(items);
      const auto* array = itemsRef ? std::get_if<nrbf::ArrayObject>(&g.At(itemsRef->id)) : nullptr;
      if (!array) detail::DecodeFail(ctx, "a list whose items are not an array");
      // The array may be longer than the list, since the runtime keeps spare slots: 4 elements
      // with _size 3 yield three entries, while _size 5 or -1 is refused.
      if (n < 0 || static_cast<size_t>(n) > array->elements.size()) detail::DecodeFail(ctx, "a list size beyond its items");
      elements = &array->elements;
      count = static_cast<size_t>(n);
    } else if (const auto* array = std::get_if<nrbf::ArrayObject>(&obj)) {
      elements = &array->elements;  // a plain array reads as a list too
      count = array->elements.size();
    } else {
      detail::DecodeFail(ctx, "expected a list");
    }
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      const DecodeContext inner = detail::Inner(ctx, "[" + std::to_string(i) + "]");
      // Without this check a null record would pass through its Decode and appear as a default
      // entry.
      if (!Element::kNullableElement && std::holds_alternative<nrbf::Null>((*elements)[i]))
        detail::DecodeFail(inner, "a null entry");
      // Decoded into a local and then moved in, which also works for std::vector<bool>, whose
      // slots cannot bind to a bool reference.
      E e{};
      Element::Decode(g, (*elements)[i], e, inner);
      out.push_back(std::move(e));
    }
  }
};

// ---------------------------------------------------------------- may be none

template <class V>
struct NrbfCodec<std::optional<V>> {
  static nrbf::MemberType Type() { return NrbfCodec<V>::Type(); }
  static void WriteMember(nrbf::Writer& w, const std::optional<V>& v) {
    if (v)
      NrbfCodec<V>::WriteMember(w, *v);
    else
      w.Null();
  }
  static void Decode(const nrbf::Graph& g, const nrbf::Value& v, std::optional<V>& out, const DecodeContext& ctx) {
    // Caught before V's own Decode, which would read null as a default record or an empty list and
    // lose the difference.
    if (std::holds_alternative<nrbf::Null>(v)) {
      out.reset();
      return;
    }
    V value{};
    NrbfCodec<V>::Decode(g, v, value, ctx);
    out = std::move(value);
  }
};

// ---------------------------------------------------------------- entry points

// The whole file for `value`: header, graph, message end.
template <class T>
std::vector<uint8_t> EncodeRecordFile(const T& value) {
  nrbf::Writer w;
  const int32_t root = w.NewId();
  w.Header(root);
  // Calls WriteObject rather than WriteMember, so a value-type root gets this positive id too. T
  // must be a record or a list; the other codecs have no WriteObject.
  NrbfCodec<T>::WriteObject(w, value, root);
  w.WriteDeferred();
  w.MessageEnd();
  return std::move(w.bytes);
}

// The record of the file's first graph; none when the graph is null. Bytes
// after the graph's message end are ignored. Throws RecordFileError.
template <class T>
std::optional<T> DecodeRecordFile(std::span<const uint8_t> bytes) {
  const nrbf::Graph graph = nrbf::Read(bytes);
  if (graph.rootId == 0) return std::nullopt;
  T value{};
  // Treats the root like a member that refers to it, so the same type checks apply. The path is
  // still empty here, so an error about the root itself starts with "record".
  NrbfCodec<T>::Decode(graph, nrbf::Ref{graph.rootId}, value, DecodeContext{});
  return value;
}

}  // namespace LumaFox::Records
