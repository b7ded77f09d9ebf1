/*
 * Carries each request from Send or Stream to its completion callback. Start chooses a body
 * target, which decides where the reply's bytes go, files the request in pending_ under its id,
 * and either begins a transfer or queues the work in local_ or localFiles_. OnPlatformEvents
 * collects the results of those queues and of the transport's step, and passes them to Finish.
 * Finish either begins the next redirect hop under the same id or settles the target, fills in the
 * response and completes the operation. An entry stays in pending_ until that moment, even after
 * an abort.
 */
#include "platform/net/Http.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/net/CurlHttpTransport.h"
#include "platform/storage/Files.h"

namespace platform {

namespace {

// The comma expression drops the result of Add; the constant exists so that the registration runs
// during static initialization.
const bool kRegistered =
    (EngineSystems::Add("net", [](Engine& e) { return std::make_unique<HttpSystem>(e); }), true);

// Starts at 1, so 0 remains the id of an operation that no HttpSystem ever started.
std::atomic<uint64_t> gNextId{1};

// Gives an empty string, not null, for a status outside the table, so the caller can test the
// first character.
const char* ReasonPhrase(long status) {
  static const std::pair<long, const char*> table[] = {
      {400, "Bad Request"},         {401, "Unauthorized"},          {403, "Forbidden"},
      {404, "Not Found"},           {405, "Method Not Allowed"},    {408, "Request Timeout"},
      {409, "Conflict"},            {410, "Gone"},                  {413, "Payload Too Large"},
      {415, "Unsupported Media Type"}, {429, "Too Many Requests"},  {500, "Internal Server Error"},
      {501, "Not Implemented"},     {502, "Bad Gateway"},           {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
  };
  for (auto& [code, text] : table)
    if (code == status) return text;
  return "";
}

// 404 gives "HTTP/1.1 404 Not Found", while an unlisted 418 gives "HTTP/1.1 418" without a
// trailing space. The protocol prefix is fixed text and does not reflect the version used on the
// wire.
std::string ProtocolErrorText(long status) {
  std::string text = "HTTP/1.1 " + std::to_string(status);
  if (const char* reason = ReasonPhrase(status); *reason) text += std::string(" ") + reason;
  return text;
}

HttpResponse Failure(HttpError error, std::string text) {
  HttpResponse r;
  r.error = error;
  r.errorText = std::move(text);
  return r;
}

// Compares whole path components after resolving links and "..", so /database does not pass as
// being inside /data, which a plain string prefix test would allow. A path that cannot be resolved
// counts as outside.
bool IsInside(const std::filesystem::path& folder, const std::filesystem::path& file) {
  std::error_code ec;
  auto root = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return false;
  auto full = std::filesystem::weakly_canonical(file, ec);
  if (ec) return false;
  auto r = root.begin(), f = full.begin();
  for (; r != root.end(); ++r, ++f) {
    if (r->empty()) continue;  // a trailing separator
    if (f == full.end() || *r != *f) return false;
  }
  return true;
}

std::string FormatSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

// Keeps a throwing callback from leaving the delivery loop in OnPlatformEvents; the results after
// it exist only in that loop's local list and would be lost.
void CompleteSafely(HttpOperation& op) {
  try {
    op.Complete();
  } catch (const std::exception& e) {
    Log::Error(std::string("HTTP completion callback failed: ") + e.what());
  } catch (...) {
    Log::Error("HTTP completion callback failed");
  }
}

}  // namespace

// ---------------------------------------------------------------- body targets

struct HttpSystem::BodyTarget {
  virtual ~BodyTarget() = default;
  // What the reply's body may hold; 0 for no limit. `received` counts the bytes
  // of the current reply; `tooLarge` is set once the limit was passed.
  uint64_t limit = 0;
  uint64_t received = 0;
  bool tooLarge = false;
  // Engine time of the latest chunk (or of the transfer's start).
  double lastDataAt = 0;
  // Counts a chunk against the limit, then hands it on.
  virtual bool Accept(long /*status*/, std::span<const uint8_t> chunk) {
    // The chunk that passes the limit is refused whole: with a limit of 100 and 90 bytes received,
    // a chunk of 20 makes 110 and none of it is stored. Reaching exactly 100 is still accepted.
    received += chunk.size();
    if (limit && received > limit) {
      tooLarge = true;
      return false;
    }
    return Receive(chunk);
  }
  virtual bool Receive(std::span<const uint8_t> chunk) = 0;
  // The request succeeded: finish the body. False (with a reason) when that failed.
  virtual bool Complete(std::string& /*error*/) { return true; }
  // Drops a partial body after a failure. Overrides must tolerate a repeated call, since
  // FileTarget's destructor calls it again after Finish did.
  virtual void Discard() {}
  // The body as kept in memory, if this target keeps it there.
  virtual std::vector<uint8_t> TakeBytes() { return {}; }
};

namespace {

struct MemoryTarget final : HttpSystem::BodyTarget {
  std::vector<uint8_t> bytes;
  bool Receive(std::span<const uint8_t> chunk) override {
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    return true;
  }
  std::vector<uint8_t> TakeBytes() override { return std::move(bytes); }
};

// Streams into a temporary file beside the target and renames it over the
// target only on success, so a failed download leaves the old file alone.
struct FileTarget final : HttpSystem::BodyTarget {
  // A non-empty temp means there may be a file to remove; Discard relies on that.
  std::filesystem::path target, temp;
  std::FILE* file = nullptr;

