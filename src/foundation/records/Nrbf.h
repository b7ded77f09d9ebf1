#pragma once
// The binary object serialisation format that the game's record files use
// (published as MS-NRBF): the record kinds, a writer of records, and a reader
// that turns one serialised object graph into a plain graph of objects for the
// typed decoders. Reading stops at the graph's message-end record; whatever
// follows it is ignored. Any malformed or truncated input throws RecordFileError.
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace LumaFox::Records {

class RecordFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace nrbf {

enum class RecordType : uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
  MethodCall = 21,
  MethodReturn = 22,
};

enum class BinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
  None = 0,
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

enum class BinaryArrayType : uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5,
};

// The declared type of a member (or of an array's elements).
struct MemberType {
  BinaryType binary = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::None;  // Primitive, PrimitiveArray
  std::string className;                          // SystemClass, Class
  std::string assembly;                           // Class: the library it lives in
};

// ---------------------------------------------------------------- writing

// Writes one graph: the header, the root, then every object the root refers
// to, in the order first referred to, then the message end.
class Writer {
 public:
  std::vector<uint8_t> bytes;

  void U8(uint8_t v) { bytes.push_back(v); }
  void I32(int32_t v);
  void I64(int64_t v);
  void F32(float v);
  void F64(double v);
  void Bool(bool v) { U8(v ? 1 : 0); }
  // A length-prefixed UTF-8 string: the byte length in 7-bit groups, then the bytes.
  void String(std::string_view s);
  void Record(RecordType t) { U8(static_cast<uint8_t>(t)); }

  int32_t NewId() { return nextId_++; }
  // The id of a library, writing its BinaryLibrary record the first time.
  int32_t Library(std::string_view assembly);
  // Writes the BinaryLibrary records of these member types that are not written yet.
  void LibrariesFor(const std::vector<MemberType>& members);

  void Header(int32_t rootId);
  void MessageEnd() { Record(RecordType::MessageEnd); }
  void ObjectString(int32_t id, std::string_view value);
  void Reference(int32_t id);
  void Null() { Record(RecordType::ObjectNull); }
  // A class record's head: the full description the first time a class is
  // written, afterwards a ClassWithId that points at that first description.
  // Member values follow, written by the caller.
  void ClassHead(int32_t id, std::string_view className, std::string_view assembly,
                 const std::vector<std::string_view>& memberNames, const std::vector<MemberType>& memberTypes);

  // Objects referred to by a MemberReference are written after the current one.
  // A deferred write is a plain function with the object and its id, not a
  // closure: GCC 12 at -O2 and above may move a closure's invoker, which only a
  // template's inline code refers to, into that template's COMDAT group while a
  // vectorised store still points at it from outside the group; the linker then
  // keeps another object file's copy of the group and the reference dangles.
  using DeferredWrite = void (*)(Writer& w, const void* object, int32_t id);
  void Defer(DeferredWrite write, const void* object, int32_t id) { deferred_.push_back({write, object, id}); }
  void WriteDeferred();

 private:
  void TypeInfo(const MemberType& t);
  int32_t nextId_ = 1;
  std::unordered_map<std::string, int32_t> libraries_;
  std::unordered_map<std::string, int32_t> classMetadata_;  // class name -> object id of its description
  struct Deferred {
    DeferredWrite write;
    const void* object;
    int32_t id;
  };
  std::deque<Deferred> deferred_;
};

// ---------------------------------------------------------------- reading

struct Primitive {
  PrimitiveType type = PrimitiveType::None;
  std::variant<bool, int64_t, uint64_t, double, std::string> value;
};

struct Null {};
struct Ref {
  int32_t id;
};
// A member or element: null, a primitive value, or a reference to an object.
using Value = std::variant<Null, Primitive, Ref>;

struct StringObject {
  std::string value;
};
struct ClassObject {
  std::string className;
  std::vector<std::string> memberNames;
  std::vector<Value> values;
  const Value* Member(std::string_view name) const;
};
struct ArrayObject {
  std::vector<Value> elements;
};
using Object = std::variant<StringObject, ClassObject, ArrayObject>;

struct Graph {
  int32_t rootId = 0;  // 0: the graph is null
  std::unordered_map<int32_t, Object> objects;
  // The object a reference points at; throws when it is missing.
  const Object& At(int32_t id) const;
};

// Reads the first graph of `bytes`, up to its message-end record.
Graph Read(std::span<const uint8_t> bytes);

}  // namespace nrbf
}  // namespace LumaFox::Records
