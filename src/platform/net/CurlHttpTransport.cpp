#include "platform/net/CurlHttpTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/core/Log.h"

namespace platform {

struct CurlHttpTransport::Transfer {
  uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::vector<uint8_t> body;  // kept alive for curl while the upload runs
  DataSink sink;
  HttpHeaders replyHeaders;
  bool sinkRefused = false;
  long replyStatus = 0;  // of the reply whose headers came last
  uint64_t maxBytes = 0;
  bool aborted = false;
  std::string what;  // method and address without parameters, for the log
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
};

namespace {

CURLM* Multi(void* p) { return static_cast<CURLM*>(p); }

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<CurlHttpTransport::Transfer*>(user);
  const size_t n = size * count;
  if (t->aborted) return CURL_WRITEFUNC_ERROR;
  if (n == 0) return 0;
  // A redirect's own body is nobody's data: the client decides where to go next.
  if (IsRedirectStatus(t->replyStatus)) return n;
  bool accepted = false;
  try {
    accepted = !t->sink || t->sink(t->replyStatus, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data), n));
  } catch (const std::exception& e) {
    Log::Error(std::string("HTTP body handler failed: ") + e.what());
  }
  if (!accepted) {
    t->sinkRefused = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<CurlHttpTransport::Transfer*>(user);
  const size_t n = size * count;
  std::string_view line = Trim(std::string_view(data, n));
  if (line.starts_with("HTTP/")) {
    // A new reply begins (an interim reply): only the last counts.
    t->replyHeaders.clear();
    t->replyStatus = 0;
    if (auto space = line.find(' '); space != std::string_view::npos) {
      std::string_view code = line.substr(space + 1, 3);
      long status = 0;
      for (char c : code) status = (c >= '0' && c <= '9') ? status * 10 + (c - '0') : -1000000;
      t->replyStatus = status > 0 ? status : 0;
    }
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    t->replyHeaders.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
  }
  return n;
}

// An address for the log: its parameters may carry tokens and keys.
std::string WithoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

HttpResponse MakeFailure(HttpError error, std::string text) {
  HttpResponse r;
  r.error = error;
  r.errorText = std::move(text);
  return r;
}

}  // namespace

CurlHttpTransport::CurlHttpTransport() {
  GlobalInit();
  multi_ = curl_multi_init();
  if (!multi_) Log::Error("HTTP: curl could not be set up; every request will fail");
}

CurlHttpTransport::~CurlHttpTransport() {
  for (auto& [id, t] : transfers_)
    if (multi_) curl_multi_remove_handle(Multi(multi_), t->easy);
  transfers_.clear();
  if (multi_) curl_multi_cleanup(Multi(multi_));
}

void CurlHttpTransport::Begin(uint64_t id, const HttpRequest& request, DataSink sink, double /*nowSeconds*/) {
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->sink = std::move(sink);
  t->easy = multi_ ? curl_easy_init() : nullptr;
  if (!t->easy) {
    failedAtStart_.push_back({id, MakeFailure(HttpError::ConnectionError, "HTTP transport is not available")});
    return;
  }
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  // Redirects are the client's to judge (HttpSystem): curl follows none.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Addresses come from the backend's replies: nothing but the web.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  if (request.timeoutSeconds > 0) {
    long ms = std::max(1L, static_cast<long>(request.timeoutSeconds * 1000.0));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms);
  }
  if (request.maxResponseBytes > 0) {
    // A reply that announces a longer body is refused before any of it comes.
    t->maxBytes = request.maxResponseBytes;
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxResponseBytes));
  }

  const bool upload = request.method == HttpMethod::Post || request.method == HttpMethod::Put;
  if (upload) {
    t->body = request.body;
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.empty() ? "" : reinterpret_cast<const char*>(t->body.data()));
    if (request.method == HttpMethod::Put) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }

  for (const auto& [name, value] : request.headers) {
    // "Name:" would remove a header; "Name;" sends it with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    t->headers = curl_slist_append(t->headers, line.c_str());
  }
  // Only what the caller asked for: no form content type on bodiless posts,
  // no interim "100 Continue" round trip.
  if (upload && !request.GetHeader("Content-Type")) t->headers = curl_slist_append(t->headers, "Content-Type:");
  t->headers = curl_slist_append(t->headers, "Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

  t->what = std::string(HttpMethodName(request.method)) + " " + WithoutQuery(request.url);
  if (stepping_) {
    // Asked from inside curl's own callbacks (a body handler that sends a
    // request): curl refuses a handle added now, so it is added once the
    // step is over.
    deferredAdds_.push_back(std::move(t));
    return;
  }
  Add(std::move(t));
}

