/*
 * Plays the sign-in, database and remote-config services from memory, answering each request
 * through a callback posted to CloudDispatcher, so no completion arrives before a Drain. A
 * scripted request passes through Next, which logs it and picks its script, and then Deliver,
 * which turns the script into a TaskOutcome. The sign-in and link calls meet in SignInAs, where
 * the current user changes and the listeners run. Several posted closures hold a plain pointer to
 * this object, so it must outlive them or the queue must be cleared first.
 */
#include "platform/cloud/FakeCloud.h"

#include <algorithm>
#include <thread>

#include "platform/cloud/JsonTree.h"

namespace platform::cloud {

size_t FakeCloudApp::CallCount(const std::string& name) const {
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), name));
}

// The call is logged before the lookup, so `calls` also lists requests that had no script. Scripts
// of one name are used up in the order they were queued; after the last one the default applies,
// which is done after one frame.
FakeScript FakeCloudApp::Next(const std::string& call) {
  calls.push_back(call);
  auto it = scripts_.find(call);
  if (it == scripts_.end() || it->second.empty()) return {};
  FakeScript s = std::move(it->second.front());
  it->second.pop_front();
  return s;
}

void FakeCloudApp::Deliver(const FakeScript& script, std::function<void(const TaskOutcome&)> fn) {
  if (script.never) return;
  TaskOutcome outcome;
  outcome.status = script.status;
  outcome.error = script.error;
  outcome.code = script.code;
  auto post = [fn = std::move(fn), outcome, frames = script.frames] {
    // The posted closure carries its own copies of fn and outcome, because the script is gone by
    // the time a Drain runs it.
    CloudDispatcher::Instance().Post([fn, outcome] { fn(outcome); }, frames);
  };
  if (script.fromWorker) {
    // The join ends the thread before the request returns. The post really comes from another
    // thread, yet its place in the queue stays the same on every run.
    std::thread worker(post);
    worker.join();
  } else {
    post();
  }
}

void FakeCloudApp::CheckDependencies(std::function<void(DependencyStatus)> done) {
  const FakeScript s = Next("CheckDependencies");
  // Taken at the call, so a test that changes dependencyStatus afterwards does not alter an answer
  // already under way.
  const DependencyStatus status = dependencyStatus;
  Deliver(s, [done, status](const TaskOutcome& o) {
    if (done) done(o.done() ? status : DependencyStatus::UnavailableOther);
  });
}

// The user changes at delivery, not at the call, and before `done` runs, so listeners and `done`
// already see the new currentUser. A failed outcome or an empty `user` changes nothing and gives
// `done` a null user.
void FakeCloudApp::SignInAs(const FakeScript& script, std::optional<User> user, AuthCallback done) {
  Deliver(script, [this, user, done](const TaskOutcome& o) {
    if (o.done() && user) {
      currentUser = user;
      for (auto& [id, fn] : stateListeners_) fn();
      for (auto& [id, fn] : idTokenListeners_) fn();
    }
    // The pointer leads into this closure's own copy, so it holds only during the callback.
    if (done) done(o, o.done() && user ? &*user : nullptr);
  });
}

void FakeCloudApp::SignInAnonymously(AuthCallback done) {
  const FakeScript s = Next("SignInAnonymously");
  User u;
  // The number goes up even when the script fails the sign-in: after one failed try, the next user
  // is "anon-2".
  u.userId = "anon-" + std::to_string(++anonymousCount_);
  u.isAnonymous = true;
  SignInAs(s, u, std::move(done));
}

void FakeCloudApp::SignInWithCredential(const Credential& credential, AuthCallback done) {
  const FakeScript s = Next("SignInWithCredential");
  User u;
  if (userForCredential) {
    u = userForCredential(credential);
  } else {
    // The id token wins over the access token. With idToken "t1" the user becomes "uid-t1",
    // displayed as "t1".
    const std::string token = !credential.idToken.empty() ? credential.idToken : credential.accessToken;
    u.userId = "uid-" + token;
    u.displayName = token;
    u.providerData.push_back({credential.providerId, token, token, {}});
  }
  SignInAs(s, u, std::move(done));
}

void FakeCloudApp::LinkWithCredential(const Credential& credential, AuthCallback done) {
  const FakeScript s = Next("LinkWithCredential");
  // Works on a copy, so the new provider entry shows in currentUser only once the link completes
  // as done.
  std::optional<User> u = currentUser;
  if (u) {
    const std::string token = !credential.idToken.empty() ? credential.idToken : credential.accessToken;
    u->providerData.push_back({credential.providerId, token, token, {}});
  }
  SignInAs(s, u, std::move(done));
}

