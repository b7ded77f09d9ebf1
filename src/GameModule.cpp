// The game's code library. Component types register themselves from their own
// files; this file only names the library's version for the log.
namespace LumaFox {
const char* GameCodeVersion() { return "1"; }
}  // namespace LumaFox
