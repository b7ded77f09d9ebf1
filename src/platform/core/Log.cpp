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
  std::mutex mutex;
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextToken = 1;
  std::unique_ptr<std::ofstream> file;
  bool stderrEnabled = true;
};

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

}  // namespace

void Log::Write(LogLevel level, std::string_view message, const Object* context) {
  LogEntry entry{level, std::string(message), {}, 0};
  if (context) {
    entry.contextName = context->name;
    entry.contextId = context->GetInstanceID();
  }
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
  token_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() { Log::RemoveSink(token_); }

size_t LogCapture::Count(LogLevel level) const {
  size_t n = 0;
  for (auto& e : entries_) n += e.level == level;
  return n;
}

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
