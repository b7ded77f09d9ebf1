#pragma once
// The platform log: one line per call at information, warning or error level,
// written to stderr, to an optional log file, and to any sinks that tests add.
// A message is text: bytes that are not (invalid UTF-8, control characters,
// line breaks) are written as escapes, so a binary reply or a stray line
// break cannot break the log or forge a line of its own.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Object;

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string message;
  std::string contextName;  // name of the object linked to the line, empty when none
  int32_t contextId = 0;
};

class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  static void Info(std::string_view message, const Object* context = nullptr);
  static void Warning(std::string_view message, const Object* context = nullptr);
  static void Error(std::string_view message, const Object* context = nullptr);
  static void Write(LogLevel level, std::string_view message, const Object* context = nullptr);

  // `message` with every byte that is not text escaped: a line feed as "\n",
  // a carriage return as "\r", a tab kept, any other control character or a
  // byte outside a valid UTF-8 sequence as "\xNN". Text that needs none comes
  // back unchanged, and so does an escaped text.
  static std::string Escape(std::string_view message);

  // Sinks receive every line; the token removes the sink again.
  static int AddSink(Sink sink);
  static void RemoveSink(int token);

  // Also append every line to this file (empty path: stop).
  static bool SetFile(const std::string& path);
  // Stderr output can be silenced (tests that expect many error lines).
  static void SetStderrEnabled(bool enabled);
  static bool StderrEnabled();
};

// Captures log lines for the lifetime of the object (tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  size_t Count(LogLevel level) const;
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  void Clear() { entries_.clear(); }

 private:
  std::vector<LogEntry> entries_;
  int token_;
};

}  // namespace platform
