/*
 * Writes object graphs as little-endian MS-NRBF bytes and reads them back. Writer appends to one
 * byte vector and remembers the libraries and class descriptions already written, so later records
 * can name them by id; WriteDeferred drains the queue of postponed objects. Reader goes through
 * the bytes once, front to back: ReadGraph takes the top-level records, while ReadObject and
 * ReadValueRecord call each other for nested ones. A finished object is stored in the graph under
 * its id, and its holder keeps a Ref. Limits on depth, array length and total values bound what a
 * file can make it build.
 */
#include "foundation/records/Nrbf.h"

#include <bit>
#include <cstring>

#include "foundation/records/RecordTypeNames.h"

namespace LumaFox::Records::nrbf {

// ---------------------------------------------------------------- writer

void Writer::I32(int32_t v) {
  // Shifting the unsigned form puts the low byte first: 258 becomes 02 01 00 00.
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(u >> (8 * i)));
}

void Writer::I64(int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(u >> (8 * i)));
}

// The bit pattern is written, not a converted number: 1.0f is 0x3F800000 and goes out as 00 00 80
// 3F.
void Writer::F32(float v) { I32(static_cast<int32_t>(std::bit_cast<uint32_t>(v))); }
void Writer::F64(double v) { I64(static_cast<int64_t>(std::bit_cast<uint64_t>(v))); }

void Writer::String(std::string_view s) {
  auto n = static_cast<uint32_t>(s.size());
  // The low seven bits go first, and the high bit says that another byte follows: length 300
  // becomes AC 02. Testing at the end of the loop lets an empty string still write its single 00
  // byte.
  do {
    uint8_t b = n & 0x7f;
    n >>= 7;
    if (n) b |= 0x80;
    U8(b);
  } while (n);
  bytes.insert(bytes.end(), s.begin(), s.end());
}

int32_t Writer::Library(std::string_view assembly) {
  auto it = libraries_.find(std::string(assembly));
  if (it != libraries_.end()) return it->second;
  // Libraries draw from the same counter as NewId's other callers, so a library and an object
  // numbered through it do not share an id.
  const int32_t id = NewId();
  libraries_.emplace(std::string(assembly), id);
  Record(RecordType::BinaryLibrary);
  I32(id);
  String(assembly);
  return id;
}

void Writer::LibrariesFor(const std::vector<MemberType>& members) {
  for (const auto& m : members)
    if (m.binary == BinaryType::Class) Library(m.assembly);
}

void Writer::Header(int32_t rootId) {
  Record(RecordType::SerializedStreamHeader);
  I32(rootId);
  I32(-1);  // no header objects
  I32(1);   // format version 1.0
  I32(0);
}

void Writer::ObjectString(int32_t id, std::string_view value) {
  Record(RecordType::BinaryObjectString);
  I32(id);
  String(value);
}

void Writer::Reference(int32_t id) {
  Record(RecordType::MemberReference);
  I32(id);
}

void Writer::TypeInfo(const MemberType& t) {
  switch (t.binary) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray: U8(static_cast<uint8_t>(t.primitive)); break;
    case BinaryType::SystemClass: String(t.className); break;
    case BinaryType::Class:
      String(t.className);
      // ClassHead has already called LibrariesFor, so this only looks the id up. Writing the
      // library record here would put it in the middle of the class description.
      I32(Library(t.assembly));
      break;
    default: break;
  }
}

void Writer::ClassHead(int32_t id, std::string_view className, std::string_view assembly,
                       const std::vector<std::string_view>& memberNames, const std::vector<MemberType>& memberTypes) {
  // The lookup goes by class name alone. Calls for one name must therefore pass the same members
  // in the same order, because a repeated head carries just the new object's id and the id of the
  // first description.
  if (auto it = classMetadata_.find(std::string(className)); it != classMetadata_.end()) {
    Record(RecordType::ClassWithId);
    I32(id);
    I32(it->second);
    return;
  }
  // Every library the description names comes before it.
  const bool system = assembly.empty() || assembly == kSystemAssembly;
  LibrariesFor(memberTypes);
  // Written before the class record begins, for the same reason as the member libraries; 0 is a
  // placeholder that is not written for a system class.
  const int32_t libraryId = system ? 0 : Library(assembly);

  Record(system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes);
  I32(id);
  String(className);
  I32(static_cast<int32_t>(memberNames.size()));
  for (auto name : memberNames) String(name);
  for (const auto& t : memberTypes) U8(static_cast<uint8_t>(t.binary));
  // The kinds of the members form one block and their details a second, so the two loops cannot be
  // merged. ReadClassDescription reads them in the same two passes.
  for (const auto& t : memberTypes) TypeInfo(t);
  if (!system) I32(libraryId);
  // The id of the first object of a class doubles as the id of its description.
  classMetadata_.emplace(std::string(className), id);
}

