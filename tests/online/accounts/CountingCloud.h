/*
 * Shows a test how many database requests overlap. The application wrapper hands out the fake's
 * own services except for the database, which it replaces with a counting one around the fake's. A
 * read or write is counted before it is passed on and released when its completion arrives, so
 * requests that the fake holds back add to the peak. Listeners pass through uncounted.
 */
#pragma once
// A hosted application over the cloud fake whose database counts the
// requests in flight (started, not yet completed).
#include <algorithm>
#include <memory>

#include "platform/cloud/FakeCloud.h"

namespace accounts_test {

namespace cloud = platform::cloud;

// Passes every request on to the fake and counts those not yet completed.
struct CountingDatabase final : cloud::DatabaseService {
  explicit CountingDatabase(cloud::DatabaseService& inner) : inner(inner) {}
  cloud::DatabaseService& inner;
  int inFlight = 0, maxInFlight = 0, requests = 0;
  void Started() {
    ++requests;
    // The new request is included before the peak is compared: with 3 in flight and a peak of 3,
    // both become 4.
    maxInFlight = std::max(maxInFlight, ++inFlight);
  }
  void SetPersistenceEnabled(bool e) override { inner.SetPersistenceEnabled(e); }
  void Get(const cloud::Query& q, cloud::ReadCallback done) override {
    Started();
    inner.Get(q, [this, done](const cloud::TaskOutcome& o, const cloud::Snapshot& s) {
      // Released before the caller hears of it, so a request started inside the callback takes the
      // free place: 4 goes to 3 and back to 4, never to 5.
      --inFlight;
      if (done) done(o, s);
    });
  }
  // Counts the request as started at once, not when the returned callback runs, so it must be
  // called exactly once for each request passed on.
  cloud::DoneCallback Wrap(cloud::DoneCallback done) {
    Started();
    return [this, done](const cloud::TaskOutcome& o) {
      --inFlight;
      if (done) done(o);
    };
  }
  void Set(const std::string& p, const platform::Json& v, cloud::DoneCallback done) override {
    inner.Set(p, v, Wrap(std::move(done)));
  }
  void SetRawJson(const std::string& p, const std::string& j, cloud::DoneCallback done) override {
    inner.SetRawJson(p, j, Wrap(std::move(done)));
  }
  void Remove(const std::string& p, cloud::DoneCallback done) override { inner.Remove(p, Wrap(std::move(done))); }
  int AddValueListener(const std::string& p, cloud::ListenerCallback l) override { return inner.AddValueListener(p, l); }
  int AddChildAddedListener(const std::string& p, cloud::ListenerCallback l) override {
    return inner.AddChildAddedListener(p, l);
  }
  void RemoveListener(int id) override { inner.RemoveListener(id); }
};

struct CountingApp final : cloud::CloudApp {
  // The database wrapper holds only a reference into the fake. The shared pointer beside it keeps
  // the fake alive, and being declared first it is also released last.
  explicit CountingApp(std::shared_ptr<cloud::FakeCloudApp> fake) : fake(fake), db(fake->Database()) {}
  std::shared_ptr<cloud::FakeCloudApp> fake;
  CountingDatabase db;
  void CheckDependencies(std::function<void(cloud::DependencyStatus)> done) override { fake->CheckDependencies(done); }
  cloud::AuthService& Auth() override { return fake->Auth(); }
  cloud::DatabaseService& Database() override { return db; }
  cloud::RemoteConfigService& RemoteConfig() override { return fake->RemoteConfig(); }
};

}  // namespace accounts_test
