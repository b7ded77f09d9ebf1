/*
 * Runs typed command lines against a table of handlers and keeps a bounded log and input history.
 * `Execute` splits the line, records it, finds the command, checks the argument count and calls
 * the handler. Failures after the split are reported through `Log`, which drops the oldest entries
 * over capacity and then tells the listeners.
 */
#include "platform/util/DebugConsole.h"

#include "platform/util/TextParse.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>

namespace platform {
namespace {

using text_parse::EqualsIgnoreCase;
using text_parse::ParseWhole;


bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Plural(int n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); }

}  // namespace

uint32_t ConsoleColors::For(ConsoleLogType type) const {
  switch (type) {
    case ConsoleLogType::Warning: return warning;
    case ConsoleLogType::Message: return foreground;
    case ConsoleLogType::Input: return input;
    case ConsoleLogType::ShellMessage: return shell;
    case ConsoleLogType::Error:
    case ConsoleLogType::Assert:
    case ConsoleLogType::Exception: return error;
  }
  // Reached only by a value that is none of the enumerators; it is shown as an error.
  return error;
}

// A capacity of 0 is raised to 1, so the newest entry always survives trimming.
DebugConsole::DebugConsole(size_t logCapacity, size_t historyCapacity)
    : logCapacity_(std::max<size_t>(1, logCapacity)),
      historyCapacity_(std::max<size_t>(1, historyCapacity)) {}

// A `maxArgs` of -1 means no upper limit. A refused registration is logged and leaves the table
// unchanged, so on a name clash, which ignores case, the earlier command stays.
bool DebugConsole::RegisterCommand(std::string name, std::string description, int minArgs,
                                   int maxArgs, Handler handler) {
  // `SplitCommandLine` would break such a name at an unquoted blank and never passes a quote
  // through.
  const bool badName = name.empty() || std::any_of(name.begin(), name.end(), [](char c) {
                         return IsBlank(c) || c == '"';
                       });
  const bool badRange = minArgs < 0 || (maxArgs != -1 && maxArgs < minArgs);
  if (badName || badRange || !handler || FindCommand(name)) {
    Log("Cannot register command \"" + name + "\"", ConsoleLogType::Error);
    return false;
  }
  commands_.push_back(Command{
      ConsoleCommandInfo{std::move(name), std::move(description), minArgs, maxArgs},
      std::move(handler)});
  return true;
}

bool DebugConsole::UnregisterCommand(std::string_view name) {
  auto it = std::find_if(commands_.begin(), commands_.end(), [&](const Command& c) {
    return EqualsIgnoreCase(c.info.name, name);
  });
  if (it == commands_.end()) return false;
  commands_.erase(it);
  return true;
}

bool DebugConsole::HasCommand(std::string_view name) const { return FindCommand(name) != nullptr; }

std::vector<ConsoleCommandInfo> DebugConsole::Commands() const {
  std::vector<ConsoleCommandInfo> out;
  out.reserve(commands_.size());
  for (const auto& c : commands_) out.push_back(c.info);
  return out;
}

// The pointer leads into `commands_` and is good only until a command is added or removed.
const DebugConsole::Command* DebugConsole::FindCommand(std::string_view name) const {
  for (const auto& c : commands_) {
    if (EqualsIgnoreCase(c.info.name, name)) return &c;
  }
  return nullptr;
}

// Limits 2 and 2 read "2 arguments", 1 and 3 read "1 to 3 arguments", and 1 and -1 read "at least
// 1 argument".
std::string DebugConsole::Usage(const ConsoleCommandInfo& info) {
  std::string range;
  if (info.maxArgs == -1) {
    range = "at least " + Plural(info.minArgs);
  } else if (info.minArgs == info.maxArgs) {
    range = Plural(info.minArgs);
  } else {
    range = std::to_string(info.minArgs) + " to " + Plural(info.maxArgs);
  }
  std::string usage = "Usage: " + info.name + " (" + range + ")";
  if (!info.description.empty()) usage += " - " + info.description;
  return usage;
}