void Writer::WriteDeferred() {
  while (!deferred_.empty()) {
    // The entry is copied and removed before the call, because the write may defer further
    // objects. Those join the back of the queue and are written by this same loop. The object
    // pointer must stay valid until its turn comes.
    const Deferred next = deferred_.front();
    deferred_.pop_front();
    next.write(*this, next.object, next.id);
  }
}

// ---------------------------------------------------------------- graph

const Value* ClassObject::Member(std::string_view name) const {
  // Stops at the shorter of the two lists, so a name without a value counts as absent. The result
  // points into `values` and lasts only as long as that vector is left unchanged.
  for (size_t i = 0; i < memberNames.size() && i < values.size(); ++i)
    if (memberNames[i] == name) return &values[i];
  return nullptr;
}

const Object& Graph::At(int32_t id) const {
  auto it = objects.find(id);
  if (it == objects.end()) throw RecordFileError("the record file refers to object " + std::to_string(id) + ", which it lacks");
  return it->second;
}

// ---------------------------------------------------------------- reader

namespace {

// Bounds the recursion between ReadObject and ReadValueRecord. Top-level records have depth 0, so
// depth 64 is still read and 65 fails.
constexpr int kMaxDepth = 64;
// The limit for a single array, 1,048,576 elements, checked before the total budget.
constexpr int64_t kMaxElements = 1 << 20;
// Every value built from one file (members, elements, nulls of null runs)
// counts against this: a few bytes of null runs must not make gigabytes.
constexpr int64_t kMaxValuesPerFile = 1 << 20;

// What a ClassWithId record leaves out: the names and types needed to read the values that follow
// it.
struct ClassMeta {
  std::string name;
  std::vector<std::string> memberNames;
  std::vector<MemberType> memberTypes;
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // Can be called once per Reader, since the finished graph is moved out. Input that stops before
  // a message end fails in U8, which ends the loop.
  Graph ReadGraph() {
    if (bytes_.empty()) Fail("the record file is empty");
    if (NextRecord() != RecordType::SerializedStreamHeader) Fail("the file does not begin with a serialisation header");
    graph_.rootId = I32();
    I32();  // header id
    const int32_t major = I32(), minor = I32();
    if (major != 1 || minor != 0)
      Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
    for (;;) {
      const RecordType rt = NextRecord();
      switch (rt) {
        case RecordType::MessageEnd: return std::move(graph_);
        case RecordType::BinaryLibrary: ReadLibrary(); break;
        case RecordType::ObjectNull: break;
        // The count of a top-level null run has no place to go, but it must be consumed so that
        // the next byte read is a record kind.
        case RecordType::ObjectNullMultiple256: U8(); break;
        case RecordType::ObjectNullMultiple: I32(); break;
        default: ReadObject(rt, 0); break;
      }
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw RecordFileError(why + " (at byte " + std::to_string(pos_) + ")");
  }
  void Need(size_t n) const {
    // pos_ does not pass the end, so the subtraction cannot wrap, whereas pos_ + n could overflow
    // for a huge n.
    if (bytes_.size() - pos_ < n) throw RecordFileError("the record file ends early (at byte " + std::to_string(pos_) + ")");
  }
  size_t Remaining() const { return bytes_.size() - pos_; }

  // Counts `n` more values against the file's budget.
  void Spend(int64_t n) {
    // Callers spend before they reserve or build, so an oversized count fails before memory is
    // taken for it.
    built_ += n;
    if (n < 0 || built_ > kMaxValuesPerFile)
      Fail("the record file holds more than " + std::to_string(kMaxValuesPerFile) + " values");
  }

  uint8_t U8() {
    Need(1);
    return bytes_[pos_++];
  }
  uint64_t UInt(int n) {
    Need(static_cast<size_t>(n));
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += static_cast<size_t>(n);
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(static_cast<uint32_t>(UInt(4))); }
  int64_t I64() { return static_cast<int64_t>(UInt(8)); }

  std::string String() {
    uint32_t length = 0;
    for (int i = 0;; ++i) {
      if (i == 5) Fail("a string length is too long");
      const uint8_t b = U8();
      // The fifth byte supplies bits 28 and up. Only its low three bits may be set, which caps the
      // length at 2^31 - 1 and also rules out a sixth byte.
      if (i == 4 && (b & 0xf8)) Fail("a string length is out of range");
      length |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
      if (!(b & 0x80)) break;
    }
    if (length > 0x7fffffffu) Fail("a string length is out of range");
    Need(length);
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return s;
  }

  RecordType NextRecord() {
    const uint8_t b = U8();
    // Lets through 0 to 17, 21 and 22, the values that RecordType names.
    if (b > 22 || (b > 17 && b < 21)) Fail("unknown record kind " + std::to_string(b));
    return static_cast<RecordType>(b);
  }

  int32_t Count() {
    const int32_t n = I32();
    if (n < 0) Fail("a negative count");
    return n;
  }

  void ReadLibrary() {
    // The id and name are read only to move past them; the graph keeps class names without their
    // libraries.
    I32();
    String();
  }

  PrimitiveType ReadPrimitiveType() {
    const uint8_t b = U8();
    // Null (17) passes here, but ReadPrimitive refuses it when a value has to be read.
    if (b == 0 || b == 4 || b > 18) Fail("unknown primitive type " + std::to_string(b));
    return static_cast<PrimitiveType>(b);
  }

  // Widens the value to fit the variant: signed integers to int64_t, unsigned ones to uint64_t,
  // floating point to double. `type` keeps the type found in the file, so a decoder can still tell
  // a Byte from a UInt64.
  Primitive ReadPrimitive(PrimitiveType t) {
    Primitive p;
    p.type = t;
    switch (t) {
      case PrimitiveType::Boolean: p.value = U8() != 0; break;
      case PrimitiveType::Byte: p.value = static_cast<uint64_t>(U8()); break;
      // The cast through int8_t extends the sign: byte FF becomes -1, not 255.
      case PrimitiveType::SByte: p.value = static_cast<int64_t>(static_cast<int8_t>(U8())); break;
      case PrimitiveType::Int16: p.value = static_cast<int64_t>(static_cast<int16_t>(UInt(2))); break;
      case PrimitiveType::Int32: p.value = static_cast<int64_t>(I32()); break;
      case PrimitiveType::Int64:
      case PrimitiveType::TimeSpan:
      // The raw 64 bits are kept; turning them into a time or a span is left to the consumer.
      case PrimitiveType::DateTime: p.value = I64(); break;
      case PrimitiveType::UInt16: p.value = UInt(2); break;
      case PrimitiveType::UInt32: p.value = UInt(4); break;
      case PrimitiveType::UInt64: p.value = UInt(8); break;
      case PrimitiveType::Single: p.value = static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(UInt(4)))); break;
      case PrimitiveType::Double: p.value = std::bit_cast<double>(UInt(8)); break;
      // A decimal is stored as text in this format, so it stays a string and loses no digits.
      case PrimitiveType::Decimal:
      case PrimitiveType::String: p.value = String(); break;
      case PrimitiveType::Char: {
        // One UTF-8 encoded character.
        const uint8_t lead = U8();
        // The lead byte gives the number of bytes still to come: C3 shifted right by 5 is 6, so
        // one more; E2 shifted by 4 is 0xE, so two more. A lead byte that fits no pattern gives
        // -1.
        const int more = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xe ? 2 : (lead >> 3) == 0x1e ? 3 : -1;
        if (more < 0) Fail("a malformed character");
        std::string c(1, static_cast<char>(lead));
        for (int i = 0; i < more; ++i) c.push_back(static_cast<char>(U8()));
        p.value = std::move(c);
        break;
      }
      default: Fail("a primitive of type " + std::to_string(static_cast<int>(t)) + " cannot be read here");
    }
    return p;
  }

