#pragma once
// Reads a "text/event-stream" body while it arrives: lines "event: name" and
// "data: text" (several data lines join with "\n"), an event ended by a
// blank line; lines starting with ":" are comments. Lines end with "\n",
// "\r\n" or "\r", and may be split anywhere between chunks.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class EventStreamParser {
 public:
  struct Event {
    std::string name;  // "message" when the event named none
    std::string data;
  };
  // Called for each complete event; false stops the feed (the rest of the
  // chunk is dropped).
  using EventCallback = std::function<bool(const Event&)>;
  // Called with a line that is no field of the format, or with a note that an
  // event grew past the size limit (it is dropped).
  using ProblemCallback = std::function<void(const std::string&)>;

  explicit EventStreamParser(size_t maxEventBytes = 8u * 1024u * 1024u) : maxEventBytes_(maxEventBytes) {}

  // False when `onEvent` stopped the feed.
  bool Feed(std::string_view chunk, const EventCallback& onEvent, const ProblemCallback& onProblem = {});
  bool Feed(std::span<const uint8_t> chunk, const EventCallback& onEvent, const ProblemCallback& onProblem = {}) {
    return Feed(std::string_view(reinterpret_cast<const char*>(chunk.data()), chunk.size()), onEvent, onProblem);
  }
  // Forgets a partial line and event (a new connection starts afresh).
  void Reset();

 private:
  bool Line(std::string_view line, const EventCallback& onEvent, const ProblemCallback& onProblem);

  size_t maxEventBytes_;
  std::string line_;
  size_t lineBytes_ = 0;  // of the current line, also of the part an oversized event dropped
  bool skipLf_ = false;  // the last chunk ended with "\r": a "\n" first is its pair
  bool overflow_ = false;
  Event event_;
  bool haveData_ = false;
};

}  // namespace platform
