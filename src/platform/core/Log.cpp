/*
 * Turns each log call into one escaped line and delivers it to stderr, an optional file and a list
 * of sinks. The level helpers all funnel into Write, which escapes the text first, then formats
 * and prints under a mutex, and calls the sinks after releasing it. Settings and sinks live in one
 * process-wide state that every function reaches through State(). LogCapture is built on the same
 * sink list: it registers itself on construction and unregisters on destruction.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/Object.h"

namespace platform {
namespace {

struct LogState {
  // Guards all the fields below. It is not recursive, so nothing may call back into Log while
  // holding it.
  std::mutex mutex;
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextToken = 1;
  std::unique_ptr<std::ofstream> file;
  bool stderrEnabled = true;
};

// Built on first use, so logging already works during static initialisation.
LogState& State() {
  static LogState state;
  return state;
}

const char* LevelPrefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "Warning: ";
    case LogLevel::Error: return "Error: ";
  }
  return "";
}

// The length of the valid UTF-8 sequence at `i` (well-formed, shortest form,
// no surrogates, at most U+10FFFF), or 0 when the byte there starts none.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = at(i);
  size_t n = 0;
  // Narrowing this range rejects overlong forms, surrogates and values past the maximum: ED A0 80
  // would decode to U+D800, but ED caps the second byte at 9F, so the result is 0.
  unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // Must come before the reads below, which would otherwise run past the end on a truncated
  // sequence.
  if (i + n > s.size()) return 0;
  if (at(i + 1) < lo || at(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  return n;
}

// A fast test for ASCII only: valid UTF-8 also fails it and takes the slow path in Escape, which
// copies it through unchanged.
bool PlainText(std::string_view s) {
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t') || c >= 0x7F) return false;
  }
  return true;
}

}  // namespace

std::string Log::Escape(std::string_view message) {
  if (PlainText(message)) return std::string(message);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(message.size() + 16);
  for (size_t i = 0; i < message.size();) {
    const auto c = static_cast<unsigned char>(message[i]);
    if (c >= 0x80) {
      // On failure only this one byte is escaped and scanning resumes at the next: E2 82 41
      // becomes "\xE2\x82A".
      if (const size_t n = Utf8SequenceLength(message, i)) {
        out.append(message.substr(i, n));
        i += n;
        continue;
      }
    }
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if ((c < 0x20 && c != '\t') || c >= 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

void Log::Write(LogLevel level, std::string_view message, const Object* context) {
  LogEntry entry{level, Escape(message), {}, 0};
  if (context) {
    entry.contextName = Escape(context->name);
    entry.contextId = context->GetInstanceID();
  }
  // A snapshot: a sink added or removed while this line is being delivered changes only later
  // lines.
  std::vector<Sink> sinks;
  {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::string line = std::string(LevelPrefix(level)) + entry.message;
    if (!entry.contextName.empty()) line += " (" + entry.contextName + ")";
    if (s.stderrEnabled) {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (s.file && s.file->good()) {
      *s.file << line << '\n';
      s.file->flush();
    }
    for (auto& [token, sink] : s.sinks) sinks.push_back(sink);
  }
  // Sinks run outside the lock so that they may log themselves.
  for (auto& sink : sinks) sink(entry);
}

void Log::Info(std::string_view message, const Object* context) { Write(LogLevel::Info, message, context); }
void Log::Warning(std::string_view message, const Object* context) { Write(LogLevel::Warning, message, context); }
void Log::Error(std::string_view message, const Object* context) { Write(LogLevel::Error, message, context); }

int Log::AddSink(Sink sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Tokens are not reused after removal, so a stale one matches no newer sink.
  int token = s.nextToken++;
  s.sinks.emplace_back(token, std::move(sink));
  return token;
}

void Log::RemoveSink(int token) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [token](const auto& p) { return p.first == token; });
}

bool Log::SetFile(const std::string& path) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Closes the previous file first; if the new one fails to open, Write skips file output.
  s.file.reset();
  if (path.empty()) return true;
  s.file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::app);
  return s.file->good();
}

void Log::SetStderrEnabled(bool enabled) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.stderrEnabled = enabled;
}

bool Log::StderrEnabled() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.stderrEnabled;
}

LogCapture::LogCapture() {
  // The sink holds this object's address, which is why copying is disabled.
  token_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() { Log::RemoveSink(token_); }

size_t LogCapture::Count(LogLevel level) const {
  size_t n = 0;
  for (auto& e : entries_) n += e.level == level;
  return n;
}

// Searches the escaped message without level prefix or context name, so a line break must be
// sought as a backslash and "n".
bool LogCapture::Contains(std::string_view text) const {
  for (auto& e : entries_)
    if (e.message.find(text) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  for (auto& e : entries_)
    if (e.level == level && e.message.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace platform
