#include "platform/cloud/NetworkCloud.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <ctime>
#include <deque>
#include <map>
#include <set>

#include "platform/cloud/JsonTree.h"
#include "platform/core/Application.h"
#include "platform/core/SceneIO.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/net/EventStream.h"
#include "platform/net/Http.h"
#include "platform/storage/Files.h"
#include "platform/util/Base64.h"
#include "platform/util/Digest.h"

namespace platform::cloud {

namespace {

std::string UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string WithSlash(std::string a) {
  if (!a.empty() && a.back() != '/') a += '/';
  return a;
}

// None when no digest can be computed: then nothing is sealed or unsealed.
std::optional<std::array<uint8_t, 32>> DeviceKey() {
  return Sha256("lumafox-cloud-session|" + SystemInfo::deviceUniqueIdentifier());
}

// True when `text` (JSON) nests no deeper than `limit` arrays and objects;
// read without building anything, so a hostile reply costs no memory.
bool TextDepthWithin(std::string_view text, size_t limit) {
  size_t depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return false;
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return true;
}

// JSON text from the network: discarded when it does not parse or nests
// deeper than `limit` (then `tooDeep` is set).
Json ParseBounded(std::string_view text, size_t limit, bool* tooDeep = nullptr) {
  if (tooDeep) *tooDeep = false;
  if (!TextDepthWithin(text, limit)) {
    if (tooDeep) *tooDeep = true;
    return Json(Json::value_t::discarded);
  }
  return Json::parse(text, nullptr, false);
}

Json ParseReply(const HttpOperation& op) { return ParseBounded(op.response.text(), kMaxContentJsonDepth); }

// The "errorMessage" a 2xx accounts reply may carry instead of an error reply.
std::string ErrorMessageOf(const Json& reply) {
  if (reply.is_object() && reply.value("errorMessage", Json()).is_string()) return reply["errorMessage"].get<std::string>();
  return {};
}

bool StartsWithWord(const std::string& message, std::string_view word) {
  return message.rfind(word, 0) == 0 &&
         (message.size() == word.size() || message[word.size()] == ' ' || message[word.size()] == ':');
}

TaskOutcome FaultFromMessage(std::string message, long status) {
  if (message.empty()) message = "HTTP " + std::to_string(status);
  std::string code = "service-error";
  if (StartsWithWord(message, "FEDERATED_USER_ID_ALREADY_LINKED") || StartsWithWord(message, "CREDENTIAL_ALREADY_IN_USE"))
    code = kErrorCredentialInUse;
  else if (status == 401 || status == 403)
    code = kErrorPermissionDenied;
  else if (status == 412)
    code = kErrorDataStale;
  return TaskOutcome::Fault(message, code);
}

// The service's error text and code of a failed reply (an error reply, or a
// 2xx one that carries an "errorMessage").
TaskOutcome FaultOf(const HttpOperation& op) {
  if (op.response.isNetworkError() || op.response.statusCode == 0)
    return TaskOutcome::Fault("Network error: " + op.response.errorText, "network-error");
  const Json doc = ParseReply(op);
  std::string message = ErrorMessageOf(doc);
  if (doc.is_object()) {
    const Json& e = doc.contains("error") ? doc["error"] : Json();
    if (e.is_object() && e.value("message", Json()).is_string()) message = e["message"].get<std::string>();
    if (e.is_string()) message = e.get<std::string>();
  }
  return FaultFromMessage(std::move(message), op.response.statusCode);
}

bool Succeeded(const HttpOperation& op) { return op.response.succeeded() && op.response.statusCode / 100 == 2; }

// A refusal of the secure token service that no retry mends: the session is over.
bool SessionRefused(const HttpOperation& op) {
  const long status = op.response.statusCode;
  return op.response.succeeded() || (op.response.isHttpError() && status >= 400 && status < 500 && status != 408 && status != 429);
}

// The seconds an id token lasts, from a reply's "expiresIn"/"expires_in"
// (a text of the public protocol, or a number). Missing or unreadable: an
// hour; below a minute: a minute, so a short lifetime never means a renewal
// before every request.
double TokenLifetime(const Json& reply, const char* member) {
  const Json v = reply.is_object() ? reply.value(member, Json()) : Json();
  double seconds = 3600;
  if (v.is_string()) {
    char* end = nullptr;
    const std::string text = v.get<std::string>();
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() && std::isfinite(parsed)) seconds = parsed;
  } else if (v.is_number()) {
    seconds = v.get<double>();
  }
  return std::clamp(std::isfinite(seconds) ? seconds : 3600.0, 60.0, 7.0 * 24 * 3600);
}

// When a token of `lifetime` seconds, taken at `now`, is renewed: a minute
// before it ends, or halfway through a shorter one.
double RenewalDue(double now, double lifetime) { return now + lifetime - std::min(60.0, lifetime / 2); }

}  // namespace

std::string SealForThisDevice(const std::string& plain) {
  const auto key = DeviceKey();
  if (!key) return {};
  const std::vector<uint8_t> iv = RandomBytes(12);
  std::vector<uint8_t> out(plain.size() + 16);
  uint8_t tag[16];
  int len = 0, total = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key->data(), iv.data()) == 1 &&
            EVP_EncryptUpdate(ctx, out.data(), &len, reinterpret_cast<const uint8_t*>(plain.data()),
                              static_cast<int>(plain.size())) == 1;
  total = len;
  ok = ok && EVP_EncryptFinal_ex(ctx, out.data() + total, &len) == 1;
  total += len;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag) == 1;
  if (ctx) EVP_CIPHER_CTX_free(ctx);
  if (!ok) return {};
  std::vector<uint8_t> sealed(iv.begin(), iv.end());
  sealed.insert(sealed.end(), tag, tag + 16);
  sealed.insert(sealed.end(), out.begin(), out.begin() + total);
  return Base64Encode(sealed);
}

