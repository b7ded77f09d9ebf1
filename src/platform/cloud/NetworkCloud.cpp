#include "platform/cloud/NetworkCloud.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <ctime>
#include <map>
#include <set>

#include "platform/cloud/JsonTree.h"
#include "platform/core/Application.h"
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

// The service's error text and code of a failed reply.
TaskOutcome FaultOf(const HttpOperation& op) {
  if (op.response.isNetworkError() || op.response.statusCode == 0)
    return TaskOutcome::Fault("Network error: " + op.response.errorText, "network-error");
  const Json doc = Json::parse(op.response.text(), nullptr, false);
  std::string message;
  if (doc.is_object()) {
    const Json& e = doc.contains("error") ? doc["error"] : Json();
    if (e.is_object() && e.value("message", Json()).is_string()) message = e["message"].get<std::string>();
    if (e.is_string()) message = e.get<std::string>();
  }
  if (message.empty()) message = "HTTP " + std::to_string(op.response.statusCode);
  std::string code = "service-error";
  if (message.rfind("FEDERATED_USER_ID_ALREADY_LINKED", 0) == 0 || message.rfind("CREDENTIAL_ALREADY_IN_USE", 0) == 0)
    code = kErrorCredentialInUse;
  else if (op.response.statusCode == 401 || op.response.statusCode == 403)
    code = kErrorPermissionDenied;
  return TaskOutcome::Fault(message, code);
}

