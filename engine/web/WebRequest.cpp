#include "engine/web/WebRequest.h"

#include <SDL.h>
#include <SDL_image.h>
#include <curl/curl.h>

#include "engine/core/Files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace yl {
namespace {

std::string Lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "http", "file", ... or empty for a plain path.
std::string SchemeOf(const std::string& url) {
  auto p = url.find("://");
  if (p == std::string::npos || p == 0) return {};
  for (size_t i = 0; i < p; ++i)
    if (!std::isalpha(static_cast<unsigned char>(url[i]))) return {};
  return Lower(url.substr(0, p));
}

std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string TooLarge(size_t limit) {
  return "response larger than the limit of " + std::to_string(limit) + " bytes";
}

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

WebRequest::~WebRequest() {
  if (picture_) SDL_FreeSurface(picture_);
}

SDL_Surface* WebRequest::TakePicture() {
  SDL_Surface* s = picture_;
  picture_ = nullptr;
  return s;
}

void WebRequest::OnComplete(std::function<void(WebRequest&)> cb) {
  if (!cb) return;
  if (done_) {
    cb(*this);
    return;
  }
  callbacks_.push_back(std::move(cb));
}

void WebRequest::Abort() {
  if (done_) return;
  if (client_) client_->Detach(*this);
  Finish(0, "aborted");
  auto cbs = std::move(callbacks_);
  callbacks_.clear();
  for (auto& cb : cbs) cb(*this);
}

void WebRequest::Finish(long code, std::string error) {
  code_ = code;
  error_ = std::move(error);
  if (picture_request_ && error_.empty()) {
    SDL_Surface* s = nullptr;
    if (!body_.empty())
      s = IMG_Load_RW(SDL_RWFromConstMem(body_.data(), int(body_.size())), 1);
    int side = client_ ? client_->Options().maxPictureSide : 8192;
    if (!s) {
      error_ = std::string("not a picture: ") + (body_.empty() ? "empty response" : IMG_GetError());
    } else if (s->w > side || s->h > side) {
      error_ = "picture of " + std::to_string(s->w) + "x" + std::to_string(s->h) +
               " is larger than the limit of " + std::to_string(side);
    } else {
      picture_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
      if (!picture_) error_ = std::string("picture conversion failed: ") + SDL_GetError();
    }
    if (s) SDL_FreeSurface(s);
  }
  done_ = true;
}

// ---------------------------------------------------------------- client

WebClient::WebClient(WebOptions options) : options_(options) {
  static CurlGlobal global;
  multi_ = curl_multi_init();
}

WebClient::~WebClient() {
  for (auto& r : active_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r->easy_));
    curl_easy_cleanup(static_cast<CURL*>(r->easy_));
    r->easy_ = nullptr;
  }
  for (auto* list : {&active_, &local_, &finished_})
    for (auto& r : *list) {
      r->client_ = nullptr;
      if (!r->done_) r->Finish(0, "aborted");
    }
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<WebRequest> WebClient::Get(const std::string& url) { return Start(url, false); }
std::shared_ptr<WebRequest> WebClient::GetPicture(const std::string& url) {
  return Start(url, true);
}

std::shared_ptr<WebRequest> WebClient::Start(const std::string& url, bool picture) {
  std::shared_ptr<WebRequest> r(new WebRequest());
  r->url_ = url;
  r->picture_request_ = picture;
  r->client_ = this;
  r->limit_ = picture ? std::min(options_.maxPictureBytes, options_.maxBytes) : options_.maxBytes;
  std::string scheme = SchemeOf(url);
  if (scheme.empty() || scheme == "file") {
    local_.push_back(r);
    return r;
  }
  if (scheme != "http" && scheme != "https") {
    r->Finish(0, "unsupported address: " + url);
    finished_.push_back(r);
    return r;
  }
  CURL* e = curl_easy_init();
  r->easy_ = e;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(options_.timeoutSeconds * 1000));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(options_.connectTimeoutSeconds * 1000));
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(r->limit_));
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->errbuf_);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) -> size_t {
    auto* req = static_cast<WebRequest*>(u);
    size_t bytes = s * n;
    if (req->body_.size() + bytes > req->limit_) {
      req->overLimit_ = true;
      return 0;  // ends the transfer with a write error
    }
    req->body_.insert(req->body_.end(), d, d + bytes);
    return bytes;
  });
  curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
  curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
  active_.push_back(r);
  return r;
}

void WebClient::Detach(WebRequest& r) {
  if (r.easy_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r.easy_));
    curl_easy_cleanup(static_cast<CURL*>(r.easy_));
    r.easy_ = nullptr;
  }
  // Keep the request alive while its own Abort() runs; the caller holds a reference.
  for (auto* list : {&active_, &local_, &finished_})
    list->erase(std::remove_if(list->begin(), list->end(),
                               [&](const std::shared_ptr<WebRequest>& p) { return p.get() == &r; }),
                list->end());
}

void WebClient::ReadLocal(WebRequest& r) {
  std::string path = r.url_;
  if (SchemeOf(path) == "file") {
    path = path.substr(7);
    if (Lower(path.substr(0, 10)) == "localhost/") path = path.substr(9);
    path = PercentDecode(path);
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    r.Finish(404, "file not found: " + path);
    return;
  }
  std::string why;
  if (!Files::IsReadableFile(path, &why, SIZE_MAX)) {
    r.Finish(403, "cannot read file " + why);
    return;
  }
  auto size = fs::file_size(path, ec);
  if (!ec && size > r.limit_) {
    r.Finish(200, TooLarge(r.limit_));
    return;
  }
  auto bytes = Files::ReadBytes(path, &why, r.limit_);
  if (!bytes) {
    r.Finish(403, "cannot read file " + why);
    return;
  }
  r.body_ = std::move(*bytes);
  r.Finish(200, {});
}

void WebClient::Complete(const std::shared_ptr<WebRequest>& r) {
  auto cbs = std::move(r->callbacks_);
  r->callbacks_.clear();
  for (auto& cb : cbs) cb(*r);
}

void WebClient::Pump() {
  std::vector<std::shared_ptr<WebRequest>> done = std::move(finished_);
  finished_.clear();
  auto locals = std::move(local_);
  local_.clear();
  for (auto& r : locals) {
    ReadLocal(*r);
    done.push_back(r);
  }

  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(multi, &running);
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    CURL* e = m->easy_handle;
    CURLcode res = m->data.result;
    WebRequest* raw = nullptr;
    curl_easy_getinfo(e, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
    auto it = std::find_if(active_.begin(), active_.end(),
                           [&](const std::shared_ptr<WebRequest>& p) { return p.get() == raw; });
    if (it == active_.end()) continue;
    std::shared_ptr<WebRequest> r = *it;
    active_.erase(it);
    long code = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
    std::string error;
    if (res == CURLE_OK) {
      if (code < 200 || code >= 300) error = "HTTP error " + std::to_string(code);
    } else if (r->overLimit_ || res == CURLE_FILESIZE_EXCEEDED) {
      error = TooLarge(r->limit_);
    } else {
      error = r->errbuf_[0] ? std::string(r->errbuf_) : curl_easy_strerror(res);
    }
    curl_multi_remove_handle(multi, e);
    curl_easy_cleanup(e);
    r->easy_ = nullptr;
    r->Finish(code, std::move(error));
    done.push_back(r);
  }
  for (auto& r : done) Complete(r);
}

}  // namespace yl
