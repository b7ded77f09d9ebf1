/*
 * Cuts arriving text into lines and gathers their fields into one pending event, which a blank
 * line hands to the callback. Feed finds line ends and keeps an unfinished line between calls;
 * Line interprets finished ones. An oversized event switches Feed to skipping until the next blank
 * line.
 */
#include "platform/net/EventStream.h"

namespace platform {

void EventStreamParser::Reset() {
  line_.clear();
  lineBytes_ = 0;
  skipLf_ = false;
  overflow_ = false;
  event_ = {};
  haveData_ = false;
}

bool EventStreamParser::Feed(std::string_view chunk, const EventCallback& onEvent, const ProblemCallback& onProblem) {
  size_t at = 0;
  if (skipLf_ && !chunk.empty()) {
    if (chunk[0] == '\n') at = 1;
    skipLf_ = false;
  }
  while (at < chunk.size()) {
    const size_t end = chunk.find_first_of("\r\n", at);
    if (end == std::string_view::npos) {
      lineBytes_ += chunk.size() - at;
      if (!overflow_) line_.append(chunk.substr(at));
      // Checked on unfinished lines too, so a line that never ends cannot grow the buffer without
      // limit.
      if (line_.size() + event_.data.size() > maxEventBytes_) {
        line_.clear();
        overflow_ = true;
      }
      return true;
    }
    lineBytes_ += end - at;
    if (!overflow_) line_.append(chunk.substr(at, end - at));
    at = end + 1;
    if (chunk[end] == '\r') {
      if (at < chunk.size() && chunk[at] == '\n') ++at;
      else if (at == chunk.size()) skipLf_ = true;
    }
    std::string line = std::move(line_);
    line_.clear();
    // Counts bytes rather than testing line, which stays empty while skipping and would make every
    // dropped line look blank.
    const bool blank = lineBytes_ == 0;
    lineBytes_ = 0;
    if (overflow_) {
      // The rest of an oversized event: dropped up to its blank line.
      if (blank) {
        overflow_ = false;
        event_ = {};
        haveData_ = false;
        if (onProblem) onProblem("an event longer than " + std::to_string(maxEventBytes_) + " bytes was dropped");
      }
      continue;
    }
    if (!Line(line, onEvent, onProblem)) return false;
  }
  return true;
}

bool EventStreamParser::Line(std::string_view line, const EventCallback& onEvent, const ProblemCallback& onProblem) {
  if (line.empty()) {
    if (!haveData_ && event_.name.empty()) return true;
    // Moved out and reset before the callback runs, so a callback that stops the feed leaves no
    // old event behind.
    Event e = std::move(event_);
    event_ = {};
    haveData_ = false;
    if (e.name.empty()) e.name = "message";
    return !onEvent || onEvent(e);
  }
  if (line[0] == ':') return true;  // a comment
  const size_t colon = line.find(':');
  std::string_view field = line.substr(0, colon);
  std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
  if (!value.empty() && value[0] == ' ') value.remove_prefix(1);
  if (field == "event") {
    event_.name = value;
  } else if (field == "data") {
    // Tests haveData_, not the text, so an empty first data line counts: "data:" then "data:x"
    // gives "\nx".
    if (haveData_) event_.data += '\n';
    event_.data += value;
    haveData_ = true;
    if (event_.data.size() > maxEventBytes_) {
      overflow_ = true;
      event_.data.clear();
    }
  } else if (field == "id" || field == "retry") {
    // Not used by the streams this game reads.
  } else if (onProblem) {
    onProblem(std::string(line));
  }
  return true;
}

}  // namespace platform