bool Succeeded(const HttpOperation& op) { return op.response.succeeded() && op.response.statusCode / 100 == 2; }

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
  double expiresAt = 0;  // realtime seconds
  int64_t timeOffsetMs = 0;
  bool haveOffset = false;
  std::map<int, std::function<void()>> stateListeners;
  std::map<int, std::function<void()>> idTokenListeners;
  int nextId = 1;
  std::function<void()> onOffsetChanged;  // the database's ".info" listeners

  std::string AuthUrl(const std::string& endpoint) const {
    return WithSlash(config.authAddress) + endpoint + "?key=" + UrlEncode(config.apiKey);
  }

  void Send(HttpMethod method, std::string url, const std::string& body, std::function<void(HttpOperation&)> done,
            const char* contentType = "application/json") {
    HttpRequest request;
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

  void LoadSession() {
    auto text = ReadFileText(config.sessionFile);
    if (!text || text->empty()) return;
    const Json doc = Json::parse(*text, nullptr, false);
    auto sealed = doc.is_object() && doc.value("token", Json()).is_string()
                      ? UnsealForThisDevice(doc["token"].get<std::string>())
                      : std::nullopt;
    if (!sealed || !doc.value("user", Json()).is_object()) {
      Log::Error("Cloud session " + config.sessionFile.string() + " is not readable; signed out");
      return;
    }
    const Json& u = doc["user"];
    User user;
    user.userId = u.value("id", "");
    user.displayName = u.value("name", "");
    user.photoUrl = u.value("photo", "");
    user.isAnonymous = u.value("anonymous", false);
    for (const Json& p : u.value("providers", Json::array()))
      if (p.is_object()) user.providerData.push_back({p.value("id", ""), p.value("uid", ""), p.value("name", ""), {}});
    if (user.userId.empty()) return;
    this->user = user;
    refreshToken = *sealed;
    expiresAt = 0;  // refreshed before the first use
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
    double expires = 3600;
    if (reply.value("expiresIn", Json()).is_string()) expires = std::atof(reply["expiresIn"].get<std::string>().c_str());
    expiresAt = Time::realtimeSinceStartup() + std::max(expires, 60.0);
    const bool changed = !user || user->userId != u.userId;
    user = u;
    SaveSession();
    if (changed) Notify();
    return true;
  }

  // Runs `fn` with a fresh id token (empty when signed out or the refresh failed).
  void WithToken(std::function<void(const std::string&)> fn) {
    if (!user) {
      fn({});
      return;
    }
    if (!idToken.empty() && Time::realtimeSinceStartup() < expiresAt - 60) {
      fn(idToken);
      return;
    }
    const std::string body = "grant_type=refresh_token&refresh_token=" + UrlEncode(refreshToken);
    Send(HttpMethod::Post, AuthUrl("v1/token"), body,
         [this, fn](HttpOperation& op) {  // Send runs this only while the state lives
           const Json reply = Json::parse(op.response.text(), nullptr, false);
           if (!Succeeded(op) || !reply.is_object() || !reply.value("id_token", Json()).is_string()) {
             Log::Error("The cloud session could not be renewed: " + FaultOf(op).error);
             fn({});
             return;
           }
           idToken = reply["id_token"].get<std::string>();
           if (reply.value("refresh_token", Json()).is_string()) refreshToken = reply["refresh_token"].get<std::string>();
           double expires = 3600;
           if (reply.value("expires_in", Json()).is_string())
             expires = std::atof(reply["expires_in"].get<std::string>().c_str());
           expiresAt = Time::realtimeSinceStartup() + std::max(expires, 60.0);
           SaveSession();
           NotifyIdToken();
           fn(idToken);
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
      s->Send(HttpMethod::Post, s->AuthUrl("v1/accounts:update"), body.dump(), [s, name, photo, done](HttpOperation& op) {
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
    s_->Send(HttpMethod::Post, s_->AuthUrl(endpoint), body.dump(), [s, base, done](HttpOperation& op) {
      if (!Succeeded(op)) {
        if (done) done(FaultOf(op), nullptr);
        return;
      }
      if (!s->Adopt(Json::parse(op.response.text(), nullptr, false), base)) {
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
    s_->WithToken([s, query, key, done](const std::string& token) {
      s->Send(HttpMethod::Get, s->DatabaseUrl(query.path, token, &query), {}, [query, key, done](HttpOperation& op) {
        if (!done) return;
        if (!Succeeded(op)) {
          done(FaultOf(op), Snapshot{key, Json(), {}});
          return;
        }
        const Json value = Json::parse(op.response.text(), nullptr, false);
        if (value.is_discarded()) {
          done(TaskOutcome::Fault("The database reply is not JSON"), Snapshot{key, Json(), {}});
          return;
        }
        done(TaskOutcome::Ok(), MakeSnapshot(key, value, &query));
      });
    });
  }

  void Set(const std::string& path, const Json& value, DoneCallback done) override {
    auto s = s_;
    const std::string body = value.dump();
    s_->WithToken([s, path, body, done](const std::string& token) {
      s->Send(HttpMethod::Put, s->DatabaseUrl(path, token, nullptr), body, [done](HttpOperation& op) {
        if (done) done(Succeeded(op) ? TaskOutcome::Ok() : FaultOf(op));
      });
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
    int failures = 0;  // drops in a row, for the back-off
    int events = 0;    // events of the current stream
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
      l->events = 0;
      HttpRequest request;
      request.url = s_->DatabaseUrl(l->path, token, nullptr);
      request.SetHeader("Accept", "text/event-stream");
      request.timeoutSeconds = s_->config.streamIdleSeconds;
      request.redirects = RedirectPolicy::None;
      std::weak_ptr<NetworkCloudApp::State> state = s_;
      l->stream = Http::Stream(
          std::move(request),
          [this, alive, id, generation](std::span<const uint8_t> chunk) {
            if (!Alive(alive)) return false;
            Listener* l = Find(id, generation);
            if (!l) return false;
            const std::string path = l->path;
            return l->parser.Feed(
                chunk, [&](const EventStreamParser::Event& e) { return OnEvent(id, generation, e); },
                [&](const std::string& line) {
                  Log::Error("Database stream of " + path + ": malformed line skipped: " + EscapeForLog(line));
                });
          },
          [this, alive, id, generation, state](HttpOperation& op) {
            if (!Alive(alive)) return;
            if (auto st = state.lock()) st->NoteDate(op);
            if (Listener* l = Find(id, generation)) Ended(id, *l, op);
          });
    });
  }

  // One event of the stream; false when the listener ended.
  bool OnEvent(int id, uint64_t generation, const EventStreamParser::Event& e) {
    Listener* l = Find(id, generation);
    if (!l) return false;
    // The first event only shows that the stream was accepted; a stream that
    // goes on is healthy again, and its next drop starts the back-off afresh.
    if (++l->events > 1) l->failures = 0;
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
      const Json reason = Json::parse(e.data, nullptr, false);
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
    const Json doc = Json::parse(e.data, nullptr, false);
    if (!doc.is_object() || !doc.value("path", Json()).is_string() || !doc.contains("data") ||
        (e.name == "patch" && !doc["data"].is_object())) {
      Log::Error("Database stream of " + l->path + ": malformed \"" + e.name + "\" event skipped: " +
                 EscapeForLog(e.data.substr(0, 200)));
      return true;
    }
    l->renewing = false;  // the renewed credential works
    const std::string at = doc["path"].get<std::string>();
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

  std::shared_ptr<NetworkCloudApp::State> s_;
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
    const Json doc = Json::parse(*text, nullptr, false);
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
    const std::string url = WithSlash(c.authAddress) + "v1/projects/" + UrlEncode(project) +
                            "/namespaces/firebase:fetch?key=" + UrlEncode(c.apiKey);
    const Json body{{"appInstanceId", SystemInfo::deviceUniqueIdentifier()},
                    {"appId", project},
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
    const Json reply = Json::parse(op.response.text(), nullptr, false);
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

NetworkCloudApp::NetworkCloudApp(NetworkCloudConfig config) : state_(std::make_shared<State>()) {
  state_->config = std::move(config);
  state_->LoadSession();
  services_.reset(new Services{NetworkAuth(state_), NetworkDatabase(state_), NetworkRemoteConfig(state_)});
  state_->onOffsetChanged = [db = &services_->database] { db->OffsetChanged(); };
}

NetworkCloudApp::~NetworkCloudApp() { state_->onOffsetChanged = nullptr; }

Json NetworkCloudApp::RemoteConfigValues() const { return services_->remoteConfig.Active(); }

void NetworkCloudApp::CheckDependencies(std::function<void(DependencyStatus)> done) {
  const auto& c = state_->config;
  const bool configured = !c.authAddress.empty() && !c.databaseAddress.empty() && !c.apiKey.empty();
  if (!configured) Log::Error("The networked cloud services are not configured (addresses and key)");
  if (done)
    CloudDispatcher::Instance().Post(
        [done, configured] { done(configured ? DependencyStatus::Available : DependencyStatus::UnavailableMissing); });
}

AuthService& NetworkCloudApp::Auth() { return services_->auth; }
DatabaseService& NetworkCloudApp::Database() { return services_->database; }
RemoteConfigService& NetworkCloudApp::RemoteConfig() { return services_->remoteConfig; }

}  // namespace platform::cloud
