/*
 * Collects error lines through a log sink that lives from construction until Stop or destruction.
 * The sink passes error entries through IsContentError, which knows the loader's messages only by
 * their wording, so rewording them there needs the same change here. The mutex guards the kept
 * lines between the sink and the readers; First and Lines return copies.
 */
#include "app/boot/ContentErrorWatch.h"

#include <array>

#include "platform/core/Log.h"

namespace LumaFox {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool Has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// What the loader says when it could not read a file or left a part of it out.
constexpr std::array<std::string_view, 7> kFailures = {
    "could not be loaded", "couldn't be loaded", "skipped",       "not valid JSON",
    "nest too deep",       "needs an \"objects\" list",           "not found in template",
};

}  // namespace

ContentErrorWatch::ContentErrorWatch() {
  token_ = platform::Log::AddSink([this](const platform::LogEntry& entry) {
    if (entry.level != platform::LogLevel::Error || !IsContentError(entry.message)) return;
    std::lock_guard lock(mutex_);
    lines_.push_back(entry.message);
  });
}

// The sink captures `this`, so it must be removed before the members go.
ContentErrorWatch::~ContentErrorWatch() { Stop(); }

void ContentErrorWatch::Stop() {
  if (!token_) return;
  platform::Log::RemoveSink(token_);
  // Zero marks the watch as stopped, which makes a second Stop, such as the destructor's, do
  // nothing.
  token_ = 0;
}

bool ContentErrorWatch::Any() const {
  std::lock_guard lock(mutex_);
  return !lines_.empty();
}

std::string ContentErrorWatch::First() const {
  std::lock_guard lock(mutex_);
  return lines_.empty() ? std::string() : lines_.front();
}

std::vector<std::string> ContentErrorWatch::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool ContentErrorWatch::IsContentError(std::string_view message) {
  if (StartsWith(message, "Resource \"")) return Has(message, "could not be loaded");
  if (StartsWith(message, "Scene '")) return Has(message, "couldn't be loaded");
  // "<file>: <what went wrong>", the file a resource path (no spaces, a folder in it).
  const size_t colon = message.find(": ");
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view file = message.substr(0, colon);
  // A log tag such as "[Boot]" is not a path. "levels/a.json: object skipped" passes with
  // "levels/a.json" as the file, and "object skipped" is then searched for a failure phrase.
  if (file.front() == '[' || Has(file, " ") || !Has(file, "/")) return false;
  const std::string_view rest = message.substr(colon + 2);
  for (std::string_view failure : kFailures)
    if (Has(rest, failure)) return true;
  return false;
}

}  // namespace LumaFox