std::optional<std::string> UnsealForThisDevice(const std::string& text) {
  auto sealed = Base64Decode(text);
  if (!sealed || sealed->size() < 28) return std::nullopt;
  const auto key = DeviceKey();
  if (!key) return std::nullopt;
  std::vector<uint8_t> out(sealed->size() - 28 + 16);
  int len = 0, total = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key->data(), sealed->data()) == 1 &&
            EVP_DecryptUpdate(ctx, out.data(), &len, sealed->data() + 28, static_cast<int>(sealed->size() - 28)) == 1;
  total = len;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, sealed->data() + 12) == 1;
  ok = ok && EVP_DecryptFinal_ex(ctx, out.data() + total, &len) == 1;
  total += len;
  if (ctx) EVP_CIPHER_CTX_free(ctx);
  if (!ok) return std::nullopt;
  return std::string(out.begin(), out.begin() + total);
}

struct NetworkCloudApp::State : std::enable_shared_from_this<NetworkCloudApp::State> {
  NetworkCloudConfig config;
  std::optional<User> user;
  std::string idToken;
  std::string refreshToken;
  double renewAt = 0;  // realtime seconds; the id token is renewed from then on
  // Requests waiting for the renewal in flight (one renewal at a time).
  std::vector<std::function<void(const std::string&)>> renewalWaiters;
  int64_t timeOffsetMs = 0;
  bool haveOffset = false;
  std::map<int, std::function<void()>> stateListeners;
  std::map<int, std::function<void()>> idTokenListeners;
  int nextId = 1;
  std::function<void()> onOffsetChanged;  // the database's ".info" listeners

  std::string AccountsUrl(const std::string& endpoint) const {
    return WithSlash(config.accountsAddress) + endpoint + "?key=" + UrlEncode(config.apiKey);
  }
  std::string TokenUrl() const { return WithSlash(config.tokenAddress) + "v1/token?key=" + UrlEncode(config.apiKey); }

  void Send(HttpMethod method, std::string url, const std::string& body, std::function<void(HttpOperation&)> done,
            const char* contentType = "application/json",
            std::vector<std::pair<std::string, std::string>> headers = {}) {
    HttpRequest request;
    for (auto& [name, value] : headers) request.SetHeader(name, value);
    request.method = method;
    request.url = std::move(url);
    request.timeoutSeconds = config.timeoutSeconds;
    request.redirects = RedirectPolicy::None;
    if (method != HttpMethod::Get) {
      request.SetHeader("Content-Type", contentType);
      request.body.assign(body.begin(), body.end());
    }
    std::weak_ptr<State> self = weak_from_this();
    Http::Send(std::move(request), [self, done = std::move(done)](HttpOperation& op) {
      auto state = self.lock();
      if (!state) return;  // the services are gone
      state->NoteDate(op);
      done(op);
    });
  }

  void NoteDate(const HttpOperation& op) {
    auto date = op.response.GetHeader("Date");
    if (!date) return;
    std::tm tm{};
    if (!strptime(date->c_str(), "%a, %d %b %Y %H:%M:%S", &tm)) return;
    const int64_t serverMs = static_cast<int64_t>(timegm(&tm)) * 1000;
    const int64_t offset = serverMs - Time::UtcNowMilliseconds();
    // The header has whole seconds: offsets under a second are no offset.
    const int64_t before = timeOffsetMs;
    timeOffsetMs = std::llabs(offset) < 1000 ? 0 : offset;
    haveOffset = true;
    if (timeOffsetMs != before && onOffsetChanged) onOffsetChanged();
  }

  // Reads the kept session member by member: a member of the wrong type is
  // logged and taken as its default; a file without a readable user id or
  // token is a signed-out device. Never throws.
  void LoadSession() {
    auto text = ReadFileText(config.sessionFile);
    if (!text || text->empty()) return;
    const std::string where = "Cloud session " + config.sessionFile.string();
    const Json doc = ParseBounded(*text, kMaxContentJsonDepth);
    if (!doc.is_object()) {
      Log::Error(where + " is not a JSON object; signed out");
      return;
    }
    if (doc.empty()) return;  // signed out when it was written
    auto member = [&](const Json& node, const char* name, Json::value_t type, const char* kind) -> const Json* {
      auto it = node.find(name);
      if (it == node.end() || it->is_null()) return nullptr;
      const bool ok = it->type() == type || (type == Json::value_t::string && it->is_string());
      if (!ok) {
        Log::Error(where + ": \"" + name + "\" is " + JsonKindName(*it) + ", not " + kind + "; ignored");
        return nullptr;
      }
      return &*it;
    };
    auto textOf = [&](const Json& node, const char* name) {
      const Json* v = member(node, name, Json::value_t::string, "a text");
      return v ? v->get<std::string>() : std::string();
    };
    const Json* token = member(doc, "token", Json::value_t::string, "a text");
    const Json* u = member(doc, "user", Json::value_t::object, "an object");
    std::optional<std::string> sealed = token ? UnsealForThisDevice(token->get<std::string>()) : std::nullopt;
    if (!sealed || !u) {
      Log::Error(where + " is not readable; signed out");
      return;
    }
    User user;
    user.userId = textOf(*u, "id");
    user.displayName = textOf(*u, "name");
    user.photoUrl = textOf(*u, "photo");
    if (const Json* a = member(*u, "anonymous", Json::value_t::boolean, "true or false")) user.isAnonymous = a->get<bool>();
    if (const Json* list = member(*u, "providers", Json::value_t::array, "a list")) {
      for (const Json& p : *list) {
        if (!p.is_object()) {
          Log::Error(where + ": a provider is " + std::string(JsonKindName(p)) + ", not an object; skipped");
          continue;
        }
        user.providerData.push_back({textOf(p, "id"), textOf(p, "uid"), textOf(p, "name"), {}});
      }
    }
    if (user.userId.empty()) {
      Log::Error(where + " names no user; signed out");
      return;
    }
    this->user = user;
    refreshToken = *sealed;
    renewAt = 0;  // renewed before the first use
  }