  bool Open(const std::filesystem::path& path) {
    // The process id separates processes and the counter separates downloads within one, so two
    // downloads of a.zip can run together, as .a.zip.part.1234.0 and .a.zip.part.1234.1.
    static std::atomic<uint32_t> counter{0};
    target = path;
    // The temporary file must sit in the target's own folder, because a rename does not work
    // across file systems.
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    temp = folder / ("." + path.filename().string() + ".part." + std::to_string(::getpid()) + "." +
                     std::to_string(counter.fetch_add(1)));
    // The x flag makes the open fail when the name already exists, instead of truncating that
    // file.
    file = std::fopen(temp.c_str(), "wbx");
    return file != nullptr;
  }
  ~FileTarget() override { Discard(); }
  bool Receive(std::span<const uint8_t> chunk) override {
    // A short write, such as on a full disk, returns false and so stops the transfer.
    return file && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
  }
  bool Complete(std::string& error) override {
    if (!file) return false;
    // Flushes the C buffer first, then forces the data to disk, both before the rename; otherwise
    // a crash could leave the target's name on incomplete contents.
    bool ok = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    // fclose stands on the left of && so that the file is closed even when the flush failed; its
    // own failure counts too, as it may report a late write error.
    ok = std::fclose(file) == 0 && ok;
    file = nullptr;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, target, ec);
    if (!ok || ec) {
      error = "Cannot write " + target.string();
      std::filesystem::remove(temp, ec);
      return false;
    }
    // The temporary name no longer exists after the rename; clearing it leaves the destructor's
    // Discard with nothing to do.
    temp.clear();
    return true;
  }
  void Discard() override {
    if (file) std::fclose(file);
    file = nullptr;
    if (!temp.empty()) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      temp.clear();
    }
  }
};

// A streamed reply: the body of a successful reply goes to the caller chunk by
// chunk and is not kept, with no size limit; an error reply's body is kept in
// memory (within the request's limit) for the completion to read.
struct StreamTarget final : HttpSystem::BodyTarget {
  std::function<bool(std::span<const uint8_t>)> onData;
  uint64_t errorLimit = kDefaultMaxResponseBytes;
  std::vector<uint8_t> errorBody;
  bool Accept(long status, std::span<const uint8_t> chunk) override {
    // Integer division makes 200 to 299 the successful range; chunks of any other status are
    // gathered in errorBody and do not reach onData.
    if (status / 100 != 2) {
      if (errorBody.size() + chunk.size() > errorLimit) {
        tooLarge = true;
        // Start sets no limit on a streamed target, so it is filled in here for the message Finish
        // builds from it.
        limit = errorLimit;
        return false;
      }
      errorBody.insert(errorBody.end(), chunk.begin(), chunk.end());
      return true;
    }
    received += chunk.size();
    try {
      return !onData || onData(chunk);
    } catch (const std::exception& e) {
      Log::Error(std::string("HTTP stream handler failed: ") + e.what());
      return false;
    }
  }
  bool Receive(std::span<const uint8_t>) override { return true; }
  std::vector<uint8_t> TakeBytes() override { return std::move(errorBody); }
};

// Passes the body to a caller's DownloadHandler. Once Complete has run, even if it failed, `ended`
// keeps Discard from reaching the handler, so the handler sees one ending or the other.
struct HandlerTarget final : HttpSystem::BodyTarget {
  std::shared_ptr<DownloadHandler> handler;
  bool ended = false;
  explicit HandlerTarget(std::shared_ptr<DownloadHandler> h) : handler(std::move(h)) {}
  bool Receive(std::span<const uint8_t> chunk) override {
    const size_t limit = handler->MaxChunkSize();
    try {
      while (!chunk.empty()) {
        // Splits to the handler's maximum: 10000 bytes with a maximum of 4096 arrive as 4096, 4096
        // and 1808. A maximum of 0 passes the chunk on whole.
        size_t n = limit ? std::min(limit, chunk.size()) : chunk.size();
        if (!handler->ReceiveData(chunk.first(n))) return false;
        chunk = chunk.subspan(n);
      }
      return true;
    } catch (const std::exception& e) {
      Log::Error(std::string("HTTP download handler failed: ") + e.what());
      return false;
    }
  }
  bool Complete(std::string& error) override {
    ended = true;
    try {
      handler->CompleteContent();
      error = handler->CompletionError();
      // A handler reports failure through a non-empty CompletionError; Finish then turns the
      // success into a data-processing error with that text.
      return error.empty();
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }
  void Discard() override {
    if (ended) return;
    ended = true;
    try {
      handler->Discard();
    } catch (const std::exception& e) {
      Log::Error(std::string("HTTP download handler failed: ") + e.what());
    }
  }
};

}  // namespace

// ---------------------------------------------------------------- operation

void HttpOperation::Abort() {
  if (isDone) return;
  if (HttpSystem* sys = Http::System()) sys->Abort(id_);
}

// ---------------------------------------------------------------- system

HttpSystem::HttpSystem(Engine& engine) : engine_(engine), transport_(engine.options().httpTransport) {
  if (!transport_) transport_ = std::make_shared<CurlHttpTransport>();
}

HttpSystem::~HttpSystem() {
  // The engine is going away: transfers stop, and nobody is called back.
  for (auto& [id, p] : pending_) {
    // The transport is shared and can outlive this system, while its sinks hold a pointer to it,
    // so running transfers must be dropped here.
    if (p.inTransport) transport_->Abort(id);
    p.target->Discard();
    p.op->response = Failure(HttpError::ConnectionError, "Request aborted");
    // Cleared before Complete, so the caller's callback does not run, yet whoever holds the
    // operation still finds it ended with a response.
    p.op->completed = nullptr;
    p.op->Complete();
  }
  pending_.clear();
}

std::shared_ptr<HttpOperation> HttpSystem::Send(HttpRequest request, std::function<void(HttpOperation&)> onDone) {
  return Start(std::move(request), std::move(onDone), {});
}

std::shared_ptr<HttpOperation> HttpSystem::Stream(HttpRequest request,
                                                  std::function<bool(std::span<const uint8_t>)> onData,
                                                  std::function<void(HttpOperation&)> onDone) {
  request.downloadHandler.reset();
  request.downloadPath.clear();
  // Start takes an empty function to mean "not a stream", so a missing handler is replaced by one
  // that accepts and drops the data.
  if (!onData) onData = [](std::span<const uint8_t>) { return true; };
  return Start(std::move(request), std::move(onDone), std::move(onData));
}

// Failures already known here are queued in local_ rather than completed, so the caller holds the
// operation before its callback runs. The time-out test is written as !(x > 0) so that zero,
// negative and NaN values all take the default.
std::shared_ptr<HttpOperation> HttpSystem::Start(HttpRequest request, std::function<void(HttpOperation&)> onDone,
                                                 std::function<bool(std::span<const uint8_t>)> onStreamData) {
  auto op = std::make_shared<HttpOperation>();
  op->id_ = gNextId.fetch_add(1);
  // Every request has a time-out and every reply a size limit.
  if (!(request.timeoutSeconds > 0)) request.timeoutSeconds = kDefaultTimeoutSeconds;
  if (request.maxResponseBytes == 0) request.maxResponseBytes = kDefaultMaxResponseBytes;
  op->request = std::move(request);
  // Captures only the callback and not op; capturing op would make the operation own itself and
  // never be freed.
  if (onDone) op->completed = [cb = std::move(onDone)](AsyncOperation& a) { cb(static_cast<HttpOperation&>(a)); };
  const uint64_t id = op->id_;
  // Refers into the shared operation, so it stays valid when p is moved into the map below.
  const HttpRequest& req = op->request;

  Pending p;
  p.op = op;
  std::string problem;
  // The order decides when several are set: a stream beats a handler, a handler beats a path, and
  // memory is what remains.
  if (onStreamData) {
    auto stream = std::make_shared<StreamTarget>();
    stream->onData = std::move(onStreamData);
    stream->errorLimit = req.maxResponseBytes;
    p.target = std::move(stream);
    p.streamed = true;
  } else if (req.downloadHandler) {
    p.target = std::make_shared<HandlerTarget>(req.downloadHandler);
  } else if (!req.downloadPath.empty()) {
    auto file = std::make_shared<FileTarget>();
    if (!file->Open(req.downloadPath)) problem = "Cannot write " + req.downloadPath.string();
    p.target = std::move(file);
  } else {
    p.target = std::make_shared<MemoryTarget>();
  }

  if (!problem.empty()) {
    local_.push_back({id, Failure(HttpError::DataProcessingError, problem)});
  } else if (req.url.starts_with("file://")) {
    // Tested before reachability, so local files can be read while offline. The read itself waits
    // for OnPlatformEvents.
    localFiles_.push_back(id);
  } else if (Application::internetReachability() == NetworkReachability::NotReachable) {
    local_.push_back({id, Failure(HttpError::ConnectionError, "Cannot resolve destination host")});
  } else {
    // Only transfers get the limit; a local file is read without one.
    if (!p.streamed) p.target->limit = req.maxResponseBytes;
    BeginTransfer(id, p, req);
  }
  // Moving p after the transfer began does no harm, because the sink refers to the target and not
  // to this entry.
  pending_.emplace(id, std::move(p));
  return op;
}

// Serves the first request and every redirect hop alike. The byte count restarts each time, so the
// size limit applies to each reply and not to the chain.
void HttpSystem::BeginTransfer(uint64_t id, Pending& p, const HttpRequest& request) {
  p.inTransport = true;
  p.target->received = 0;
  p.target->lastDataAt = engine_.clock().MonotonicSeconds();
  // Held weakly so that a sink left in the transport does not keep the target, and perhaps its
  // open file, alive; once the target is gone the sink returns false.
  std::weak_ptr<BodyTarget> weak = p.target;
  auto sink = [weak, this](long status, std::span<const uint8_t> chunk) {
    auto t = weak.lock();
    if (!t) return false;
    t->lastDataAt = engine_.clock().MonotonicSeconds();
    return t->Accept(status, chunk);
  };
  if (!p.streamed) {
    transport_->Begin(id, request, std::move(sink), engine_.clock().MonotonicSeconds());
    return;
  }
  // A stream lasts as long as data keeps coming: the transport gets neither a
  // time-out nor a size limit, and OnPlatformEvents ends it after a silence
  // as long as its time-out.
  HttpRequest open = request;
  // Only this copy loses its time-out. The operation's request keeps it, and the silence check
  // reads it there.
  open.timeoutSeconds = 0;
  open.maxResponseBytes = 0;
  transport_->Begin(id, open, std::move(sink), engine_.clock().MonotonicSeconds());
}

void HttpSystem::Abort(uint64_t id) {
  auto it = pending_.find(id);
  if (it == pending_.end() || it->second.op->isDone) return;
  Pending& p = it->second;
  if (p.inTransport) transport_->Abort(id);
  // Takes the entry out of the stream silence check; it stays in pending_ until the queued result
  // is delivered.
  p.inTransport = false;
  std::erase(localFiles_, id);
  // Replaces a result already waiting for this id, so aborting twice leaves a single entry.
  std::erase_if(local_, [id](const HttpTransport::Finished& f) { return f.id == id; });
  local_.push_back({id, Failure(HttpError::ConnectionError, "Request aborted")});
}

void HttpSystem::ServeLocalFile(Pending& p) {
  const std::filesystem::path path = p.op->request.url.substr(7);
  HttpResponse r;
  // Only the read-only data folder is served: a file address that came from
  // outside must not read anything else.
  if (!path.is_absolute() || !IsInside(engine_.resourcesDir(), path)) {
    r = Failure(HttpError::ConnectionError, "File access outside the read-only data folder is refused");
  } else if (auto bytes = ReadFileBytes(path)) {
    r.statusCode = 200;
    if (!bytes->empty() && !p.target->Receive(*bytes)) {
      r.error = HttpError::DataProcessingError;
      r.errorText = "The download handler refused the data";
    }
  } else {
    r = Failure(HttpError::ConnectionError, "Cannot read file " + path.string());
  }
  // OnPlatformEvents empties local_ after serving the files, so this result is delivered in the
  // same pass.
  local_.push_back({p.op->id_, std::move(r)});
}

void HttpSystem::OnPlatformEvents() {
  // Takes the list first, so that a file request made while these are served waits for the next
  // pass instead of changing the list under the loop.
  auto files = std::move(localFiles_);
  localFiles_.clear();
  for (uint64_t id : files)
    if (auto it = pending_.find(id); it != pending_.end()) ServeLocalFile(it->second);

  std::vector<HttpTransport::Finished> done = std::move(local_);
  local_.clear();
  if (transport_->activeCount() > 0) transport_->Step(engine_.clock().MonotonicSeconds(), done);
  // Streams that stayed silent longer than their time-out.
  const double now = engine_.clock().MonotonicSeconds();
  // Runs after the step, so data that arrived in this frame has already renewed lastDataAt. With a
  // time-out of 30 and the latest data at 100, the stream lives at 129.9 and ends at 130.
  for (auto& [id, p] : pending_) {
    if (!p.streamed || !p.inTransport || p.op->isDone) continue;
    if (now - p.target->lastDataAt < p.op->request.timeoutSeconds - 1e-9) continue;
    // A stream that ended in this very step keeps its own result instead of a time-out.
    if (std::any_of(done.begin(), done.end(), [id = id](const HttpTransport::Finished& f) { return f.id == id; }))
      continue;
    transport_->Abort(id);
    p.inTransport = false;
    done.push_back({id, Failure(HttpError::Timeout, "Request timeout")});
  }
  // The list is local, so callbacks may send or abort requests without disturbing this loop; their
  // results go to local_ for a later pass.
  for (auto& f : done) Finish(f.id, std::move(f.response));
}

void HttpSystem::Finish(uint64_t id, HttpResponse response) {
  auto it = pending_.find(id);
  // The id may already have been completed, for example when an abort was queued behind another
  // result; the first one delivered counts.
  if (it == pending_.end()) return;
  if (response.error == HttpError::None && IsRedirectStatus(response.statusCode) && it->second.inTransport) {
    // The transport follows no redirect: this client decides, hop by hop.
    Pending& p = it->second;
    // Each decision starts from the request that received this reply, which after the first hop is
    // no longer the caller's own.
    const HttpRequest& current = p.hop ? *p.hop : p.op->request;
    RedirectDecision next =
        DecideRedirect(current, response.statusCode, response.GetHeader("Location").value_or(""), p.hops);
    if (next.follow) {
      ++p.hops;
      // This can free the request that `current` refers to, so `current` must not be used from
      // here on.
      p.hop = std::make_shared<HttpRequest>(std::move(next.next));
      BeginTransfer(id, p, *p.hop);
      return;
    }
    response.error = HttpError::ProtocolError;
    response.errorText = "Redirect refused: " + next.refusal;
  }
  // Taken out of the map before completing: the callback may send new requests, and an insertion
  // can invalidate `it`.
  Pending p = std::move(it->second);
  pending_.erase(it);

  // A target over its limit just returns false, which looks like any other refusal; tooLarge tells
  // them apart and gives the error a precise text.
  if (response.error == HttpError::DataProcessingError && p.target->tooLarge) {
    response.errorText = "The reply is larger than " + std::to_string(p.target->limit) + " bytes";
  }
  if (response.error == HttpError::Timeout) {
    const HttpRequest& req = p.op->request;
    Log::Error(std::string("HTTP: ") + HttpMethodName(req.method) + " " + UrlForLog(req.url) + " timed out after " +
               FormatSeconds(req.timeoutSeconds) + " s");
  }
  // Must come before the target is completed: a 404 turns into an error here, so its page is
  // discarded instead of being renamed over the file being downloaded.
  if (response.error == HttpError::None && response.statusCode >= 400) {
    response.error = HttpError::ProtocolError;
    response.errorText = ProtocolErrorText(response.statusCode);
  }
  if (response.error == HttpError::None) {
    std::string problem;
    if (!p.target->Complete(problem)) {
      response.error = HttpError::DataProcessingError;
      response.errorText = problem.empty() ? "The download could not be completed" : problem;
    }
  } else {
    p.target->Discard();
  }
  // Read after failures too: MemoryTarget does not override Discard, so the body of an error reply
  // stays available to the callback.
  response.body = p.target->TakeBytes();
  // The response must be in place before the operation completes, since the callback reads it from
  // there.
  p.op->response = std::move(response);
  CompleteSafely(*p.op);
}

// ---------------------------------------------------------------- facade

HttpSystem* Http::System() {
  Engine* e = Engine::Current();
  return e ? e->GetSystem<HttpSystem>() : nullptr;
}

std::shared_ptr<HttpOperation> Http::Send(HttpRequest request, std::function<void(HttpOperation&)> onDone) {
  if (HttpSystem* sys = System()) return sys->Send(std::move(request), std::move(onDone));
  Log::Error("HTTP: no engine with a network system; the request to " + UrlForLog(request.url) + " fails");
  auto op = std::make_shared<HttpOperation>();
  op->request = std::move(request);
  op->response = Failure(HttpError::ConnectionError, "No network system");
  if (onDone) op->completed = [cb = std::move(onDone)](AsyncOperation& a) { cb(static_cast<HttpOperation&>(a)); };
  // Without a system there is no later phase to deliver in, so the callback runs here, before Send
  // returns.
  CompleteSafely(*op);
  return op;
}

std::shared_ptr<HttpOperation> Http::Stream(HttpRequest request, std::function<bool(std::span<const uint8_t>)> onData,
                                            std::function<void(HttpOperation&)> onDone) {
  if (HttpSystem* sys = System()) return sys->Stream(std::move(request), std::move(onData), std::move(onDone));
  return Send(std::move(request), std::move(onDone));  // fails: no network system
}

// The path is added without escaping, matching ServeLocalFile, which takes the rest of the address
// literally. It must be absolute to be served.
std::string Http::FileUrl(const std::filesystem::path& path) { return "file://" + path.string(); }

}  // namespace platform
