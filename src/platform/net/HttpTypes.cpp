#include "platform/net/HttpTypes.h"

namespace platform {

const char* HttpMethodName(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
  }
  return "GET";
}

const char* HttpErrorName(HttpError error) {
  switch (error) {
    case HttpError::None: return "None";
    case HttpError::ConnectionError: return "ConnectionError";
    case HttpError::ProtocolError: return "ProtocolError";
    case HttpError::Timeout: return "Timeout";
    case HttpError::DataProcessingError: return "DataProcessingError";
  }
  return "None";
}

bool HeaderNameEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

namespace {
std::optional<std::string> Find(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [n, v] : headers)
    if (HeaderNameEquals(n, name)) return v;
  return std::nullopt;
}
}  // namespace

void HttpRequest::SetHeader(std::string name, std::string value) {
  for (auto& [n, v] : headers)
    if (HeaderNameEquals(n, name)) {
      v = std::move(value);
      return;
    }
  headers.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> HttpRequest::GetHeader(std::string_view name) const { return Find(headers, name); }
std::optional<std::string> HttpResponse::GetHeader(std::string_view name) const { return Find(headers, name); }

}  // namespace platform