  void SaveSession() {
    std::error_code ec;
    if (config.sessionFile.has_parent_path()) std::filesystem::create_directories(config.sessionFile.parent_path(), ec);
    Json doc = Json::object();
    if (user) {
      Json providers = Json::array();
      for (const auto& p : user->providerData) providers.push_back({{"id", p.providerId}, {"uid", p.uid}, {"name", p.displayName}});
      doc["user"] = {{"id", user->userId},
                     {"name", user->displayName},
                     {"photo", user->photoUrl},
                     {"anonymous", user->isAnonymous},
                     {"providers", providers}};
      doc["token"] = SealForThisDevice(refreshToken);
    }
    if (!WriteFileAtomic(config.sessionFile, std::string_view(doc.dump())))
      Log::Error("Could not write the cloud session " + config.sessionFile.string());
  }

  void Notify() {
    for (auto& [id, fn] : stateListeners) fn();
    NotifyIdToken();
  }
  void NotifyIdToken() {
    for (auto& [id, fn] : idTokenListeners) fn();
  }

  // Takes the tokens and user of a sign-in reply.
  bool Adopt(const Json& reply, std::optional<User> base) {
    if (!reply.is_object() || !reply.value("idToken", Json()).is_string() || !reply.value("localId", Json()).is_string())
      return false;
    User u = base.value_or(User{});
    u.userId = reply["localId"].get<std::string>();
    if (reply.value("displayName", Json()).is_string()) u.displayName = reply["displayName"].get<std::string>();
    if (reply.value("photoUrl", Json()).is_string()) u.photoUrl = reply["photoUrl"].get<std::string>();
    if (reply.value("providerId", Json()).is_string()) {
      const std::string provider = reply["providerId"].get<std::string>();
      const std::string uid = reply.value("federatedId", Json()).is_string() ? reply["federatedId"].get<std::string>() : "";
      const bool known = std::any_of(u.providerData.begin(), u.providerData.end(),
                                     [&](const ProviderInfo& p) { return p.providerId == provider; });
      if (!known) u.providerData.push_back({provider, uid, u.displayName, u.photoUrl});
      u.isAnonymous = false;
    } else if (!base) {
      u.isAnonymous = true;
    }
    idToken = reply["idToken"].get<std::string>();
    if (reply.value("refreshToken", Json()).is_string()) refreshToken = reply["refreshToken"].get<std::string>();
    renewAt = RenewalDue(Time::realtimeSinceStartup(), TokenLifetime(reply, "expiresIn"));
    const bool changed = !user || user->userId != u.userId;
    user = u;
    SaveSession();
    if (changed) Notify();
    return true;
  }

  // The signed-in session is over (its renewal refused): the device signs
  // out, as after a failed sign-in, and the state listeners hear it.
  void EndSession(const std::string& why) {
    if (!user) return;
    Log::Error("The cloud session of user " + user->userId + " cannot be renewed (" + why +
               "); signed out, the next sign-in starts a new one");
    user.reset();
    idToken.clear();
    refreshToken.clear();
    SaveSession();
    Notify();
  }

  // Runs `fn` with a fresh id token (empty when signed out or the renewal
  // failed). One renewal at a time: requests that need it meanwhile wait for it.
  void WithToken(std::function<void(const std::string&)> fn) {
    if (!user) {
      fn({});
      return;
    }
    if (!idToken.empty() && Time::realtimeSinceStartup() < renewAt) {
      fn(idToken);
      return;
    }
    renewalWaiters.push_back(std::move(fn));
    if (renewalWaiters.size() > 1) return;
    const std::string body = "grant_type=refresh_token&refresh_token=" + UrlEncode(refreshToken);
    const std::string renewing = user->userId;
    Send(HttpMethod::Post, TokenUrl(), body,
         [this, renewing](HttpOperation& op) {  // Send runs this only while the state lives
           const Json reply = ParseReply(op);
           std::string token;
           if (Succeeded(op) && reply.is_object() && reply.value("id_token", Json()).is_string() && user &&
               user->userId == renewing) {
             token = reply["id_token"].get<std::string>();
             idToken = token;
             if (reply.value("refresh_token", Json()).is_string()) refreshToken = reply["refresh_token"].get<std::string>();
             renewAt = RenewalDue(Time::realtimeSinceStartup(), TokenLifetime(reply, "expires_in"));
             SaveSession();
             NotifyIdToken();
           } else if (user && user->userId == renewing) {
             const std::string why = Succeeded(op) ? std::string("the reply has no id token") : FaultOf(op).error;
             if (SessionRefused(op)) EndSession(why);
             else Log::Error("The cloud session could not be renewed: " + why);
           }
           auto waiters = std::move(renewalWaiters);
           renewalWaiters.clear();
           for (auto& waiter : waiters) waiter(token);
         },
         "application/x-www-form-urlencoded");
  }

  std::string DatabaseUrl(const std::string& path, const std::string& token, const Query* query) const {
    std::string url = WithSlash(config.databaseAddress);
    for (const std::string& seg : SplitPath(path)) url += UrlEncode(seg) + "/";
    if (!url.empty() && url.back() == '/') url.pop_back();
    url += ".json";
    std::string params;
    auto add = [&](const std::string& k, const std::string& v) { params += (params.empty() ? "?" : "&") + k + "=" + UrlEncode(v); };
    if (!token.empty()) add("auth", token);
    if (query) {
      if (!query->orderByChild.empty()) add("orderBy", Json(query->orderByChild).dump());
      else if (query->limitToFirst > 0 || query->limitToLast > 0) add("orderBy", "\"$key\"");
      if (query->startAt) add("startAt", query->startAt->dump());
      if (query->endAt) add("endAt", query->endAt->dump());
      if (query->limitToFirst > 0) add("limitToFirst", std::to_string(query->limitToFirst));
      if (query->limitToLast > 0) add("limitToLast", std::to_string(query->limitToLast));
    }
    return url + params;
  }
};

namespace {

class NetworkAuth final : public AuthService {
 public:
  explicit NetworkAuth(std::shared_ptr<NetworkCloudApp::State> s) : s_(std::move(s)) {}
  std::optional<User> CurrentUser() const override { return s_->user; }

