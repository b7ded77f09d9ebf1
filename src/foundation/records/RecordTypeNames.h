#pragma once
// The one table of the type and assembly names that record files carry, as
// the game's original runtime wrote them. Record types name their entry by
// `kRecordType`; the names never appear anywhere else.
#include <string>
#include <string_view>

namespace LumaFox::Records {

struct RecordTypeName {
  std::string_view key;       // the C++ record's kRecordType
  std::string_view typeName;  // full type name with namespace
  std::string_view assembly;  // full assembly name
  bool valueType;             // a value type is stored inline, never by reference
};

// The assembly of the runtime's own types (strings, lists, primitives).
inline constexpr std::string_view kSystemAssembly =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
// The assembly of the game's own record types.
inline constexpr std::string_view kGameAssembly = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// The generic list type; its argument follows in double brackets.
inline constexpr std::string_view kListTypePrefix = "System.Collections.Generic.List`1";

// The entry for a key; throws std::logic_error for a key missing from the table.
const RecordTypeName& LookUpRecordType(std::string_view key);

}  // namespace LumaFox::Records
