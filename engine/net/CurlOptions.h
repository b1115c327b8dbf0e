#pragma once
// Options every transfer of the application sets on its libcurl handle, in one place: the
// protocols, the redirect rule and the User-Agent. Internal to engine/net.

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace engine::net_detail {

// Redirects followed at most, before a transfer fails.
inline constexpr long kMaxRedirects = 5;

// Only http and https; redirects followed up to kMaxRedirects hops, each to the scheme of the
// first address only (an https download never drops to http). libcurl sends the request's own
// Authorization header only to the host, port and scheme it was first sent to, so a credential never
// follows a redirect to another host. Each connection lives as long as its transfer.
inline void SetCommonOptions(CURL* easy, std::string_view url, const std::string& userAgent) {
  const bool secure = url.size() >= 8 && (url.substr(0, 8) == "https://" || url.substr(0, 8) == "HTTPS://");
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http");
  curl_easy_setopt(easy, CURLOPT_UNRESTRICTED_AUTH, 0L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
}

}  // namespace engine::net_detail