  void SignInAnonymously(AuthCallback done) override {
    Post("v1/accounts:signUp", Json{{"returnSecureToken", true}}, std::nullopt, std::move(done));
  }
  void SignInWithCredential(const Credential& c, AuthCallback done) override {
    Post("v1/accounts:signInWithIdp", IdpBody(c, {}), std::nullopt, std::move(done));
  }
  void LinkWithCredential(const Credential& c, AuthCallback done) override {
    if (!s_->user) {
      CloudDispatcher::Instance().Post([done] { done(TaskOutcome::Fault("No user is signed in", "no-current-user"), nullptr); });
      return;
    }
    auto s = s_;
    s_->WithToken([s, c, done, this](const std::string& token) {
      if (token.empty()) {
        done(TaskOutcome::Fault("The cloud session has ended", "no-current-user"), nullptr);
        return;
      }
      Post("v1/accounts:signInWithIdp", IdpBody(c, token), s->user, done);
    });
  }
  void UpdateProfile(const std::string& name, const std::string& photo, DoneCallback done) override {
    auto s = s_;
    s_->WithToken([s, name, photo, done](const std::string& token) {
      if (token.empty()) {
        if (done) done(TaskOutcome::Fault("No user is signed in", "no-current-user"));
        return;
      }
      const Json body{{"idToken", token}, {"displayName", name}, {"photoUrl", photo}, {"returnSecureToken", false}};
      s->Send(HttpMethod::Post, s->AccountsUrl("v1/accounts:update"), body.dump(), [s, name, photo, done](HttpOperation& op) {
        if (!Succeeded(op)) {
          if (done) done(FaultOf(op));
          return;
        }
        if (s->user) {
          s->user->displayName = name;
          s->user->photoUrl = photo;
          s->SaveSession();
        }
        if (done) done(TaskOutcome::Ok());
      });
    });
  }
  void SignOut() override {
    const bool had = static_cast<bool>(s_->user);
    s_->user.reset();
    s_->idToken.clear();
    s_->refreshToken.clear();
    s_->SaveSession();
    if (had) s_->Notify();
  }
  int AddStateListener(std::function<void()> listener) override {
    const int id = s_->nextId++;
    s_->stateListeners[id] = std::move(listener);
    return id;
  }
  void RemoveStateListener(int id) override { s_->stateListeners.erase(id); }
  int AddIdTokenListener(std::function<void()> listener) override {
    const int id = s_->nextId++;
    s_->idTokenListeners[id] = std::move(listener);
    return id;
  }
  void RemoveIdTokenListener(int id) override { s_->idTokenListeners.erase(id); }

 private:
  static Json IdpBody(const Credential& c, const std::string& idToken) {
    std::string post = "providerId=" + UrlEncode(c.providerId);
    if (!c.idToken.empty()) post += "&id_token=" + UrlEncode(c.idToken);
    if (!c.accessToken.empty()) post += "&access_token=" + UrlEncode(c.accessToken);
    if (!c.rawNonce.empty()) post += "&nonce=" + UrlEncode(c.rawNonce);
    Json body{{"postBody", post}, {"requestUri", "http://localhost"}, {"returnSecureToken", true},
              {"returnIdpCredential", true}};
    if (!idToken.empty()) body["idToken"] = idToken;
    return body;
  }
  void Post(const char* endpoint, const Json& body, std::optional<User> base, AuthCallback done) {
    auto s = s_;
    s_->Send(HttpMethod::Post, s_->AccountsUrl(endpoint), body.dump(), [s, base, done](HttpOperation& op) {
      const Json reply = ParseReply(op);
      // A 2xx reply may still carry the refusal (a link whose credential is
      // on another account): it signs nobody in.
      if (!Succeeded(op) || !ErrorMessageOf(reply).empty()) {
        if (done) done(FaultOf(op), nullptr);
        return;
      }
      if (!s->Adopt(reply, base)) {
        if (done) done(TaskOutcome::Fault("The sign-in reply has no user or token"), nullptr);
        return;
      }
      if (done) done(TaskOutcome::Ok(), &*s->user);
    });
  }
  std::shared_ptr<NetworkCloudApp::State> s_;
};

class NetworkDatabase final : public DatabaseService {
 public:
  explicit NetworkDatabase(std::shared_ptr<NetworkCloudApp::State> s) : s_(std::move(s)) {}
  ~NetworkDatabase() override {
    *alive_ = false;
    for (auto& [id, l] : listeners_)
      if (l.stream && !l.stream->isDone) l.stream->Abort();
  }

  void SetPersistenceEnabled(bool) override {}

  void Get(const Query& query, ReadCallback done) override {
    const std::vector<std::string> segs = SplitPath(query.path);
    const std::string key = segs.empty() ? std::string() : segs.back();
    if (!segs.empty() && segs[0] == ".info") {
      const Json v = key == "serverTimeOffset" ? Json(s_->timeOffsetMs) : Json();
      CloudDispatcher::Instance().Post([done, key, v] { done(TaskOutcome::Ok(), MakeSnapshot(key, v)); });
      return;
    }
    auto s = s_;
    std::weak_ptr<Versions> versions = versions_;
    const bool plain = query.orderByChild.empty() && !query.startAt && !query.endAt && query.limitToFirst <= 0 &&
                       query.limitToLast <= 0;
    s_->WithToken([s, query, key, done, versions, plain](const std::string& token) {
      std::vector<std::pair<std::string, std::string>> headers;
      if (plain) headers.emplace_back("X-Firebase-ETag", "true");
      const auto v = versions.lock();
      const uint64_t sentAs = v ? v->Sending() : 0;
      s->Send(HttpMethod::Get, s->DatabaseUrl(query.path, token, &query), {}, [query, key, done, versions, plain, sentAs](HttpOperation& op) {
        if (!Succeeded(op)) {
          if (done) done(FaultOf(op), Snapshot{key, Json(), {}});
          return;
        }
        bool tooDeep = false;
        const Json value = ParseBounded(op.response.text(), kMaxContentJsonDepth, &tooDeep);
        if (value.is_discarded()) {
          const std::string why = tooDeep ? "nests deeper than " + std::to_string(kMaxContentJsonDepth) + " levels"
                                          : std::string("is not JSON");
          Log::Error("The database reply for " + query.path + " " + why + "; refused");
          if (done) done(TaskOutcome::Fault("The database reply " + why), Snapshot{key, Json(), {}});
          return;
        }
        // The version this device's next write of the node is based on.
        if (auto v = versions.lock(); v && plain) v->Note(query.path, sentAs, op);
        if (done) done(TaskOutcome::Ok(), MakeSnapshot(key, value, &query));
      }, "application/json", std::move(headers));
    });
  }

