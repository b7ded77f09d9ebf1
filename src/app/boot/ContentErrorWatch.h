#pragma once
// Listens to the platform log while read-only content (a scene and its
// templates) is built, and keeps the error lines that say a file of it could
// not be read or that a part of it was skipped. The scene loader goes on past
// such faults, so this is how the game learns that what it loaded is broken:
// a broken boot scene ends the game, a broken level is not played.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace LumaFox {

class ContentErrorWatch {
 public:
  ContentErrorWatch();
  ~ContentErrorWatch();
  ContentErrorWatch(const ContentErrorWatch&) = delete;
  ContentErrorWatch& operator=(const ContentErrorWatch&) = delete;

  // Stops listening; the lines kept so far stay.
  void Stop();
  bool Any() const;
  // The first line kept, empty when none.
  std::string First() const;
  std::vector<std::string> Lines() const;

  // Whether an error line says that a content file could not be read or that
  // a part of it (an object, a template, a component) was skipped: the
  // loader's "<file>: ..." lines of that kind, and a resource or scene that
  // could not be loaded.
  static bool IsContentError(std::string_view message);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  int token_ = 0;
};

}  // namespace LumaFox
