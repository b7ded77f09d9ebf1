// Which redirects the client follows, what it sends on, and how outside text
// and addresses look in log lines.
#include <gtest/gtest.h>

#include "platform/net/HttpTypes.h"

using namespace platform;

// Checks three functions on plain values: DecideRedirect, UrlForLog and EscapeForLog. Each row of
// the redirect table becomes a request with a body, two credential headers and one ordinary
// header. The decision must then either refuse with a reason or hand back the next request to
// send. The other two tests compare the text produced for log lines with the exact expected bytes.
// The tests share no state, so a row can be added to one table without touching the others.
TEST(Redirects, TheTokenStaysOnItsOriginAndAPostStaysAPost) {
  struct Case {
    const char* name;
    // For POST the rows refuse 301, 302 and 303 and follow 307 and 308, the two codes that require
    // the method and body to be repeated unchanged.
    HttpMethod method;
    // SameOrigin compares scheme, host and port: API.test equals api.test:443 over https, while
    // port 8080 against 8081 is refused. AnyHost follows to a foreign origin but leaves the
    // credentials behind.
    RedirectPolicy policy;
    const char* from;
    long status;
    // May be relative to the old address: "c" against /a/b gives /a/c, and "/d?y=2" replaces the
    // path and drops the old x=1.
    const char* location;
    // The limit is exclusive: a value equal to kMaxRedirects is already refused.
    int hops;
    const char* followsTo;  // "" when refused
    // Read only for rows that are followed, so the false in a refused row claims nothing.
    bool keepsToken;
  };
  const Case cases[] = {
      {"relative path", HttpMethod::Get, RedirectPolicy::SameOrigin, "https://api.test/a/b", 302, "c", 0,
       "https://api.test/a/c", true},
      {"absolute path", HttpMethod::Get, RedirectPolicy::SameOrigin, "https://api.test/a/b?x=1", 301, "/d?y=2", 0,
       "https://api.test/d?y=2", true},
      {"same origin spelled out", HttpMethod::Get, RedirectPolicy::SameOrigin, "https://API.test/a", 302,
       "https://api.test:443/b", 0, "https://api.test:443/b", true},
      {"backend to another host", HttpMethod::Get, RedirectPolicy::SameOrigin, "https://api.test/a", 302,
       "https://evil.test/a", 0, "", false},
      {"backend to another port", HttpMethod::Get, RedirectPolicy::SameOrigin, "http://127.0.0.1:8080/a", 302,
       "http://127.0.0.1:8081/a", 0, "", false},
      {"backend to plain http", HttpMethod::Get, RedirectPolicy::SameOrigin, "https://api.test/a", 302,
       "http://api.test/a", 0, "", false},
      {"scheme-relative to another host", HttpMethod::Get, RedirectPolicy::SameOrigin, "https://api.test/a", 302,
       "//evil.test/a", 0, "", false},
      {"image to a content host", HttpMethod::Get, RedirectPolicy::AnyHost, "https://cdn.test/i.png", 302,
       "https://img.test/i.png", 0, "https://img.test/i.png", false},
      {"image from https to http", HttpMethod::Get, RedirectPolicy::AnyHost, "https://cdn.test/i.png", 301,
       "http://cdn.test/i.png", 0, "http://cdn.test/i.png", false},
      {"image on its own origin", HttpMethod::Get, RedirectPolicy::AnyHost, "https://cdn.test/i.png", 302, "/j.png", 0,
       "https://cdn.test/j.png", true},
      {"POST by 302", HttpMethod::Post, RedirectPolicy::SameOrigin, "https://api.test/a", 302, "/b", 0, "", false},
      {"POST by 301", HttpMethod::Post, RedirectPolicy::SameOrigin, "https://api.test/a", 301, "/b", 0, "", false},
      {"POST by 303", HttpMethod::Post, RedirectPolicy::AnyHost, "https://api.test/a", 303, "/b", 0, "", false},
      {"PUT by 302", HttpMethod::Put, RedirectPolicy::SameOrigin, "https://api.test/a", 302, "/b", 0, "", false},
      {"POST by 307", HttpMethod::Post, RedirectPolicy::SameOrigin, "https://api.test/a", 307, "/b", 0,
       "https://api.test/b", true},
      {"POST by 308", HttpMethod::Post, RedirectPolicy::SameOrigin, "https://api.test/a", 308, "/b", 0,
       "https://api.test/b", true},
      {"too many hops", HttpMethod::Get, RedirectPolicy::AnyHost, "https://cdn.test/a", 302, "/b", kMaxRedirects, "",
       false},
      {"not the web", HttpMethod::Get, RedirectPolicy::AnyHost, "https://cdn.test/a", 302, "file:///etc/passwd", 0, "",
       false},
      {"no location", HttpMethod::Get, RedirectPolicy::AnyHost, "https://cdn.test/a", 302, "", 0, "", false},
      {"no redirects wanted", HttpMethod::Get, RedirectPolicy::None, "https://cdn.test/a", 302, "/b", 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest req;
    req.method = c.method;
    req.url = c.from;
    req.redirects = c.policy;
    // GET rows carry a body too, so the comparison below applies to each followed row.
    req.body = {'{', '}'};
    req.SetHeader("Lumafox-Token", "secret");
    req.SetHeader("Authorization", "Bearer secret");
    req.SetHeader("Accept", "image/png");
    const RedirectDecision d = DecideRedirect(req, c.status, c.location, c.hops);
    // A mismatch here ends the whole test, because the checks below would read a next request that
    // was not meant to exist.
    ASSERT_EQ(d.follow, *c.followsTo != '\0') << d.refusal;
    if (!d.follow) {
      EXPECT_FALSE(d.refusal.empty());
      continue;
    }
    // Compared as text: an explicit :443 counts as the same origin yet stays in the address.
    EXPECT_EQ(d.next.url, c.followsTo);
    EXPECT_EQ(d.next.method, c.method);
    EXPECT_EQ(d.next.body, req.body);
    // Comparing presence with the flag catches both a leaked token and one dropped on its own
    // origin.
    EXPECT_EQ(d.next.GetHeader("Lumafox-Token").has_value(), c.keepsToken);
    EXPECT_EQ(d.next.GetHeader("Authorization").has_value(), c.keepsToken);
    EXPECT_EQ(d.next.GetHeader("Accept"), "image/png") << "other headers go on";
  }
}

// User info, query and fragment go. Port 80 is dropped for http as the default, while 8443 stays.
// Text that is no address still loses what follows the question mark.
TEST(Redirects, AddressesInLogLinesLoseCredentialsAndQueries) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://api.test/player/auth/v2", "https://api.test/player/auth/v2"},
      {"https://user:pw@api.test:8443/a?token=s3cret#frag", "https://api.test:8443/a"},
      {"http://127.0.0.1:80/x", "http://127.0.0.1/x"},
      {"not an address?secret=1", "not an address"},
      {"http://h.test/\x01\xff", "http://h.test/\\x01\\xff"},
  };
  for (auto [url, shown] : cases) EXPECT_EQ(UrlForLog(url), shown) << url;
}

TEST(Redirects, OutsideBytesAreEscapedInLogLines) {
  // The pairs hold std::string because one input contains a zero byte: its length is given as 3 +
  // 1 + 4 = 8, where a plain literal would end at "nul".
  const std::pair<std::string, std::string> cases[] = {
      {"plain text", "plain text"},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},  // whole UTF-8 characters pass
      {"line\nbreak\r\ttab", "line\\nbreak\\r\\ttab"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"\x1b[31mred", "\\x1b[31mred"},                // a terminal escape
      {"\xc3", "\\xc3"},                              // a cut sequence
      {"\xc0\xaf", "\\xc0\\xaf"},                     // an overlong form
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},            // a surrogate
      {"\x89PNG", "\\x89PNG"},
      {"back\\slash", "back\\x5cslash"},              // so an escape cannot be faked
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(EscapeForLog(in), out) << out;
}