  // A node this device read or wrote before is written only if it is still
  // the version seen then ("if-match" with its ETag); another device's newer
  // write is refused with kErrorDataStale, and the node's next write stays
  // refused until it is read again.
  // Writes of such a node go one at a time, each based on the one before.
  void Set(const std::string& path, const Json& value, DoneCallback done) override {
    if (!versions_->Of(path)) return Write(path, value.dump(), std::move(done));
    const std::string key = Versions::Key(path);
    std::weak_ptr<Versions> versions = versions_;
    auto finished = [versions, key, done](const TaskOutcome& o) {
      if (auto v = versions.lock()) v->Finished(key);
      if (done) done(o);
    };
    versions_->Enqueue(key, [this, alive = std::weak_ptr<bool>(alive_), path, body = value.dump(), finished] {
      if (Alive(alive)) Write(path, body, finished);
    });
  }

  void Write(const std::string& path, const std::string& body, DoneCallback done) {
    auto s = s_;
    std::weak_ptr<Versions> versions = versions_;
    s_->WithToken([s, path, body, done, versions](const std::string& token) {
      std::vector<std::pair<std::string, std::string>> headers{{"X-Firebase-ETag", "true"}};
      const auto v = versions.lock();
      if (v)
        if (auto seen = v->Of(path)) headers.emplace_back("if-match", *seen);
      const uint64_t sentAs = v ? v->Sending() : 0;
      s->Send(HttpMethod::Put, s->DatabaseUrl(path, token, nullptr), body, [path, done, versions, sentAs](HttpOperation& op) {
        if (!Succeeded(op)) {
          const TaskOutcome fault = FaultOf(op);
          if (fault.code == kErrorDataStale)
            Log::Error("The database refused a write of " + path + ": another device changed it since it was read");
          if (done) done(fault);
          return;
        }
        if (auto v = versions.lock(); v && v->Of(path)) v->Note(path, sentAs, op);
        if (done) done(TaskOutcome::Ok());
      }, "application/json", std::move(headers));
    });
  }

  void SetRawJson(const std::string& path, const std::string& json, DoneCallback done) override {
    const Json value = Json::parse(json, nullptr, false);
    if (value.is_discarded()) {
      if (done) CloudDispatcher::Instance().Post([done, path] { done(TaskOutcome::Fault("The value at " + path + " is not JSON")); });
      return;
    }
    Set(path, value, std::move(done));
  }

  void Remove(const std::string& path, DoneCallback done) override { Set(path, Json(), std::move(done)); }

  int AddValueListener(const std::string& path, ListenerCallback listener) override {
    return Add(path, false, std::move(listener));
  }
  int AddChildAddedListener(const std::string& path, ListenerCallback listener) override {
    return Add(path, true, std::move(listener));
  }
  void RemoveListener(int id) override {
    auto it = listeners_.find(id);
    if (it == listeners_.end()) return;
    std::shared_ptr<HttpOperation> op = std::move(it->second.stream);
    listeners_.erase(it);
    if (op) op->Abort();
  }

  // The server time offset changed: its listeners hear the new value.
  void OffsetChanged() {
    for (auto& [id, l] : listeners_)
      if (l.info) Deliver(id);
  }

 private:
  struct Listener {
    std::string path, key;
    bool childAdded = false;
    bool info = false;  // ".info/...": answered here, not by the server
    ListenerCallback callback;
    Json value;                  // the node as the stream has told it
    bool delivered = false;      // the value listener's first snapshot went out
    std::string lastDelivered;   // its text
    std::set<std::string> seen;  // the child-added listener's children so far
    std::shared_ptr<HttpOperation> stream;
    EventStreamParser parser;
    std::string unread;       // stream data not yet handed to the parser
    bool readPosted = false;  // a ReadStream is waiting in the dispatcher
    int failures = 0;  // drops in a row, for the back-off
    int events = 0;    // events of the current stream
    int changes = 0;   // its puts and patches after the first (the snapshot)
    bool renewing = false;  // reopened after "auth_revoked", with a renewed id token
    uint64_t generation = 0;
  };

  int Add(const std::string& path, bool childAdded, ListenerCallback listener) {
    const int id = nextId_++;
    Listener& l = listeners_[id];
    l.path = path;
    const std::vector<std::string> segs = SplitPath(path);
    l.key = segs.empty() ? std::string() : segs.back();
    l.childAdded = childAdded;
    l.callback = std::move(listener);
    l.info = !segs.empty() && segs[0] == ".info";
    if (l.info) {
      std::weak_ptr<bool> alive = alive_;
      CloudDispatcher::Instance().Post([this, alive, id] {
        if (Alive(alive)) Deliver(id);
      });
    } else {
      Open(id);
    }
    return id;
  }

  static bool Alive(const std::weak_ptr<bool>& alive) {
    auto a = alive.lock();
    return a && *a;
  }

  Listener* Find(int id, uint64_t generation) {
    auto it = listeners_.find(id);
    return it == listeners_.end() || it->second.generation != generation ? nullptr : &it->second;
  }

