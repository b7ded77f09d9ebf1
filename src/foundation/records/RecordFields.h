#pragma once
// How a plain record describes itself, once: its fields in declaration order.
// The record's JSON form and its record-file form are both read and written
// from this one list, so the two can never disagree on names or order.
//
//   struct GameParam {
//     int32_t levelCash = 0;
//     static constexpr const char* kRecordType = "GameParam";  // a key of RecordTypeNames
//     static constexpr auto Fields() { return std::make_tuple(Records::MakeField("levelCash", &GameParam::levelCash)); }
//   };
//
// Supported field types: std::string, bool, int32_t, int64_t, float, double,
// nested records, std::vector of any of these (a list), and std::optional of a
// list or a record (a reference that may be none).
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace LumaFox::Records {

template <class C, class M>
struct Field {
  std::string_view name;
  M C::*member;
};

template <class C, class M>
constexpr Field<C, M> MakeField(std::string_view name, M C::*member) {
  return {name, member};
}

// A record with a field list (enough for the JSON form).
template <class R>
concept FieldRecord = std::is_class_v<R> && requires { R::Fields(); };

// A record that also has a record-file type (see RecordTypeNames).
template <class R>
concept FileRecord = FieldRecord<R> && requires { R::kRecordType; };

// Calls fn(field) for every field of R, in declaration order.
template <FieldRecord R, class Fn>
constexpr void ForEachField(Fn&& fn) {
  std::apply([&](const auto&... field) { (fn(field), ...); }, R::Fields());
}

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

}  // namespace LumaFox::Records
