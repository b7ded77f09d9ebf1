/*
 * Checks by plain text inspection, without a full URL parse, whether a link is a web address with
 * something that can be a host.
 */
#include "views/BuildLinks.h"

#include <cctype>

namespace BuildLinks {

bool IsWebAddress(std::string_view link) {
  std::string lower;
  for (char c : link.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t rest = 0;
  if (lower.rfind("https://", 0) == 0)
    rest = 8;
  else if (lower.rfind("http://", 0) == 0)
    rest = 7;
  else
    return false;
  if (rest >= link.size()) return false;
  const char first = link[rest];
  if (first == '/' || first == '?' || first == '#' || first == '@' || first == ':') return false;
  for (char c : link)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;  // no blanks or control characters
  return true;
}

}  // namespace BuildLinks