  // Opens the listener's event stream with a fresh id token.
  void Open(int id) {
    auto it = listeners_.find(id);
    if (it == listeners_.end()) return;
    const uint64_t generation = ++it->second.generation;
    std::weak_ptr<bool> alive = alive_;
    s_->WithToken([this, alive, id, generation](const std::string& token) {
      if (!Alive(alive)) return;
      Listener* l = Find(id, generation);
      if (!l) return;
      if (l->renewing && token.empty()) {
        Log::Error("Database stream of " + l->path + ": the credential could not be renewed");
        Fail(id, TaskOutcome::Fault("The database ended the listener: the credential could not be renewed",
                                    "auth-revoked"));
        return;
      }
      l->parser.Reset();
      l->unread.clear();
      l->events = 0;
      l->changes = 0;
      HttpRequest request;
      request.url = s_->DatabaseUrl(l->path, token, nullptr);
      request.SetHeader("Accept", "text/event-stream");
      request.timeoutSeconds = s_->config.streamIdleSeconds;
      request.redirects = RedirectPolicy::None;
      std::weak_ptr<NetworkCloudApp::State> state = s_;
      // The stream's data arrives inside the HTTP layer's own callbacks: it is
      // only kept there, and read on the main thread in the next cloud drain,
      // where a listener may send requests of its own.
      l->stream = Http::Stream(
          std::move(request),
          [this, alive, id, generation](std::span<const uint8_t> chunk) {
            if (!Alive(alive)) return false;
            Listener* l = Find(id, generation);
            if (!l) return false;
            l->unread.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
            if (!l->readPosted) {
              l->readPosted = true;
              CloudDispatcher::Instance().Post([this, alive, id, generation] {
                if (Alive(alive)) ReadStream(id, generation);
              });
            }
            return true;
          },
          [this, alive, id, generation, state](HttpOperation& op) {
            if (!Alive(alive)) return;
            if (auto st = state.lock()) st->NoteDate(op);
            ReadStream(id, generation);  // what came before the end is heard first
            if (Listener* l = Find(id, generation)) Ended(id, *l, op);
          });
    });
  }

  // Hands the stream's kept data to the event parser; a listener that ended
  // meanwhile stops its stream.
  void ReadStream(int id, uint64_t generation) {
    Listener* l = Find(id, generation);
    if (!l) return;
    l->readPosted = false;
    if (l->unread.empty()) return;
    const std::string data = std::move(l->unread);
    l->unread.clear();
    const std::string path = l->path;
    const bool goOn = l->parser.Feed(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()),
        [&](const EventStreamParser::Event& e) { return OnEvent(id, generation, e); },
        [&](const std::string& line) {
          Log::Error("Database stream of " + path + ": malformed line skipped: " + EscapeForLog(line));
        });
    if (goOn) return;
    l = Find(id, generation);
    if (!l) return;
    l->unread.clear();
    if (l->stream && !l->stream->isDone) l->stream->Abort();  // its end reopens it (Ended)
  }

  // One event of the stream; false when the listener ended.
  bool OnEvent(int id, uint64_t generation, const EventStreamParser::Event& e) {
    Listener* l = Find(id, generation);
    if (!l) return false;
    ++l->events;
    if (e.name == "keep-alive") return true;
    // An id token lasts about an hour: the server then revokes the stream's
    // credential. Listen again with a renewed token; a stream revoked again
    // before it told anything ends the listener.
    if (e.name == "auth_revoked" && !l->renewing && s_->user) {
      Log::Info("Database stream of " + l->path + ": its credential expired; listening again with a renewed one");
      l->renewing = true;
      s_->idToken.clear();  // the next WithToken renews it
      return false;         // the stream stops; Ended opens it again
    }
    if (e.name == "cancel" || e.name == "auth_revoked") {
      const Json reason = ParseBounded(e.data, kMaxContentJsonDepth);
      std::string text = reason.is_string() ? reason.get<std::string>() : std::string();
      const bool revoked = e.name == "auth_revoked";
      if (text.empty()) text = revoked ? "the credential was revoked" : "permission denied";
      Log::Error("Database stream of " + l->path + " ended by the server: " + EscapeForLog(text));
      Fail(id, TaskOutcome::Fault("The database ended the listener: " + text,
                                  revoked ? "auth-revoked" : kErrorPermissionDenied));
      return false;
    }
    if (e.name != "put" && e.name != "patch") {
      Log::Error("Database stream of " + l->path + ": unknown event \"" + EscapeForLog(e.name) + "\" skipped");
      return true;
    }
    bool tooDeep = false;
    const Json doc = ParseBounded(e.data, kMaxContentJsonDepth + 1, &tooDeep);
    if (!doc.is_object() || !doc.value("path", Json()).is_string() || !doc.contains("data") ||
        (e.name == "patch" && !doc["data"].is_object())) {
      Log::Error("Database stream of " + l->path + ": " + (tooDeep ? "too deeply nested" : "malformed") + " \"" +
                 e.name + "\" event skipped: " + EscapeForLog(e.data.substr(0, 200)));
      return true;
    }
    const std::string at = doc["path"].get<std::string>();
    // The nodes it writes, counted from the listened one: its path's segments
    // and its data's own nesting (a patch's children one level below its
    // path, as its data's members are) stay within the bound.
    const size_t atDepth = SplitPath(at).size();
    if (atDepth > kMaxContentJsonDepth || !JsonDepthWithin(doc["data"], kMaxContentJsonDepth - atDepth)) {
      Log::Error("Database stream of " + l->path + ": \"" + e.name + "\" event nested deeper than " +
                 std::to_string(kMaxContentJsonDepth) + " levels skipped");
      return true;
    }
    l->renewing = false;  // the renewed credential works
    // The first put is the node as it stands; a change after it shows the
    // stream is healthy, and its next drop starts the back-off afresh.
    if (l->changes > 0) l->failures = 0;
    ++l->changes;
    if (e.name == "put") {
      WriteAt(l->value, at, doc["data"]);
    } else {
      for (auto& [k, v] : doc["data"].items()) WriteAt(l->value, at + "/" + k, v);
    }
    if (l->value.is_object() && l->value.empty()) l->value = Json();
    Deliver(id);
    return Find(id, generation) != nullptr;  // the callback may have removed it
  }

