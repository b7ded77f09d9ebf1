#pragma once
// A loopback stand-in for the hosted services, laid out as their public REST
// protocols are: four hosts, each on its own port of 127.0.0.1, each serving
// only its own paths (a request sent to the wrong host is a 404).
//
//   accounts      POST /v1/accounts:signUp | :signInWithIdp | :update ?key=
//                 errors {"error": {"code", "message", "errors": [...]}}; a
//                 link of a provider account already on another user is
//                 "FEDERATED_USER_ID_ALREADY_LINKED", as a 400 error reply or
//                 (SetConflictForm) as a 200 reply carrying "errorMessage"
//   secure token  POST /v1/token?key= (form grant_type=refresh_token&refresh_token=)
//                 -> {"id_token", "refresh_token", "expires_in", "user_id"};
//                 refused: 400 "INVALID_REFRESH_TOKEN" or, after
//                 RevokeRefreshTokens, "TOKEN_EXPIRED"
//   database      GET/PUT /<path>.json?auth=<id token>; errors {"error": "..."};
//                 "X-Firebase-ETag: true" asks for the node's "ETag", and a PUT
//                 with "if-match" that is not the node's ETag is refused with 412
//                 (the current ETag and value in the reply); ordered queries
//                 take orderBy/startAt/endAt/limitToFirst/limitToLast; a GET
//                 with "Accept: text/event-stream" is the node's event stream:
//                 a "put" of the node, then a "put" for every write under or
//                 above it ("patch" from Patch)
//   remote config POST /v1/projects/<project>/namespaces/firebase:fetch?key=
//
// Rules: "users/{uid}", "user-friends/{uid}" and "user-scores/{uid}" only for their own uid,
// "user-scores" read by any signed-in user, "user-messages/{uid}" read by its
// uid and written by any signed-in user; nothing without a token. Tests push
// their own event text, patch nodes and drop the open streams. Nothing leaves
// the machine.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/cloud/JsonTree.h"
#include "platform/cloud/NetworkCloud.h"
#include "platform/core/Json.h"

namespace testing_support {

class LoopbackCloud {
 public:
  static constexpr const char* kKey = "test-key";
  static constexpr const char* kProject = "loopback-project";
  static constexpr const char* kAppId = "1:100000000001:android:0a1b2c3d4e5f";

  // How a link of a provider account that is on another user is refused.
  enum class ConflictForm { ErrorReply, InlineErrorMessage };

  LoopbackCloud() {
    accounts_.server.Post(R"(/v1/accounts:(\w+))",
                          [this](const httplib::Request& req, httplib::Response& res) { Accounts(req, res); });
    token_.server.Post("/v1/token", [this](const httplib::Request& req, httplib::Response& res) { Refresh(req, res); });
    database_.server.Get(R"(/(.*)\.json)", [this](const httplib::Request& req, httplib::Response& res) { Read(req, res); });
    database_.server.Put(R"(/(.*)\.json)", [this](const httplib::Request& req, httplib::Response& res) { Write(req, res); });
    config_.server.Post(R"(/v1/projects/([^/]+)/namespaces/firebase:fetch)",
                        [this](const httplib::Request& req, httplib::Response& res) { Fetch(req, res); });
    for (Host* h : {&accounts_, &token_, &database_, &config_}) {
      h->onMiss = [this] {
        std::lock_guard lock(mutex_);
        ++misrouted_;
      };
      h->Start();
    }
  }
  ~LoopbackCloud() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (Host* h : {&accounts_, &token_, &database_, &config_}) h->Stop();
  }

  std::string AccountsAddress() const { return accounts_.Address(); }
  std::string TokenAddress() const { return token_.Address(); }
  std::string DatabaseAddress() const { return database_.Address(); }
  std::string RemoteConfigAddress() const { return config_.Address(); }
  // Points a client at this server: the four hosts, the key, project and app id.
  void Configure(platform::cloud::NetworkCloudConfig& c) const {
    c.accountsAddress = AccountsAddress();
    c.tokenAddress = TokenAddress();
    c.databaseAddress = DatabaseAddress();
    c.remoteConfigAddress = RemoteConfigAddress();
    c.apiKey = kKey;
    c.projectId = kProject;
    c.appId = kAppId;
  }