// True only if the handler ran and returned without throwing. A blank line returns false and
// leaves no trace in the log or history.
bool DebugConsole::Execute(std::string_view line) {
  std::vector<std::string> words = SplitCommandLine(line);
  if (words.empty()) return false;

  std::string entered(line);
  while (!entered.empty() && IsBlank(entered.back())) entered.pop_back();
  while (!entered.empty() && IsBlank(entered.front())) entered.erase(entered.begin());
  // Recorded before the lookup, so a mistyped command can be recalled and corrected.
  Log(entered, ConsoleLogType::Input);
  AddHistory(entered);

  const Command* command = FindCommand(words.front());
  if (!command) {
    Log("Command \"" + words.front() + "\" not found", ConsoleLogType::Error);
    return false;
  }
  // Copy what we need: the handler may unregister commands and move the table.
  ConsoleCommandInfo info = command->info;
  Handler handler = command->handler;

  // The first word is the command itself and does not count as an argument.
  const int count = static_cast<int>(words.size()) - 1;
  if (count < info.minArgs || (info.maxArgs != -1 && count > info.maxArgs)) {
    Log(Usage(info), ConsoleLogType::Error);
    return false;
  }
  std::vector<std::string> args(words.begin() + 1, words.end());
  // Whatever a handler throws ends here as a log entry, so a failing command does not take down
  // the caller.
  try {
    handler(args);
  } catch (const std::exception& e) {
    Log(info.name + ": " + e.what(), ConsoleLogType::Exception);
    return false;
  } catch (...) {
    Log(info.name + ": unknown failure", ConsoleLogType::Exception);
    return false;
  }
  return true;
}

// Quotes only switch blank splitting off and on and are dropped, so a"b c"d is the single word ab
// cd. There is no escape for a quote, and an unclosed one runs to the end of the line.
std::vector<std::string> DebugConsole::SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;  // "" still makes a (possibly empty) word
    } else if (IsBlank(c) && !quoted) {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is cleared before the next word is
      // built.
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

void DebugConsole::AddHistory(std::string line) {
  // Repeating the last line does not fill the history with copies.
  if (history_.empty() || history_.back() != line) {
    history_.push_back(std::move(line));
    while (history_.size() > historyCapacity_) history_.pop_front();
  }
  // Puts the cursor one past the newest line, even for a repeat, so the next `PreviousHistory`
  // returns the line just entered.
  historyCursor_ = history_.size();
}

// Stops at the oldest line and keeps returning it. With three lines the cursor goes from 3 to 2,
// 1, 0 and stays at 0.
std::string DebugConsole::PreviousHistory() {
  if (history_.empty()) return {};
  if (historyCursor_ > 0) --historyCursor_;
  return history_[historyCursor_];
}

// Stepping past the newest line gives an empty string, and the cursor rests there, ready for
// `PreviousHistory` to return the newest again.
std::string DebugConsole::NextHistory() {
  if (historyCursor_ < history_.size()) ++historyCursor_;
  return historyCursor_ < history_.size() ? history_[historyCursor_] : std::string{};
}

void DebugConsole::Log(std::string text, ConsoleLogType type) {
  log_.push_back(ConsoleLogEntry{type, std::move(text)});
  while (log_.size() > logCapacity_) log_.pop_front();
  NotifyLogChanged();
}

std::vector<std::string> DebugConsole::LogLines() const {
  std::vector<std::string> out;
  out.reserve(log_.size());
  for (const auto& e : log_) out.push_back(e.text);
  return out;
}

void DebugConsole::Clear() {
  log_.clear();
  NotifyLogChanged();
}

int DebugConsole::AddLogListener(std::function<void()> listener) {
  // Tokens count upwards and are not reused after a removal, so an old token cannot remove a newer
  // listener.
  int token = nextListenerToken_++;
  listeners_.emplace_back(token, std::move(listener));
  return token;
}

void DebugConsole::RemoveLogListener(int token) {
  std::erase_if(listeners_, [token](const auto& l) { return l.first == token; });
}

void DebugConsole::NotifyLogChanged() {
  // A copy, so a listener may add or remove listeners while being called.
  auto listeners = listeners_;
  for (auto& [token, listener] : listeners) {
    if (listener) listener();
  }
}

std::optional<int> DebugConsole::ParseInt(std::string_view text) { return ParseWhole<int>(text); }

std::optional<float> DebugConsole::ParseFloat(std::string_view text) {
  return ParseWhole<float>(text);
}

// Case is ignored. Any other text gives nullopt rather than false, so a caller can tell a wrong
// word from a "no".
std::optional<bool> DebugConsole::ParseBool(std::string_view text) {
  for (std::string_view t : {"true", "yes", "on", "1"}) {
    if (EqualsIgnoreCase(text, t)) return true;
  }
  for (std::string_view f : {"false", "no", "off", "0"}) {
    if (EqualsIgnoreCase(text, f)) return false;
  }
  return std::nullopt;
}

}  // namespace platform