  // Tells the listener the node's value (value listener, when it changed) or
  // its children not heard before (child-added listener).
  void Deliver(int id) {
    auto it = listeners_.find(id);
    if (it == listeners_.end()) return;
    Listener& l = it->second;
    const Json value = l.info ? (l.key == "serverTimeOffset" ? Json(s_->timeOffsetMs) : Json()) : l.value;
    const Snapshot snap = MakeSnapshot(l.key, value);
    const ListenerCallback callback = l.callback;  // the call may remove the listener
    if (!l.childAdded) {
      const std::string text = value.dump();
      if (l.delivered && text == l.lastDelivered) return;
      l.delivered = true;
      l.lastDelivered = text;
      if (callback) callback(TaskOutcome::Ok(), snap);
      return;
    }
    std::set<std::string> present;
    std::vector<const Snapshot*> added;
    for (const Snapshot& child : snap.children) {
      present.insert(child.key);
      if (!l.seen.count(child.key)) added.push_back(&child);
    }
    l.seen = std::move(present);  // a child removed and added again is new again
    for (const Snapshot* child : added) {
      if (!listeners_.count(id)) return;
      if (callback) callback(TaskOutcome::Ok(), *child);
    }
  }

  // The listener ends with an error; it hears nothing more.
  void Fail(int id, const TaskOutcome& outcome) {
    auto it = listeners_.find(id);
    if (it == listeners_.end()) return;
    const ListenerCallback callback = it->second.callback;
    std::shared_ptr<HttpOperation> op = std::move(it->second.stream);
    const std::string key = it->second.key;
    listeners_.erase(it);
    if (op && !op->isDone) op->Abort();
    if (callback) callback(outcome, Snapshot{key, Json(), {}});
  }

  // The stream ended without a "cancel": refused (a 4xx reply) ends the
  // listener; anything else (a drop, a silence, a server error) opens it
  // again after a back-off that doubles with each drop in a row.
  void Ended(int id, Listener& l, const HttpOperation& op) {
    l.stream.reset();
    const long status = op.response.statusCode;
    if (op.response.isHttpError() && status >= 400 && status < 500 && status != 408 && status != 429) {
      Log::Error("Database stream of " + l.path + " refused: " + FaultOf(op).error);
      Fail(id, FaultOf(op));
      return;
    }
    const auto& c = s_->config;
    double delay = c.reconnectMinSeconds;
    for (int i = 0; i < l.failures && delay < c.reconnectMaxSeconds; ++i) delay *= 2;
    delay = std::min(delay, c.reconnectMaxSeconds);
    ++l.failures;
    const std::string why = op.response.succeeded() ? "closed by the server" : op.response.errorText;
    Log::Info("Database stream of " + l.path + " dropped (" + why + "); reconnecting in " +
              std::to_string(static_cast<int>(std::lround(delay * 1000))) + " ms");
    const uint64_t generation = l.generation;
    const double due = Time::realtimeSinceStartup() + delay;
    Retry(id, generation, due);
  }

  void Retry(int id, uint64_t generation, double due) {
    std::weak_ptr<bool> alive = alive_;
    CloudDispatcher::Instance().Post([this, alive, id, generation, due] {
      if (!Alive(alive) || !Find(id, generation)) return;
      if (Time::realtimeSinceStartup() < due) {
        Retry(id, generation, due);
        return;
      }
      Open(id);
    });
  }

  // The ETag of each node as this device last read or wrote it. Replies can
  // come back out of order: a reply counts only when its request was sent
  // after the one whose ETag is kept.
  struct Versions {
    struct Seen {
      std::string etag;
      uint64_t sent = 0;
    };
    std::map<std::string, Seen> etags;
    uint64_t sent = 0;
    static std::string Key(const std::string& path) { return JoinPath(SplitPath(path)); }
    uint64_t Sending() { return ++sent; }
    void Note(const std::string& path, uint64_t sentAs, const HttpOperation& op) {
      auto etag = op.response.GetHeader("ETag");
      if (!etag || etag->empty()) return;
      Seen& seen = etags[Key(path)];
      if (sentAs < seen.sent) return;
      seen = {*etag, sentAs};
    }
    std::optional<std::string> Of(const std::string& path) const {
      auto it = etags.find(Key(path));
      return it == etags.end() ? std::nullopt : std::optional<std::string>(it->second.etag);
    }
    // The conditional writes of each node, one in flight at a time.
    std::map<std::string, std::deque<std::function<void()>>> queued;
    void Enqueue(const std::string& key, std::function<void()> write) {
      auto& q = queued[key];
      q.push_back(std::move(write));
      if (q.size() == 1) q.front()();
    }
    void Finished(const std::string& key) {
      auto it = queued.find(key);
      if (it == queued.end() || it->second.empty()) return;
      it->second.pop_front();
      if (it->second.empty()) {
        queued.erase(it);
        return;
      }
      auto next = it->second.front();  // a copy: it may queue more
      next();
    }
  };

  std::shared_ptr<NetworkCloudApp::State> s_;
  std::shared_ptr<Versions> versions_ = std::make_shared<Versions>();
  std::map<int, Listener> listeners_;
  int nextId_ = 1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The remote-configuration fetch of the same project, on the authentication
// service's host: "v1/projects/<project>/namespaces/firebase:fetch" with the
// key, answered with {"entries": {name: text}, "state": ...}. The values of
// the latest good fetch wait for Activate; the active ones are kept in the
// cache file, so a failed or unreadable fetch leaves them as they were.
class NetworkRemoteConfig final : public RemoteConfigService {
 public:
  explicit NetworkRemoteConfig(std::shared_ptr<NetworkCloudApp::State> s) : s_(std::move(s)) {
    if (s_->config.remoteConfigFile.empty()) return;
    auto text = ReadFileText(s_->config.remoteConfigFile);
    if (!text || text->empty()) return;
    const Json doc = ParseBounded(*text, kMaxContentJsonDepth);
    if (doc.is_object()) {
      active_ = doc;
      fetched_ = doc;
    } else {
      Log::Error("The remote configuration cache " + s_->config.remoteConfigFile.string() + " is not readable");
    }
  }
  ~NetworkRemoteConfig() override { *alive_ = false; }

