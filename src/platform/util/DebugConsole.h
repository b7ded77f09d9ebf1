#pragma once
// A debug command console for testers: commands registered by name with an argument range
// and help text, a command-line parser (blanks split words, double quotes group them),
// a history of entered lines with up/down navigation, and a capped log of typed entries
// with a change notification for the view that shows it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What a log entry is; the console view colours entries by kind.
enum class ConsoleLogType { Error, Assert, Warning, Message, Exception, Input, ShellMessage };

struct ConsoleLogEntry {
  ConsoleLogType type = ConsoleLogType::Message;
  std::string text;
};

// The console view's colours as 0xRRGGBB.
struct ConsoleColors {
  uint32_t foreground = 0xdcdcdc;  // plain messages
  uint32_t input = 0x7fd7ff;       // echoed input
  uint32_t shell = 0xa8ffa8;       // the console's own messages
  uint32_t warning = 0xffd75f;
  uint32_t error = 0xff6f6f;  // errors, assertions, exceptions

  uint32_t For(ConsoleLogType type) const;
};

// A registered command as listed by Commands().
struct ConsoleCommandInfo {
  std::string name;
  std::string description;
  int minArgs = 0;
  int maxArgs = 0;  // -1: no upper limit
};

class DebugConsole {
 public:
  using Handler = std::function<void(const std::vector<std::string>&)>;

  static constexpr size_t kDefaultLogCapacity = 512;
  static constexpr size_t kDefaultHistoryCapacity = 64;

  explicit DebugConsole(size_t logCapacity = kDefaultLogCapacity,
                        size_t historyCapacity = kDefaultHistoryCapacity);

  // Names are matched without regard to case. Refused (false, with an error in the log)
  // when the name is empty, holds a blank or a quote, is already taken, or the range is
  // not 0 <= minArgs <= maxArgs (maxArgs -1 means no upper limit).
  bool RegisterCommand(std::string name, std::string description, int minArgs, int maxArgs,
                       Handler handler);
  bool UnregisterCommand(std::string_view name);
  bool HasCommand(std::string_view name) const;
  // In registration order.
  std::vector<ConsoleCommandInfo> Commands() const;

  // Echoes the line into the log, records it in the history, and runs the command with the
  // words after its name. An empty line does nothing. An unknown command, a wrong number of
  // arguments, or a handler that throws is reported in the log and returns false.
  bool Execute(std::string_view line);

  // Words of a command line: blanks separate words, double quotes group blanks into one
  // word ("" is an empty word), an unclosed quote runs to the end of the line.
  static std::vector<std::string> SplitCommandLine(std::string_view line);

  // Entered lines, oldest first, newest last; at most historyCapacity.
  const std::deque<std::string>& History() const { return history_; }
  // Walks the history like the up and down keys: PreviousHistory steps to older lines and
  // stays on the oldest; NextHistory steps back towards the newest and returns "" past it.
  // Executing a line resets the walk.
  std::string PreviousHistory();
  std::string NextHistory();

  void Log(std::string text, ConsoleLogType type = ConsoleLogType::Message);
  const std::deque<ConsoleLogEntry>& LogEntries() const { return log_; }
  // The texts of the log entries, oldest first.
  std::vector<std::string> LogLines() const;
  // Empties the log (the history stays).
  void Clear();

  // Called after every change of the log. Returns a token for RemoveLogListener.
  int AddLogListener(std::function<void()> listener);
  void RemoveLogListener(int token);

  ConsoleColors& Colors() { return colors_; }
  const ConsoleColors& Colors() const { return colors_; }

  // Argument parsing. Whole-text only: surrounding blanks or trailing characters fail.
  static std::optional<int> ParseInt(std::string_view text);
  static std::optional<float> ParseFloat(std::string_view text);
  // "true"/"false", "yes"/"no", "on"/"off", "1"/"0", any case.
  static std::optional<bool> ParseBool(std::string_view text);

 private:
  struct Command {
    ConsoleCommandInfo info;
    Handler handler;
  };

  const Command* FindCommand(std::string_view name) const;
  void AddHistory(std::string line);
  void NotifyLogChanged();
  static std::string Usage(const ConsoleCommandInfo& info);

  size_t logCapacity_;
  size_t historyCapacity_;
  std::vector<Command> commands_;
  std::deque<std::string> history_;
  // Position of the history walk: history_.size() means "past the newest".
  size_t historyCursor_ = 0;
  std::deque<ConsoleLogEntry> log_;
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextListenerToken_ = 1;
  ConsoleColors colors_;
};

}  // namespace platform
