/*
 * Takes web addresses apart, judges redirects, escapes outside text for log lines and matches
 * header names without regard to letter case. ParseUrl is the common base: DecideRedirect runs it
 * on the request's address and again on the resolved location, so both sides have lower-case hosts
 * and filled-in ports when their origins are compared. UrlForLog rebuilds its text from the same
 * parts and hands it to EscapeForLog. Failures come back as values, an empty optional or a refusal
 * text, which the caller has to check before using the result.
 */
#include "platform/net/HttpTypes.h"

#include <charconv>

namespace platform {

const char* HttpMethodName(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
  }
  return "GET";
}

const char* HttpErrorName(HttpError error) {
  switch (error) {
    case HttpError::None: return "None";
    case HttpError::ConnectionError: return "ConnectionError";
    case HttpError::ProtocolError: return "ProtocolError";
    case HttpError::Timeout: return "Timeout";
    case HttpError::DataProcessingError: return "DataProcessingError";
  }
  return "None";
}

// Folds just A to Z, so the result does not depend on the locale and bytes outside ASCII have to
// match exactly.
bool HeaderNameEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

namespace {
std::optional<std::string> Find(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [n, v] : headers)
    if (HeaderNameEquals(n, name)) return v;
  return std::nullopt;
}
}  // namespace

// A replaced header keeps its place in the sending order and its first spelling: setting "accept"
// after "Accept" changes the value alone.
void HttpRequest::SetHeader(std::string name, std::string value) {
  for (auto& [n, v] : headers)
    if (HeaderNameEquals(n, name)) {
      v = std::move(value);
      return;
    }
  headers.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> HttpRequest::GetHeader(std::string_view name) const { return Find(headers, name); }
std::optional<std::string> HttpResponse::GetHeader(std::string_view name) const { return Find(headers, name); }

// ---------------------------------------------------------------- addresses

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

int DefaultPort(std::string_view scheme) { return scheme == "https" ? 443 : scheme == "http" ? 80 : 0; }

// Headers that carry the backend's or a user's secrets.
bool IsSecretHeader(std::string_view name) {
  return HeaderNameEquals(name, "Lumafox-Token") || HeaderNameEquals(name, "Authorization") ||
         HeaderNameEquals(name, "Proxy-Authorization") || HeaderNameEquals(name, "Cookie");
}

}  // namespace

std::string UrlParts::Origin() const { return scheme + "://" + host + ":" + std::to_string(port); }

std::optional<UrlParts> ParseUrl(std::string_view url) {
  const auto sep = url.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  UrlParts parts;
  parts.scheme = Lower(url.substr(0, sep));
  std::string_view rest = url.substr(sep + 3);
  const auto end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  std::string_view target = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  // User information has to go before the port is looked for, since a password may hold a colon.
  // The last '@' counts: "u:p@q@host" leaves "host".
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority, port;
  // An IPv6 literal has colons of its own, so the port is sought only behind the bracket. The
  // brackets stay in the host: "[::1]:8080" gives "[::1]" and 8080.
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return std::nullopt;
  parts.host = Lower(host);
  parts.port = DefaultPort(parts.scheme);
  // An empty port, as in "host:", keeps the scheme's default.
  if (!port.empty()) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The pointer check rejects trailing text such as "80a"; `ec` covers non-numbers and values
    // too large for an int.
    if (ec != std::errc() || ptr != port.data() + port.size() || value <= 0 || value > 65535) return std::nullopt;
    parts.port = value;
  }
  if (auto hash = target.find('#'); hash != std::string_view::npos) target = target.substr(0, hash);
  parts.target = target.empty() ? std::string("/") : std::string(target);
  if (parts.target.front() == '?') parts.target.insert(parts.target.begin(), '/');
  return parts;
}

std::string UrlForLog(std::string_view url) {
  auto parts = ParseUrl(url);
  if (!parts) {
    std::string_view plain = url.substr(0, url.find_first_of("?#"));
    return EscapeForLog(plain);
  }
  std::string path = parts->target.substr(0, parts->target.find('?'));
  std::string out = parts->scheme + "://" + parts->host;
  if (parts->port != DefaultPort(parts->scheme)) out += ":" + std::to_string(parts->port);
  return EscapeForLog(out + path);
}

