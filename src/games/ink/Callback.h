#pragma once
// Callbacks the colour-fill HUD and its buttons hand out: a method of a scene
// component, held by a weak handle so that a callback whose owner is gone is
// skipped, and comparable, so that adding the same callback twice replaces the
// first registration and removing it finds it again.
#include <algorithm>
#include <vector>

#include "platform/core/Component.h"

namespace InkGame {

template <class... Args>
class Callback {
 public:
  Callback() = default;

  // `Callback<int>::Of<&Game::OnBrushChanged>(game)`
  template <auto Method, class T>
  static Callback Of(T* owner) {
    Callback c;
    c.owner_ = owner;
    c.thunk_ = [](platform::Component* o, Args... args) { (static_cast<T*>(o)->*Method)(args...); };
    return c;
  }

  explicit operator bool() const { return thunk_ && owner_.get(); }
  void operator()(Args... args) const {
    if (platform::Component* o = owner_.get(); o && thunk_) thunk_(o, args...);
  }
  friend bool operator==(const Callback& a, const Callback& b) {
    return a.thunk_ == b.thunk_ && a.owner_.get() == b.owner_.get();
  }

 private:
  platform::Ref<platform::Component> owner_;
  void (*thunk_)(platform::Component*, Args...) = nullptr;
};

// A list of callbacks invoked in the order they were added. Adding one that
// is already listed moves it to the end, so it never runs twice.
template <class... Args>
class Multicast {
 public:
  void Add(const Callback<Args...>& c) {
    if (!c) return;
    Remove(c);
    list_.push_back(c);
  }
  void Remove(const Callback<Args...>& c) { std::erase(list_, c); }
  void Clear() { list_.clear(); }
  size_t Count() const { return list_.size(); }
  bool Contains(const Callback<Args...>& c) const { return std::find(list_.begin(), list_.end(), c) != list_.end(); }

  // A callback may add or remove callbacks while the list runs: the run
  // goes over the list as it was when it began.
  void Invoke(Args... args) const {
    const std::vector<Callback<Args...>> run = list_;
    for (const auto& c : run) c(args...);
  }

 private:
  std::vector<Callback<Args...>> list_;
};

}  // namespace InkGame