  platform::Json Tree() {
    std::lock_guard lock(mutex_);
    return tree_;
  }
  void SetTree(platform::Json tree) {
    std::lock_guard lock(mutex_);
    tree_ = std::move(tree);
  }
  // Writes one node as another device would (its streams hear it).
  void WriteNode(const std::string& path, const platform::Json& value) {
    {
      std::lock_guard lock(mutex_);
      platform::cloud::WriteAt(tree_, path, value);
      if (tree_.is_null()) tree_ = platform::Json::object();
      for (auto& st : streams_) NotifyOne(*st, path, value);
    }
    wake_.notify_all();
  }
  // Answers reads of `path` with `text` as it is (a hostile or broken reply).
  void SetRawReply(const std::string& path, std::string text) {
    std::lock_guard lock(mutex_);
    rawReplies_[platform::cloud::JoinPath(platform::cloud::SplitPath(path))] = std::move(text);
  }
  int Count(const std::string& what) {
    std::lock_guard lock(mutex_);
    return counts_[what];
  }
  // Requests that reached a host without a route for them.
  int Misrouted() {
    std::lock_guard lock(mutex_);
    return misrouted_;
  }
  // The remote-configuration reply, sent after `delayMs`.
  void SetRemoteConfig(std::string reply, int delayMs = 0) {
    std::lock_guard lock(mutex_);
    remoteConfig_ = std::move(reply);
    remoteConfigDelayMs_ = delayMs;
  }
  std::string LastFetchPath() {
    std::lock_guard lock(mutex_);
    return lastFetchPath_;
  }
  platform::Json LastFetchBody() {
    std::lock_guard lock(mutex_);
    return lastFetchBody_;
  }
  void SetConflictForm(ConflictForm form) {
    std::lock_guard lock(mutex_);
    conflictForm_ = form;
  }
  // Every refresh token given so far stops working ("TOKEN_EXPIRED"), as after
  // a password change or an account disabled on the console.
  void RevokeRefreshTokens() {
    std::lock_guard lock(mutex_);
    for (auto& [token, uid] : refreshTokens_) revoked_[token] = uid;
    refreshTokens_.clear();
  }
  // Event streams open now; every stream opened so far is Count("stream").
  int OpenStreams() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(streams_.size());
  }
  // New streams send their first "put" and close, as a server that sheds them.
  void SetCloseStreamsAfterSnapshot(bool close) {
    std::lock_guard lock(mutex_);
    closeAfterSnapshot_ = close;
  }
  // Sends `text` as it is on every open stream of `path`.
  void Push(const std::string& path, const std::string& text) {
    {
      std::lock_guard lock(mutex_);
      for (auto& st : streams_)
        if (platform::cloud::SplitPath(st->path) == platform::cloud::SplitPath(path)) st->out.push_back(text);
    }
    wake_.notify_all();
  }
  // Writes `children` into the node at `path` as one update: a "patch" on
  // that node's streams, a "put" on the others it touches.
  void Patch(const std::string& path, const platform::Json& children) {
    {
      std::lock_guard lock(mutex_);
      for (auto& [k, v] : children.items()) platform::cloud::WriteAt(tree_, path + "/" + k, v);
      for (auto& st : streams_) {
        if (platform::cloud::SplitPath(st->path) == platform::cloud::SplitPath(path))
          st->out.push_back(Event("patch", {{"path", "/"}, {"data", children}}));
        else
          for (auto& [k, v] : children.items()) NotifyOne(*st, path + "/" + k, v);
      }
    }
    wake_.notify_all();
  }
  // Closes every open stream from the server's side, as a dropped connection.
  void DropStreams() {
    {
      std::lock_guard lock(mutex_);
      for (auto& st : streams_) st->close = true;
    }
    wake_.notify_all();
  }
  static std::string Event(const std::string& name, const platform::Json& data) {
    return "event: " + name + "\ndata: " + data.dump() + "\n\n";
  }

  // The seconds a new id token lasts, as the text the protocol sends.
  void SetTokenLifetime(std::string seconds) {
    std::lock_guard lock(mutex_);
    lifetime_ = std::move(seconds);
  }

 private:
  struct Host {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::function<void()> onMiss;  // a request for a path this host does not serve
    void Start() {
      server.set_error_handler([this](const httplib::Request&, httplib::Response& res) {
        if (res.status != 404 || !res.body.empty()) return;
        if (onMiss) onMiss();
        res.set_content(R"({"error":{"code":404,"message":"Not Found","status":"NOT_FOUND"}})", "application/json");
      });
      port = server.bind_to_any_port("127.0.0.1");
      thread = std::thread([this] { server.listen_after_bind(); });
      while (!server.is_running()) std::this_thread::yield();
    }
    void Stop() {
      server.stop();
      if (thread.joinable()) thread.join();
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
  };

  // The accounts and token services' error form.
  static void ServiceError(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(platform::Json{{"error",
                                    {{"code", status},
                                     {"message", message},
                                     {"errors", {{{"message", message}, {"domain", "global"}, {"reason", "invalid"}}}}}}}
                        .dump(),
                    "application/json");
  }
  // The database's error form.
  static void DatabaseError(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(platform::Json{{"error", message}}.dump(), "application/json");
  }
  static std::string ETagOf(const platform::Json& value) {
    return std::to_string(std::hash<std::string>{}(value.dump()));
  }
  std::string NewToken(const std::string& uid) {
    const std::string t = "id-" + std::to_string(++tokens_);
    idTokens_[t] = uid;
    return t;
  }
  platform::Json Session(const std::string& uid) {
    const std::string refresh = "rf-" + std::to_string(++tokens_);
    refreshTokens_[refresh] = uid;
    return {{"kind", "identitytoolkit#SignupNewUserResponse"},
            {"localId", uid},
            {"idToken", NewToken(uid)},
            {"refreshToken", refresh},
            {"expiresIn", lifetime_}};
  }
  static std::map<std::string, std::string> Form(const std::string& body) {
    std::map<std::string, std::string> out;
    httplib::Params params;
    httplib::detail::parse_query_text(body, params);
    for (auto& [k, v] : params) out[k] = v;
    return out;
  }

  void Accounts(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    const std::string op = req.matches[1];
    ++counts_[op];
    if (req.get_param_value("key") != kKey) return ServiceError(res, 400, "API key not valid. Please pass a valid API key.");
    const platform::Json body = platform::Json::parse(req.body, nullptr, false);
    if (!body.is_object()) return ServiceError(res, 400, "INVALID_JSON");
    if (op == "signUp") {
      const std::string uid = "user" + std::to_string(++users_);
      res.set_content(Session(uid).dump(), "application/json");
      return;
    }
    if (op == "update") {
      if (!idTokens_.count(body.value("idToken", ""))) return ServiceError(res, 400, "INVALID_ID_TOKEN");
      res.set_content(platform::Json{{"localId", idTokens_[body["idToken"]]}}.dump(), "application/json");
      return;
    }
    if (op != "signInWithIdp") {
      ++misrouted_;
      return ServiceError(res, 404, "Not Found");
    }
    auto form = Form(body.value("postBody", ""));
    const std::string provider = form["providerId"];
    const std::string federated = !form["id_token"].empty() ? form["id_token"] : form["access_token"];
    if (provider.empty() || federated.empty()) return ServiceError(res, 400, "INVALID_IDP_RESPONSE : no credential");
    const std::string link = provider + "|" + federated;
    std::string uid;
    if (body.contains("idToken")) {
      auto it = idTokens_.find(body.value("idToken", ""));
      if (it == idTokens_.end()) return ServiceError(res, 400, "INVALID_ID_TOKEN");
      if (links_.count(link) && links_[link] != it->second) {
        if (conflictForm_ == ConflictForm::ErrorReply) return ServiceError(res, 400, "FEDERATED_USER_ID_ALREADY_LINKED");
        // The 2xx form: the provider's side of the reply, and the refusal as a member.
        res.set_content(platform::Json{{"kind", "identitytoolkit#VerifyAssertionResponse"},
                                       {"federatedId", federated},
                                       {"providerId", provider},
                                       {"errorMessage", "FEDERATED_USER_ID_ALREADY_LINKED"}}
                            .dump(),
                        "application/json");
        return;
      }
      uid = it->second;
    } else if (links_.count(link)) {
      uid = links_[link];
    } else {
      uid = "user" + std::to_string(++users_);
    }
    links_[link] = uid;
    platform::Json reply = Session(uid);
    reply["kind"] = "identitytoolkit#VerifyAssertionResponse";
    reply["providerId"] = provider;
    reply["federatedId"] = federated;
    reply["displayName"] = federated;
    res.set_content(reply.dump(), "application/json");
  }

  void Fetch(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    ++counts_["fetch"];
    lastFetchPath_ = req.path;
    lastFetchBody_ = platform::Json::parse(req.body, nullptr, false);
    if (req.get_param_value("key") != kKey) return ServiceError(res, 400, "API key not valid. Please pass a valid API key.");
    const std::string reply = remoteConfig_;
    const int delay = remoteConfigDelayMs_;
    lock.unlock();
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    res.set_content(reply, "application/json");
  }

  void Refresh(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    ++counts_["token"];
    if (req.get_param_value("key") != kKey) return ServiceError(res, 400, "API key not valid. Please pass a valid API key.");
    auto form = Form(req.body);
    if (form["grant_type"] != "refresh_token") return ServiceError(res, 400, "INVALID_GRANT_TYPE");
    if (form["refresh_token"].empty()) return ServiceError(res, 400, "MISSING_REFRESH_TOKEN");
    if (revoked_.count(form["refresh_token"])) return ServiceError(res, 400, "TOKEN_EXPIRED");
    auto it = refreshTokens_.find(form["refresh_token"]);
    if (it == refreshTokens_.end()) return ServiceError(res, 400, "INVALID_REFRESH_TOKEN");
    res.set_content(platform::Json{{"expires_in", lifetime_},
                                   {"token_type", "Bearer"},
                                   {"refresh_token", it->first},
                                   {"id_token", NewToken(it->second)},
                                   {"user_id", it->second},
                                   {"project_id", "100000000001"}}
                        .dump(),
                    "application/json");
  }

  // The uid of the request's token, empty without one; false for an unknown token.
  bool Caller(const httplib::Request& req, std::string& uid) {
    const std::string token = req.get_param_value("auth");
    uid.clear();
    if (token.empty()) return true;
    auto it = idTokens_.find(token);
    if (it == idTokens_.end()) return false;
    uid = it->second;
    return true;
  }
  static bool Allowed(const std::string& path, const std::string& uid, bool write) {
    auto segs = platform::cloud::SplitPath(path);
    if (uid.empty() || segs.empty()) return false;
    if (segs.size() == 1) return segs[0] == "user-scores" && !write;
    if (segs[0] == "users" || segs[0] == "user-scores" || segs[0] == "user-friends") return segs[1] == uid;
    if (segs[0] == "user-messages") return write || segs[1] == uid;
    return false;
  }

  void Read(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    ++counts_["GET"];
    std::string uid;
    const std::string path = req.matches[1];
    if (!Caller(req, uid)) return DatabaseError(res, 401, "Auth token is expired");
    if (!Allowed(path, uid, false)) return DatabaseError(res, 401, "Permission denied");
    if (auto raw = rawReplies_.find(platform::cloud::JoinPath(platform::cloud::SplitPath(path))); raw != rawReplies_.end())
      return res.set_content(raw->second, "application/json");
    platform::Json value = platform::cloud::ReadAt(tree_, path);
    if (req.get_header_value("Accept") == "text/event-stream") return Listen(res, path, value);
    if (req.get_header_value("X-Firebase-ETag") == "true") res.set_header("ETag", ETagOf(value));
    if (req.has_param("orderBy")) {
      platform::cloud::Query q;
      const platform::Json order = platform::Json::parse(req.get_param_value("orderBy"), nullptr, false);
      if (!order.is_string()) return DatabaseError(res, 400, "orderBy must be a valid JSON encoded path");
      if (order.get<std::string>() != "$key") q.orderByChild = order.get<std::string>();
      if (req.has_param("startAt")) q.startAt = platform::Json::parse(req.get_param_value("startAt"));
      if (req.has_param("endAt")) q.endAt = platform::Json::parse(req.get_param_value("endAt"));
      if (req.has_param("limitToLast")) q.limitToLast = std::stoi(req.get_param_value("limitToLast"));
      if (req.has_param("limitToFirst")) q.limitToFirst = std::stoi(req.get_param_value("limitToFirst"));
      value = platform::cloud::MakeSnapshot("", value, &q).value;
    }
    res.set_content(value.dump(), "application/json");
  }

  void Write(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    ++counts_["PUT"];
    std::string uid;
    const std::string path = req.matches[1];
    if (!Caller(req, uid)) return DatabaseError(res, 401, "Auth token is expired");
    if (!Allowed(path, uid, true)) return DatabaseError(res, 401, "Permission denied");
    const platform::Json value = platform::Json::parse(req.body, nullptr, false);
    if (value.is_discarded()) return DatabaseError(res, 400, "Invalid data; couldn't parse JSON object, array, or value.");
    if (req.has_header("if-match")) {
      const platform::Json current = platform::cloud::ReadAt(tree_, path);
      if (req.get_header_value("if-match") != ETagOf(current)) {
        ++counts_["stale"];
        res.status = 412;
        res.set_header("ETag", ETagOf(current));
        res.set_content(current.dump(), "application/json");
        return;
      }
    }
    platform::cloud::WriteAt(tree_, path, value);
    if (tree_.is_null()) tree_ = platform::Json::object();
    for (auto& st : streams_) NotifyOne(*st, path, value);
    wake_.notify_all();
    // The version of the node as stored (nulls inside it are no data).
    if (req.get_header_value("X-Firebase-ETag") == "true") res.set_header("ETag", ETagOf(platform::cloud::ReadAt(tree_, path)));
    res.set_content(value.dump(), "application/json");
  }

  struct Stream {
    std::string path;
    std::deque<std::string> out;
    bool close = false;
    bool closeWhenSent = false;
  };

  // A write of `value` at `path` as the stream of `st` tells it (under lock).
  void NotifyOne(Stream& st, const std::string& path, const platform::Json& value) {
    const auto at = platform::cloud::SplitPath(path), mine = platform::cloud::SplitPath(st.path);
    if (at.size() >= mine.size() && std::equal(mine.begin(), mine.end(), at.begin())) {
      std::string rel;
      for (size_t i = mine.size(); i < at.size(); ++i) rel += "/" + at[i];
      st.out.push_back(Event("put", {{"path", rel.empty() ? "/" : rel}, {"data", value}}));
    } else if (mine.size() > at.size() && std::equal(at.begin(), at.end(), mine.begin())) {
      st.out.push_back(Event("put", {{"path", "/"}, {"data", platform::cloud::ReadAt(tree_, st.path)}}));
    }
  }

  // Serves an event stream until the client goes, the test drops it or the
  // server stops (under lock).
  void Listen(httplib::Response& res, const std::string& path, const platform::Json& value) {
    ++counts_["stream"];
    auto st = std::make_shared<Stream>();
    st->path = path;
    st->out.push_back(Event("put", {{"path", "/"}, {"data", value}}));
    st->closeWhenSent = closeAfterSnapshot_;
    streams_.push_back(st);
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, st](size_t, httplib::DataSink& sink) {
          std::unique_lock lock(mutex_);
          wake_.wait_for(lock, std::chrono::milliseconds(50), [&] { return stopping_ || st->close || !st->out.empty(); });
          if (stopping_ || st->close) return false;
          std::string text;
          for (auto& e : st->out) text += e;
          st->out.clear();
          if (st->closeWhenSent && !text.empty()) st->close = true;
          lock.unlock();
          // A comment when there is nothing to say: a client that left is noticed.
          if (text.empty()) text = ":\n";
          return sink.write(text.data(), text.size());
        },
        [this, st](bool) {
          std::lock_guard lock(mutex_);
          std::erase(streams_, st);
        });
  }

  Host accounts_, token_, database_, config_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool closeAfterSnapshot_ = false;
  ConflictForm conflictForm_ = ConflictForm::ErrorReply;
  std::vector<std::shared_ptr<Stream>> streams_;
  platform::Json tree_ = platform::Json::object();
  std::map<std::string, std::string> idTokens_, refreshTokens_, revoked_, links_, rawReplies_;
  std::map<std::string, int> counts_;
  int misrouted_ = 0;
  std::string lifetime_ = "3600";
  std::string remoteConfig_ = R"({"state":"NO_TEMPLATE"})", lastFetchPath_;
  platform::Json lastFetchBody_;
  int remoteConfigDelayMs_ = 0;
  int tokens_ = 0, users_ = 0;
};

}  // namespace testing_support