  MemberType ReadTypeInfo(BinaryType b) {
    MemberType t;
    t.binary = b;
    switch (b) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: t.primitive = ReadPrimitiveType(); break;
      case BinaryType::SystemClass: t.className = String(); break;
      case BinaryType::Class:
        t.className = String();
        I32();  // library id
        break;
      case BinaryType::String:
      case BinaryType::Object:
      case BinaryType::ObjectArray:
      case BinaryType::StringArray: break;
      default: Fail("unknown member type " + std::to_string(static_cast<int>(b)));
    }
    return t;
  }

  ClassMeta ReadClassDescription(bool hasLibrary) {
    ClassMeta meta;
    meta.name = String();
    const int32_t n = Count();
    // A member takes at least one byte, so a larger count cannot be genuine. The check stands
    // before the reserve, so that a short file cannot ask for a huge allocation.
    if (static_cast<size_t>(n) > Remaining()) Fail("a member count is larger than the file");
    meta.memberNames.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) meta.memberNames.push_back(String());
    std::vector<BinaryType> kinds;
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t b = U8();
      if (b > 7) Fail("unknown member type " + std::to_string(b));
      kinds.push_back(static_cast<BinaryType>(b));
    }
    // Details follow only after the last kind byte, in member order, hence the separate list of
    // kinds.
    for (auto k : kinds) meta.memberTypes.push_back(ReadTypeInfo(k));
    if (hasLibrary) I32();
    return meta;
  }

  void Register(int32_t id, Object obj) {
    // Id 0 is kept free because a root id of 0 stands for a null graph.
    if (id == 0) Fail("an object with id 0");
    if (!graph_.objects.emplace(id, std::move(obj)).second) Fail("object " + std::to_string(id) + " appears twice");
  }

  // Reads one record in a member or element position. Returns the number of
  // nulls of a null run through `nullRun` when that is allowed there.
  Value ReadValueRecord(int depth, int64_t* nullRun) {
    // Loops because library records may stand ahead of the value; they are skipped until a record
    // that yields a value turns up.
    for (;;) {
      const RecordType rt = NextRecord();
      switch (rt) {
        case RecordType::BinaryLibrary: ReadLibrary(); continue;
        case RecordType::ObjectNull: return Null{};
        case RecordType::MemberReference: return Ref{I32()};
        case RecordType::MemberPrimitiveTyped: return ReadPrimitive(ReadPrimitiveType());
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple:
          // ReadMember passes no `nullRun`: a class member is a single value, so a run has no
          // meaning there.
          if (!nullRun) Fail("a run of nulls outside an array");
          *nullRun = rt == RecordType::ObjectNullMultiple256 ? U8() : Count();
          return Null{};
        case RecordType::BinaryObjectString:
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::BinaryArray:
        case RecordType::ArraySinglePrimitive:
        case RecordType::ArraySingleObject:
        // An object written in place goes into the graph and leaves a Ref behind, so consumers see
        // nested and referenced objects in the same form.
        case RecordType::ArraySingleString: return Ref{ReadObject(rt, depth + 1)};
        default: Fail("record kind " + std::to_string(static_cast<int>(rt)) + " cannot stand in a member");
      }
    }
  }

  Value ReadMember(const MemberType& t, int depth) {
    // A primitive member is stored bare, with no record kind in front; its type comes from the
    // class description.
    if (t.binary == BinaryType::Primitive) return ReadPrimitive(t.primitive);
    return ReadValueRecord(depth, nullptr);
  }

  std::vector<Value> ReadElements(int32_t length, const MemberType& elementType, int depth) {
    if (length > kMaxElements) Fail("an array is too long");
    Spend(length);
    std::vector<Value> out;
    if (elementType.binary == BinaryType::Primitive) {
      // A primitive takes at least one byte, so this bounds the reserve below by the size of the
      // file.
      if (static_cast<size_t>(length) > Remaining()) Fail("an array is larger than the file");
      out.reserve(static_cast<size_t>(length));
      for (int32_t i = 0; i < length; ++i) out.push_back(ReadPrimitive(elementType.primitive));
      return out;
    }
    while (static_cast<int64_t>(out.size()) < length) {
      // -1 means that no run was read, which keeps a run of length 0 distinct from a single null.
      int64_t run = -1;
      Value v = ReadValueRecord(depth, &run);
      if (run >= 0) {
        // For an array of 5 with 2 elements read, a run of 3 fills it and a run of 4 fails.
        if (static_cast<int64_t>(out.size()) + run > length) Fail("a run of nulls overruns its array");
        out.insert(out.end(), static_cast<size_t>(run), Null{});
      } else {
        out.push_back(std::move(v));
      }
    }
    return out;
  }

  ClassObject ReadClassValues(const ClassMeta& meta, int depth) {
    ClassObject obj;
    obj.className = meta.name;
    obj.memberNames = meta.memberNames;
    Spend(static_cast<int64_t>(meta.memberTypes.size()));
    obj.values.reserve(meta.memberTypes.size());
    // Values carry no names, so they must be read in the order of the description.
    for (const auto& t : meta.memberTypes) obj.values.push_back(ReadMember(t, depth));
    return obj;
  }

  int32_t ReadObject(RecordType rt, int depth) {
    if (depth > kMaxDepth) Fail("the record nests too deeply");
    switch (rt) {
      case RecordType::BinaryObjectString: {
        const int32_t id = I32();
        Register(id, StringObject{String()});
        return id;
      }
      case RecordType::ClassWithId: {
        const int32_t id = I32();
        const int32_t metaId = I32();
        auto it = metadata_.find(metaId);
        if (it == metadata_.end()) Fail("a class refers to description " + std::to_string(metaId) + ", which comes nowhere before");
        // Copied, because reading the values may reach nested classes that add to or overwrite
        // entries of metadata_.
        const ClassMeta meta = it->second;
        Register(id, ReadClassValues(meta, depth));
        return id;
      }
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes: {
        const int32_t id = I32();
        ClassMeta meta = ReadClassDescription(rt == RecordType::ClassWithMembersAndTypes);
        // Stored before the values are read, so that a member of the same class, such as the next
        // node of a chain, can already refer to this description by ClassWithId. The object itself
        // is registered only afterwards; a Ref to it made meanwhile is just a number that
        // Graph::At resolves later.
        metadata_[id] = meta;
        Register(id, ReadClassValues(meta, depth));
        return id;
      }
      case RecordType::ArraySingleString:
      case RecordType::ArraySingleObject: {
        const int32_t id = I32();
        const int32_t length = Count();
        MemberType element;
        // Neither record states an element type, so it follows from the record kind. Both kinds
        // take the record path in ReadElements.
        element.binary = rt == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object;
        Register(id, ArrayObject{ReadElements(length, element, depth)});
        return id;
      }
      case RecordType::ArraySinglePrimitive: {
        const int32_t id = I32();
        const int32_t length = Count();
        MemberType element;
        element.binary = BinaryType::Primitive;
        element.primitive = ReadPrimitiveType();
        Register(id, ArrayObject{ReadElements(length, element, depth)});
        return id;
      }
      case RecordType::BinaryArray: {
        const int32_t id = I32();
        const uint8_t kind = U8();
        if (kind > 5) Fail("unknown array kind " + std::to_string(kind));
        const int32_t rank = Count();
        // Kinds 0 and 3 are Single and SingleOffset.
        if (rank != 1 || (kind != 0 && kind != 3))
          Fail("only single-dimension arrays can be read");
        const int32_t length = Count();
        // Read past and dropped, so the elements are indexed from 0 whatever bound the file gives.
        if (kind == 3) I32();  // lower bound
        const uint8_t b = U8();
        if (b > 7) Fail("unknown member type " + std::to_string(b));
        MemberType element = ReadTypeInfo(static_cast<BinaryType>(b));
        Register(id, ArrayObject{ReadElements(length, element, depth)});
        return id;
      }
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers: Fail("classes without member types cannot be read");
      default: Fail("record kind " + std::to_string(static_cast<int>(rt)) + " cannot be read here");
    }
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  // Runs over the whole file and is not reset between objects, so many small arrays meet the same
  // limit as one large one.
  int64_t built_ = 0;
  Graph graph_;
  // Keyed by the id of the object whose record carried the description.
  std::unordered_map<int32_t, ClassMeta> metadata_;
};

}  // namespace

// The result owns its strings and values, so `bytes` need only live for the length of the call.
Graph Read(std::span<const uint8_t> bytes) { return Reader(bytes).ReadGraph(); }

}  // namespace LumaFox::Records::nrbf
