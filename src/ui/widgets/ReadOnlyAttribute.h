#pragma once
// Marks a field as not to be edited by hand in content tools. It carries no
// behaviour: the running game ignores it.
namespace LumaFox {

struct ReadOnlyAttribute {};

}  // namespace LumaFox