void FakeCloudApp::UpdateProfile(const std::string& displayName, const std::string& photoUrl, DoneCallback done) {
  const FakeScript s = Next("UpdateProfile");
  Deliver(s, [this, displayName, photoUrl, done](const TaskOutcome& o) {
    if (o.done() && currentUser) {
      currentUser->displayName = displayName;
      currentUser->photoUrl = photoUrl;
    }
    if (done) done(o);
  });
}

void FakeCloudApp::SignOut() {
  calls.push_back("SignOut");
  ++signOuts;
  currentUser.reset();
  for (auto& [id, fn] : stateListeners_) fn();
  for (auto& [id, fn] : idTokenListeners_) fn();
}

int FakeCloudApp::AddStateListener(std::function<void()> listener) {
  // The three listener maps draw from one counter, so an id is unique across all of them.
  const int id = nextId_++;
  stateListeners_[id] = std::move(listener);
  return id;
}

void FakeCloudApp::RemoveStateListener(int id) { stateListeners_.erase(id); }

int FakeCloudApp::AddIdTokenListener(std::function<void()> listener) {
  const int id = nextId_++;
  idTokenListeners_[id] = std::move(listener);
  return id;
}

void FakeCloudApp::RemoveIdTokenListener(int id) { idTokenListeners_.erase(id); }

void FakeCloudApp::Get(const Query& query, ReadCallback done) {
  const FakeScript s = Next("Get");
  const std::vector<std::string> segs = SplitPath(query.path);
  const std::string key = segs.empty() ? std::string() : segs.back();
  Deliver(s, [this, query, key, done](const TaskOutcome& o) {
    if (!done) return;
    // The tree is read at delivery, so a Get delayed by three frames sees the writes made in
    // between.
    done(o, o.done() ? MakeSnapshot(key, ReadAt(tree, query.path), &query) : Snapshot{key, Json(), {}});
  });
}

void FakeCloudApp::Set(const std::string& path, const Json& value, DoneCallback done) {
  const FakeScript s = Next("Set");
  // Logged whatever the script says, so a test can check a write that was made to fail.
  writes.emplace_back(path, value);
  if (s.status == TaskStatus::Done && !s.never) {
    // The tree changes at once, while `done` waits for its frames; a Get delivered in between
    // already sees the value.
    WriteAt(tree, path, value);
    // WriteAt leaves null when the last node goes; the public tree goes back to an empty object.
    if (tree.is_null()) tree = Json::object();
    for (auto& [id, l] : listeners_) {
      if (l.childAdded) continue;
      auto cb = l.callback;
      const Json v = ReadAt(tree, l.path);
      CloudDispatcher::Instance().Post([cb, v, p = l.path] { cb(TaskOutcome::Ok(), MakeSnapshot(p, v)); });
    }
  }
  Deliver(s, [done](const TaskOutcome& o) {
    if (done) done(o);
  });
}

void FakeCloudApp::SetRawJson(const std::string& path, const std::string& json, DoneCallback done) {
  Json value = Json::parse(json, nullptr, false);
  if (value.is_discarded()) {
    calls.push_back("Set");
    if (done) CloudDispatcher::Instance().Post([done] { done(TaskOutcome::Fault("not JSON")); });
    return;
  }
  Set(path, value, std::move(done));
}

int FakeCloudApp::AddValueListener(const std::string& path, ListenerCallback listener) {
  calls.push_back("AddValueListener");
  const int id = nextId_++;
  listeners_[id] = {path, false, listener};
  const Json v = path == ".info/serverTimeOffset" ? serverTimeOffset : ReadAt(tree, path);
  // An object with an "error" member is delivered as a fault: {"error": "offline"} arrives as a
  // fault with the text "offline". The member must be a text.
  CloudDispatcher::Instance().Post([listener, v] {
    if (v.is_object() && v.contains("error"))
      listener(TaskOutcome::Fault(v["error"].get<std::string>()), Snapshot{});
    else
      listener(TaskOutcome::Ok(), MakeSnapshot("serverTimeOffset", v));
  });
  return id;
}

int FakeCloudApp::AddChildAddedListener(const std::string& path, ListenerCallback listener) {
  calls.push_back("AddChildAddedListener");
  const int id = nextId_++;
  listeners_[id] = {path, true, listener};
  for (const Snapshot& child : MakeSnapshot("", ReadAt(tree, path)).children)
    CloudDispatcher::Instance().Post([listener, child] { listener(TaskOutcome::Ok(), child); });
  return id;
}

// Calls already posted own a copy of the callback and still arrive after the removal.
void FakeCloudApp::RemoveListener(int id) { listeners_.erase(id); }

void FakeCloudApp::Fetch(int64_t, DoneCallback done) {
  const FakeScript s = Next("Fetch");
  Deliver(s, [done](const TaskOutcome& o) {
    if (done) done(o);
  });
}

}  // namespace platform::cloud