std::string EscapeForLog(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  auto escape = [&](unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0x0f];
  };
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') { out += "\\n"; ++i; continue; }
    if (c == '\r') { out += "\\r"; ++i; continue; }
    if (c == '\t') { out += "\\t"; ++i; continue; }
    // Escaped as \x5c, so that a backslash followed by 'n' in the input cannot be mistaken for an
    // escaped line break.
    if (c == '\\') { escape(c); ++i; continue; }
    if (c < 0x20 || c == 0x7f) { escape(c); ++i; continue; }
    if (c < 0x80) { out += static_cast<char>(c); ++i; continue; }
    // A whole, shortest-form UTF-8 sequence passes; anything else is escaped byte by byte.
    const int more = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
    // The last continuation byte sits at i + more and must lie inside the text; a sequence cut off
    // at the end is escaped instead.
    bool ok = more > 0 && i + static_cast<size_t>(more) < text.size();
    // Keeps the lead byte's payload bits: 5, 4 or 3 for one, two or three continuation bytes. For
    // C3 A9 that is 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = ok ? (c & (0x3f >> more)) : 0;
    for (int k = 1; ok && k <= more; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xc0) != 0x80) ok = false;
      cp = (cp << 6) | (b & 0x3f);
    }
    if (ok) {
      // The smallest code point that needs this length. C0 80 decodes to 0, below 0x80, and is
      // refused as overlong; surrogates and the control range 0x80 to 0x9f are refused below.
      const uint32_t min = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
      ok = cp >= min && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff) && !(cp >= 0x80 && cp < 0xa0);
    }
    if (!ok) {
      // Only the lead byte is consumed, so the bytes after it are judged afresh and valid text
      // behind a broken byte survives.
      escape(c);
      ++i;
      continue;
    }
    out.append(text.substr(i, static_cast<size_t>(more) + 1));
    i += static_cast<size_t>(more) + 1;
  }
  return out;
}

bool IsRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The checks run from cheap to specific and the first that fails sets `refusal`; `follow` turns
// true only after all have passed.
RedirectDecision DecideRedirect(const HttpRequest& request, long status, std::string_view location, int hops) {
  RedirectDecision d;
  const auto from = ParseUrl(request.url);
  if (location.empty()) {
    d.refusal = "a redirect without a location";
    return d;
  }
  if (request.redirects == RedirectPolicy::None) {
    d.refusal = "this request follows no redirect";
    return d;
  }
  // `hops` counts redirects already followed, so with a limit of 5 the value 4 still passes and 5
  // is refused.
  if (hops >= kMaxRedirects) {
    d.refusal = "more than " + std::to_string(kMaxRedirects) + " redirects";
    return d;
  }
  if (!from) {
    d.refusal = "the request's address cannot be read";
    return d;
  }
  // Resolve the location against the request's address.
  std::string target;
  if (location.find("://") != std::string_view::npos) {
    target = std::string(location);
  } else if (location.starts_with("//")) {
    target = from->scheme + ":" + std::string(location);
  } else {
    const std::string base = from->scheme + "://" + from->host +
                             (from->port != DefaultPort(from->scheme) ? ":" + std::to_string(from->port) : "");
    if (location.front() == '/') {
      target = base + std::string(location);
    } else {
      // A relative location replaces what follows the last slash of the path: "c" against
      // "/a/b?x=1" gives "/a/c".
      std::string path = from->target.substr(0, from->target.find('?'));
      path = path.substr(0, path.rfind('/') + 1);
      target = base + path + std::string(location);
    }
  }
  const auto to = ParseUrl(target);
  if (!to || (to->scheme != "http" && to->scheme != "https")) {
    d.refusal = "a redirect to an address that is not http or https";
    return d;
  }
  const bool sameOrigin = to->Origin() == from->Origin();
  if (request.redirects == RedirectPolicy::SameOrigin && !sameOrigin) {
    d.refusal = "a redirect to another origin (" + EscapeForLog(to->Origin()) + ")";
    return d;
  }
  const bool keepsMethod = status == 307 || status == 308;
  // Past this point a request other than GET has status 307 or 308, which is why the copy below
  // may keep its method and body.
  if (request.method != HttpMethod::Get && !keepsMethod) {
    d.refusal = std::string("a redirected ") + HttpMethodName(request.method) + " would be resent as a GET without its body";
    return d;
  }
  d.follow = true;
  d.next = request;
  d.next.url = target;
  const bool downgrade = from->scheme == "https" && to->scheme == "http";
  // Runs on the copy, after all headers were taken over, so the caller's request keeps its secrets
  // and other headers still travel along.
  if (!sameOrigin || downgrade)
    std::erase_if(d.next.headers, [](const auto& h) { return IsSecretHeader(h.first); });
  return d;
}

}  // namespace platform
