#pragma once
// The web addresses that travel with the build: the privacy policy and the
// terms of use of the age gate, and the community chat that the settings
// view opens when the game configuration names none.
#include <string>
#include <string_view>

namespace BuildLinks {

inline constexpr std::string_view PRIVACY_POLICY = "https://lumafox.example/privacy";
inline constexpr std::string_view TERMS_OF_USE = "https://lumafox.example/terms";
inline constexpr std::string_view FALLBACK_CHAT = "https://discord.gg/lumafox";

// True for an http or https address with a host; links from the backend
// are opened only then (never a file, a shell or an app scheme).
bool IsWebAddress(std::string_view link);

}  // namespace BuildLinks
