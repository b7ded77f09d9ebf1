#pragma once
// The real transport: libcurl's multi interface, advanced without blocking once
// per frame. Only http and https are allowed, for requests and redirects.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/net/HttpTransport.h"

namespace platform {

class CurlHttpTransport final : public HttpTransport {
 public:
  CurlHttpTransport();
  ~CurlHttpTransport() override;
  CurlHttpTransport(const CurlHttpTransport&) = delete;
  CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

  const char* Name() const override { return "curl"; }
  void Begin(uint64_t id, const HttpRequest& request, DataSink sink, double nowSeconds) override;
  void Abort(uint64_t id) override;
  void Step(double nowSeconds, std::vector<Finished>& finished) override;
  void WaitForActivity(int maxMilliseconds) override;
  size_t activeCount() const override { return transfers_.size() + deferredAdds_.size() + failedAtStart_.size(); }

  struct Transfer;

 private:
  void Remove(uint64_t id);
  void Add(std::unique_ptr<Transfer> t);
  void* multi_ = nullptr;  // CURLM*
  std::unordered_map<uint64_t, std::unique_ptr<Transfer>> transfers_;
  std::vector<Finished> failedAtStart_;
  std::vector<uint64_t> deferredAborts_;
  std::vector<std::unique_ptr<Transfer>> deferredAdds_;  // begun inside a step
  bool stepping_ = false;
};

}  // namespace platform
