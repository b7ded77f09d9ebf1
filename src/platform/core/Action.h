/*
 * Keeps callbacks in the order they were added, each under its own integer token, and calls them
 * in that order. Tokens count up from 1, which leaves 0 to mean that an empty callback was not
 * added.
 */
#pragma once
// Multicast callbacks: `+=` returns a token, `-=` removes by token. Invoking
// iterates over a snapshot, so a callback may add or remove callbacks.
#include <functional>
#include <utility>
#include <vector>

namespace platform {

template <class... Args>
class Action {
 public:
  using Callback = std::function<void(Args...)>;

  int operator+=(Callback cb) {
    if (!cb) return 0;
    int token = nextToken_++;
    callbacks_.emplace_back(token, std::move(cb));
    return token;
  }
  void operator-=(int token) {
    std::erase_if(callbacks_, [token](const auto& p) { return p.first == token; });
  }
  // Drops all earlier callbacks; the token counter runs on, so an old token cannot remove the new
  // one.
  Action& operator=(Callback cb) {
    callbacks_.clear();
    *this += std::move(cb);
    return *this;
  }

  void Invoke(Args... args) const {
    if (callbacks_.empty()) return;
    auto snapshot = callbacks_;
    for (auto& [token, cb] : snapshot) {
      // Skips a callback that an earlier one removed during this same call; one added meanwhile
      // waits for the next.
      if (IsRegistered(token)) cb(args...);
    }
  }
  void operator()(Args... args) const { Invoke(args...); }

  bool HasListeners() const { return !callbacks_.empty(); }
  explicit operator bool() const { return HasListeners(); }
  void Clear() { callbacks_.clear(); }
  size_t Count() const { return callbacks_.size(); }

 private:
  bool IsRegistered(int token) const {
    for (auto& p : callbacks_)
      if (p.first == token) return true;
    return false;
  }
  std::vector<std::pair<int, Callback>> callbacks_;
  int nextToken_ = 1;
};

}  // namespace platform
