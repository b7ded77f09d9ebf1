#pragma once
// A loopback stand-in for the hosted authentication service and realtime
// database, speaking their REST protocols on 127.0.0.1: anonymous sign-up,
// provider sign-in and linking (a provider account on another user answers
// "FEDERATED_USER_ID_ALREADY_LINKED"), profile update, token refresh, and
// "<path>.json" reads and writes with the id token, with the deployment rules
// for "users/{uid}" (own only; nothing without a token). Ordered queries take
// orderBy/startAt/endAt/limitToLast. A GET with "Accept: text/event-stream"
// is a listener's event stream: a "put" of the node, then a "put" for every
// write under or above it; tests push their own event text, patch nodes and
// drop the open streams. Nothing leaves the machine.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/cloud/JsonTree.h"
#include "platform/core/Json.h"

namespace testing_support {

class LoopbackCloud {
 public:
  static constexpr const char* kKey = "test-key";

  LoopbackCloud() {
    server_.Post(R"(/v1/accounts:(\w+))", [this](const httplib::Request& req, httplib::Response& res) { Auth(req, res); });
    server_.Post(R"(/v1/projects/([^/]+)/namespaces/firebase:fetch)",
                 [this](const httplib::Request& req, httplib::Response& res) { Fetch(req, res); });
    server_.Post("/v1/token", [this](const httplib::Request& req, httplib::Response& res) { Refresh(req, res); });
    server_.Get(R"(/db/(.*)\.json)", [this](const httplib::Request& req, httplib::Response& res) { Read(req, res); });
    server_.Put(R"(/db/(.*)\.json)", [this](const httplib::Request& req, httplib::Response& res) { Write(req, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LoopbackCloud() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    server_.stop();
    thread_.join();
  }

  std::string AuthAddress() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::string DatabaseAddress() const { return AuthAddress() + "db/"; }

  platform::Json Tree() {
    std::lock_guard lock(mutex_);
    return tree_;
  }
  void SetTree(platform::Json tree) {
    std::lock_guard lock(mutex_);
    tree_ = std::move(tree);
  }
  int Count(const std::string& what) {
    std::lock_guard lock(mutex_);
    return counts_[what];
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
  // Event streams open now; every stream opened so far is Count("stream").
  int OpenStreams() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(streams_.size());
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

  // The seconds a new id token lasts ("60" makes every use refresh it).
  void SetTokenLifetime(std::string seconds) {
    std::lock_guard lock(mutex_);
    lifetime_ = std::move(seconds);
  }

 private:
  static void Error(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(platform::Json{{"error", {{"code", status}, {"message", message}}}}.dump(), "application/json");
  }
  std::string NewToken(const std::string& uid) {
    const std::string t = "id-" + std::to_string(++tokens_);
    idTokens_[t] = uid;
    return t;
  }
  platform::Json Session(const std::string& uid) {
    const std::string refresh = "rf-" + std::to_string(++tokens_);
    refreshTokens_[refresh] = uid;
    return {{"localId", uid}, {"idToken", NewToken(uid)}, {"refreshToken", refresh}, {"expiresIn", lifetime_}};
  }
  static std::map<std::string, std::string> Form(const std::string& body) {
    std::map<std::string, std::string> out;
    httplib::Params params;
    httplib::detail::parse_query_text(body, params);
    for (auto& [k, v] : params) out[k] = v;
    return out;
  }

  void Auth(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    const std::string op = req.matches[1];
    ++counts_[op];
    if (req.get_param_value("key") != kKey) return Error(res, 400, "API key not valid. Please pass a valid API key.");
    const platform::Json body = platform::Json::parse(req.body, nullptr, false);
    if (!body.is_object()) return Error(res, 400, "INVALID_JSON");
    if (op == "signUp") {
      const std::string uid = "user" + std::to_string(++users_);
      res.set_content(Session(uid).dump(), "application/json");
      return;
    }
    if (op == "update") {
      if (!idTokens_.count(body.value("idToken", ""))) return Error(res, 400, "INVALID_ID_TOKEN");
      res.set_content(platform::Json{{"localId", idTokens_[body["idToken"]]}}.dump(), "application/json");
      return;
    }
    if (op != "signInWithIdp") return Error(res, 404, "NOT_FOUND");
    auto form = Form(body.value("postBody", ""));
    const std::string provider = form["providerId"];
    const std::string federated = !form["id_token"].empty() ? form["id_token"] : form["access_token"];
    if (provider.empty() || federated.empty()) return Error(res, 400, "INVALID_IDP_RESPONSE");
    const std::string link = provider + "|" + federated;
    std::string uid;
    if (body.contains("idToken")) {
      auto it = idTokens_.find(body.value("idToken", ""));
      if (it == idTokens_.end()) return Error(res, 400, "INVALID_ID_TOKEN");
      if (links_.count(link) && links_[link] != it->second) return Error(res, 400, "FEDERATED_USER_ID_ALREADY_LINKED");
      uid = it->second;
    } else if (links_.count(link)) {
      uid = links_[link];
    } else {
      uid = "user" + std::to_string(++users_);
    }
    links_[link] = uid;
    platform::Json reply = Session(uid);
    reply["providerId"] = provider;
    reply["federatedId"] = federated;
    reply["displayName"] = federated;
    res.set_content(reply.dump(), "application/json");
  }

  void Fetch(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    ++counts_["fetch"];
    lastFetchPath_ = req.path;
    if (req.get_param_value("key") != kKey) return Error(res, 400, "API key not valid. Please pass a valid API key.");
    const std::string reply = remoteConfig_;
    const int delay = remoteConfigDelayMs_;
    lock.unlock();
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    res.set_content(reply, "application/json");
  }

  void Refresh(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    ++counts_["token"];
    if (req.get_param_value("key") != kKey) return Error(res, 400, "API key not valid. Please pass a valid API key.");
    auto form = Form(req.body);
    auto it = refreshTokens_.find(form["refresh_token"]);
    if (form["grant_type"] != "refresh_token" || it == refreshTokens_.end()) return Error(res, 400, "INVALID_REFRESH_TOKEN");
    res.set_content(platform::Json{{"id_token", NewToken(it->second)},
                                   {"refresh_token", it->first},
                                   {"expires_in", lifetime_},
                                   {"user_id", it->second}}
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
  static bool Allowed(const std::string& path, const std::string& uid) {
    auto segs = platform::cloud::SplitPath(path);
    if (uid.empty() || segs.size() < 2) return segs.size() == 1 && segs[0] == "user-scores" && !uid.empty();
    if (segs[0] == "users") return segs[1] == uid;
    return segs[0] == "user-scores" && (segs[1] == uid);
  }

  void Read(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    ++counts_["GET"];
    std::string uid;
    const std::string path = req.matches[1];
    if (!Caller(req, uid)) return Error(res, 401, "Auth token is expired");
    if (!Allowed(path, uid)) return Error(res, 401, "Permission denied");
    platform::Json value = platform::cloud::ReadAt(tree_, path);
    if (req.get_header_value("Accept") == "text/event-stream") return Listen(res, path, value);
    if (req.has_param("orderBy")) {
      platform::cloud::Query q;
      const std::string order = platform::Json::parse(req.get_param_value("orderBy"), nullptr, false).get<std::string>();
      if (order != "$key") q.orderByChild = order;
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
    if (!Caller(req, uid)) return Error(res, 401, "Auth token is expired");
    if (!Allowed(path, uid)) return Error(res, 401, "Permission denied");
    const platform::Json value = platform::Json::parse(req.body, nullptr, false);
    if (value.is_discarded()) return Error(res, 400, "Invalid data; couldn't parse JSON object");
    platform::cloud::WriteAt(tree_, path, value);
    if (tree_.is_null()) tree_ = platform::Json::object();
    for (auto& st : streams_) NotifyOne(*st, path, value);
    wake_.notify_all();
    res.set_content(value.dump(), "application/json");
  }

  struct Stream {
    std::string path;
    std::deque<std::string> out;
    bool close = false;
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

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::vector<std::shared_ptr<Stream>> streams_;
  platform::Json tree_ = platform::Json::object();
  std::map<std::string, std::string> idTokens_, refreshTokens_, links_;
  std::map<std::string, int> counts_;
  std::string lifetime_ = "3600";
  std::string remoteConfig_ = R"({"state":"NO_TEMPLATE"})", lastFetchPath_;
  int remoteConfigDelayMs_ = 0;
  int tokens_ = 0, users_ = 0;
};

}  // namespace testing_support