void CurlHttpTransport::Add(std::unique_ptr<Transfer> t) {
  const CURLMcode code = curl_multi_add_handle(Multi(multi_), t->easy);
  if (code != CURLM_OK) {
    Log::Error("HTTP: " + t->what + " could not be started: " + curl_multi_strerror(code));
    failedAtStart_.push_back({t->id, MakeFailure(HttpError::ConnectionError, "HTTP transfer could not be started")});
    return;
  }
  const uint64_t id = t->id;
  transfers_.emplace(id, std::move(t));
}

void CurlHttpTransport::Remove(uint64_t id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(Multi(multi_), it->second->easy);
  transfers_.erase(it);
}

void CurlHttpTransport::Abort(uint64_t id) {
  std::erase_if(failedAtStart_, [id](const Finished& f) { return f.id == id; });
  std::erase_if(deferredAdds_, [id](const std::unique_ptr<Transfer>& t) { return t->id == id; });
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  if (stepping_) {
    // Inside curl's own callbacks a handle must not be removed: stop its data
    // now and remove it once the step is over.
    it->second->aborted = true;
    deferredAborts_.push_back(id);
    return;
  }
  Remove(id);
}

void CurlHttpTransport::Step(double /*nowSeconds*/, std::vector<Finished>& finished) {
  for (auto& f : failedAtStart_) finished.push_back(std::move(f));
  failedAtStart_.clear();
  if (!multi_ || transfers_.empty()) return;

  stepping_ = true;
  int running = 0;
  curl_multi_perform(Multi(multi_), &running);
  stepping_ = false;

  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    if (!t || t->aborted) continue;
    HttpResponse r;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    r.statusCode = status;
    r.headers = std::move(t->replyHeaders);
    const CURLcode code = msg->data.result;
    if (code == CURLE_OK) {
      r.error = HttpError::None;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      r.error = HttpError::Timeout;
      r.errorText = "Request timeout";
    } else if (code == CURLE_FILESIZE_EXCEEDED) {
      r.error = HttpError::DataProcessingError;
      r.errorText = "The reply is larger than " + std::to_string(t->maxBytes) + " bytes";
    } else if (code == CURLE_WRITE_ERROR && t->sinkRefused) {
      r.error = HttpError::DataProcessingError;
      r.errorText = "The download handler refused the data";
    } else if (code == CURLE_COULDNT_RESOLVE_HOST) {
      r.error = HttpError::ConnectionError;
      r.errorText = "Cannot resolve destination host";
    } else if (code == CURLE_COULDNT_CONNECT) {
      r.error = HttpError::ConnectionError;
      r.errorText = "Cannot connect to destination host";
    } else {
      r.error = HttpError::ConnectionError;
      r.errorText = t->errorBuffer[0] ? std::string(t->errorBuffer) : std::string(curl_easy_strerror(code));
    }
    finished.push_back({t->id, std::move(r)});
    Remove(t->id);
  }

  for (uint64_t id : deferredAborts_) Remove(id);
  deferredAborts_.clear();
  // Requests begun inside the step's callbacks: started now, their failures
  // reported with the next step.
  auto adds = std::move(deferredAdds_);
  deferredAdds_.clear();
  for (auto& t : adds) Add(std::move(t));
}

void CurlHttpTransport::WaitForActivity(int maxMilliseconds) {
  if (!multi_ || transfers_.empty() || maxMilliseconds <= 0) return;
  int fds = 0;
  curl_multi_poll(Multi(multi_), nullptr, 0, maxMilliseconds, &fds);
}

}  // namespace platform
