/*
 * Converts between UTF-8 and UTF-32, and maps case by way of UTF-16, the form ICU's case functions
 * work on. ToUpper and ToLower share MapCase and differ only in the ICU function they pass. When
 * ICU reports a failure there, the text comes back unchanged.
 */
#include "platform/text/Unicode.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <vector>

namespace platform {

std::u32string Utf8ToUtf32(std::string_view text) {
  std::u32string out;
  // A code point takes at least one byte, so the byte count is room enough for the whole result.
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t i = 0;
  const auto n = static_cast<int32_t>(text.size());
  while (i < n) {
    UChar32 c;
    // U8_NEXT moves i past what it read and gives a negative value for ill-formed bytes, so the
    // loop always advances.
    U8_NEXT(s, i, n, c);
    out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values above U+10FFFF have no valid UTF-8 form.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // The lead byte carries the top 4 bits and two more carry 6 each: U+20AC becomes E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Utf32ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

namespace {

using CaseFn = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

std::string MapCase(std::string_view text, CaseFn fn) {
  if (text.empty()) return {};
  UErrorCode err = U_ZERO_ERROR;
  int32_t len16 = 0;
  // With no buffer ICU only measures the UTF-16 length, so an overflow error is the expected
  // answer here.
  u_strFromUTF8(nullptr, 0, &len16, text.data(), static_cast<int32_t>(text.size()), &err);
  if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return std::string(text);
  std::vector<UChar> src(static_cast<size_t>(len16) + 1);
  err = U_ZERO_ERROR;
  u_strFromUTF8WithSub(src.data(), len16 + 1, &len16, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr,
                       &err);
  if (U_FAILURE(err)) return std::string(text);
  // Full case mapping can grow the text (ß -> SS); retry once with the size ICU asks for.
  std::vector<UChar> dst(static_cast<size_t>(len16) * 2 + 4);
  err = U_ZERO_ERROR;
  int32_t outLen = fn(dst.data(), static_cast<int32_t>(dst.size()), src.data(), len16, "", &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    dst.resize(static_cast<size_t>(outLen) + 1);
    err = U_ZERO_ERROR;
    outLen = fn(dst.data(), static_cast<int32_t>(dst.size()), src.data(), len16, "", &err);
  }
  if (U_FAILURE(err)) return std::string(text);
  int32_t len8 = 0;
  err = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &len8, dst.data(), outLen, &err);
  // The string is exactly len8 long with no room for ICU's terminator, which is why the
  // not-terminated warning is accepted below.
  std::string out(static_cast<size_t>(len8), '\0');
  err = U_ZERO_ERROR;
  u_strToUTF8(out.data(), len8, &len8, dst.data(), outLen, &err);
  if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) return std::string(text);
  return out;
}

}  // namespace

std::string ToUpper(std::string_view text) { return MapCase(text, &u_strToUpper); }
std::string ToLower(std::string_view text) { return MapCase(text, &u_strToLower); }

bool IsNullOrWhiteSpace(std::string_view text) {
  // Decoded first, because white space outside ASCII takes several bytes. Empty text skips the
  // loop and gives true.
  for (char32_t c : Utf8ToUtf32(text))
    if (!u_isUWhiteSpace(static_cast<UChar32>(c))) return false;
  return true;
}

}  // namespace platform