  void Fetch(int64_t cacheExpirySeconds, DoneCallback done) override {
    const double now = Time::realtimeSinceStartup();
    if (cacheExpirySeconds > 0 && fetchedAt_ && now - *fetchedAt_ < static_cast<double>(cacheExpirySeconds)) {
      if (done) CloudDispatcher::Instance().Post([done] { done(TaskOutcome::Ok()); });
      return;
    }
    const auto& c = s_->config;
    const std::string project = c.projectId.empty() ? std::string("-") : c.projectId;
    const std::string url = WithSlash(c.remoteConfigAddress) + "v1/projects/" + UrlEncode(project) +
                            "/namespaces/firebase:fetch?key=" + UrlEncode(c.apiKey);
    if (c.appId.empty()) Log::Error("The remote configuration is fetched without an application id (cloudAppId)");
    const Json body{{"appInstanceId", SystemInfo::deviceUniqueIdentifier()},
                    {"appId", c.appId},
                    {"platformVersion", "Android"},
                    {"languageCode", "en"}};
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = url;
    request.timeoutSeconds = c.fetchTimeoutSeconds;
    request.redirects = RedirectPolicy::None;
    request.SetHeader("Content-Type", "application/json");
    const std::string text = body.dump();
    request.body.assign(text.begin(), text.end());
    std::weak_ptr<bool> alive = alive_;
    Http::Send(std::move(request), [this, alive, done, now](HttpOperation& op) {
      auto a = alive.lock();
      if (!a || !*a) return;
      const TaskOutcome outcome = Take(op);
      if (outcome.done()) fetchedAt_ = now;
      else Log::Error("Remote configuration fetch failed: " + outcome.error);
      if (done) done(outcome);
    });
  }

  void Activate() override {
    if (active_ == fetched_) return;
    active_ = fetched_;
    const auto& file = s_->config.remoteConfigFile;
    if (file.empty()) return;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!WriteFileAtomic(file, std::string_view(active_.dump())))
      Log::Error("Could not write the remote configuration cache " + file.string());
  }

  const Json& Active() const { return active_; }

 private:
  TaskOutcome Take(const HttpOperation& op) {
    if (!Succeeded(op)) return FaultOf(op);
    const Json reply = ParseReply(op);
    if (!reply.is_object()) return TaskOutcome::Fault("The remote configuration reply is not a JSON object");
    const std::string state = reply.value("state", Json()).is_string() ? reply["state"].get<std::string>() : "";
    if (state == "NO_CHANGE") return TaskOutcome::Ok();
    if (state == "NO_TEMPLATE" || state == "EMPTY_CONFIG") {
      fetched_ = Json::object();
      return TaskOutcome::Ok();
    }
    const Json entries = reply.value("entries", Json::object());
    if (!entries.is_object()) return TaskOutcome::Fault("The remote configuration entries are not an object");
    Json values = Json::object();
    for (auto& [name, value] : entries.items()) {
      if (value.is_string()) values[name] = value;
      else Log::Error("Remote configuration value \"" + EscapeForLog(name) + "\" is not a text; skipped");
    }
    fetched_ = std::move(values);
    return TaskOutcome::Ok();
  }

  std::shared_ptr<NetworkCloudApp::State> s_;
  Json fetched_ = Json::object();
  Json active_ = Json::object();
  std::optional<double> fetchedAt_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

struct NetworkCloudApp::Services {
  NetworkAuth auth;
  NetworkDatabase database;
  NetworkRemoteConfig remoteConfig;
};

NetworkCloudConfig NetworkCloudConfig::WithPublicDefaults() const {
  NetworkCloudConfig c = *this;
  if (c.accountsAddress.empty()) c.accountsAddress = kPublicAccountsAddress;
  if (c.tokenAddress.empty()) c.tokenAddress = kPublicTokenAddress;
  if (c.remoteConfigAddress.empty()) c.remoteConfigAddress = kPublicRemoteConfigAddress;
  if (c.databaseAddress.empty() && !c.projectId.empty() && IsValidKey(c.projectId))
    c.databaseAddress = "https://" + c.projectId + "-default-rtdb.firebaseio.com/";
  return c;
}

NetworkCloudApp::NetworkCloudApp(NetworkCloudConfig config) : state_(std::make_shared<State>()) {
  state_->config = std::move(config);
  state_->LoadSession();
  services_.reset(new Services{NetworkAuth(state_), NetworkDatabase(state_), NetworkRemoteConfig(state_)});
  state_->onOffsetChanged = [db = &services_->database] { db->OffsetChanged(); };
}

NetworkCloudApp::~NetworkCloudApp() {
  state_->onOffsetChanged = nullptr;
  // Requests waiting for a renewal hold the state: they end with the services.
  auto waiters = std::move(state_->renewalWaiters);
  state_->renewalWaiters.clear();
  state_->stateListeners.clear();
}

Json NetworkCloudApp::RemoteConfigValues() const { return services_->remoteConfig.Active(); }

void NetworkCloudApp::CheckDependencies(std::function<void(DependencyStatus)> done) {
  const auto& c = state_->config;
  std::string missing;
  for (auto [name, value] : {std::pair{"cloudAccountsAddress", &c.accountsAddress}, {"cloudTokenAddress", &c.tokenAddress},
                             {"cloudDatabaseAddress", &c.databaseAddress}, {"cloudApiKey", &c.apiKey}})
    if (value->empty()) missing += std::string(missing.empty() ? "" : ", ") + name;
  const bool configured = missing.empty();
  if (!configured) Log::Error("The networked cloud services are not configured (missing " + missing + ")");
  if (done)
    CloudDispatcher::Instance().Post(
        [done, configured] { done(configured ? DependencyStatus::Available : DependencyStatus::UnavailableMissing); });
}

AuthService& NetworkCloudApp::Auth() { return services_->auth; }
DatabaseService& NetworkCloudApp::Database() { return services_->database; }
RemoteConfigService& NetworkCloudApp::RemoteConfig() { return services_->remoteConfig; }

}  // namespace platform::cloud
