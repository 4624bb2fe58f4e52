/*
 * Runs requests for local files and http(s) addresses through one queue. Start() puts a request
 * into local_ (plain paths and file URLs), active_ (transfers run by libcurl) or finished_ (failed
 * at once). Each Pump() reads the local files, lets libcurl work, settles ended transfers with
 * Finish() and runs the waiting callbacks last. The lists share ownership of their requests, while
 * a request points back to its client with a plain pointer that the client's destructor clears for
 * those still listed.
 */
#include "engine/web/WebRequest.h"

#include <SDL.h>
#include <SDL_image.h>
#include <curl/curl.h>

#include "engine/core/Files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace yl {
namespace {

// The cast matters: tolower() is undefined for negative values, which a plain char above 0x7F can
// be.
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

// "a%20b" becomes "a b". A percent sign without two hex digits after it is copied as it stands, so
// stoi() cannot throw.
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

// PNG and JPEG store numbers high byte first, GIF and BMP low byte first: the bytes 01 00 are 256
// to Be16() and 1 to Le16().
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t Le16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// Width and height as the picture's header states them, read before anything is decoded so a
// small file cannot ask for gigabytes. False for formats we do not take from the web.
bool HeaderSize(const std::vector<uint8_t>& b, int64_t* w, int64_t* h) {
  const uint8_t* d = b.data();
  size_t n = b.size();
  if (n >= 24 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(d + 12, "IHDR", 4) == 0) {
    *w = Be32(d + 16), *h = Be32(d + 20);
    return true;
  }
  if (n >= 10 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) {
    *w = Le16(d + 6), *h = Le16(d + 8);
    return true;
  }
  // BMP sizes are signed, and a negative height means rows stored top down. Negating in 64 bits
  // keeps even the smallest 32-bit value from overflowing.
  if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
    *w = int32_t(Le32(d + 18)), *h = int32_t(Le32(d + 22));
    *w = *w < 0 ? -*w : *w, *h = *h < 0 ? -*h : *h;
    return true;
  }
  if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
    // Walk the JPEG markers up to the frame header.
    size_t i = 2;
    while (i + 4 <= n) {
      if (d[i] != 0xFF) return false;
      uint8_t m = d[i + 1];
      // A marker may be preceded by extra FF fill bytes, so move on by one byte only.
      if (m == 0xFF) { ++i; continue; }
      // These markers stand alone, with no length field after them.
      if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) { i += 2; continue; }
      size_t len = Be16(d + i + 2);
      // C0 to CF are frame headers except C4, C8 and CC. After marker and length come one
      // precision byte, then height at i + 5 and width at i + 7.
      bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
      if (sof && i + 9 <= n) {
        *h = Be16(d + i + 5), *w = Be16(d + i + 7);
        return true;
      }
      if (len < 2) return false;
      // The length counts its own two bytes but not the marker: FF E0 00 10 at offset 2 has length
      // 16, so the next marker is at 20.
      i += 2 + len;
    }
  }
  return false;
}

// Start() keeps one static object of this type, so libcurl's global start-up runs once per process
// however many clients are made.
struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

WebRequest::~WebRequest() {
  if (picture_) SDL_FreeSurface(picture_);
}

// Ownership passes to the caller, who must free the surface. A second call returns null, and a
// picture not taken is freed by the destructor.
SDL_Surface* WebRequest::TakePicture() {
  SDL_Surface* s = picture_;
  picture_ = nullptr;
  return s;
}

// On a request that is already done the callback runs at once, before this returns; otherwise it
// waits for Pump() or Abort().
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
  // Detach first, so that libcurl no longer holds pointers into this request when it is marked
  // done.
  if (client_) client_->Detach(*this);
  Finish(0, "aborted");
  auto cbs = std::move(callbacks_);
  callbacks_.clear();
  for (auto& cb : cbs) cb(*this);
}

// Settles the result but runs no callbacks; that is left to the caller. A picture request without
// an error is also decoded here, so a bad picture turns a successful download into an error.
void WebRequest::Finish(long code, std::string error) {
  code_ = code;
  error_ = std::move(error);
  if (picture_request_ && error_.empty()) {
    SDL_Surface* s = nullptr;
    int side = client_ ? client_->Options().maxPictureSide : 8192;
    int64_t w = 0, h = 0;
    bool known = !body_.empty() && HeaderSize(body_, &w, &h);
    if (known && (w > side || h > side)) {
      error_ = "picture of " + std::to_string(w) + "x" + std::to_string(h) + " is larger than the limit of " +
               std::to_string(side);
    } else if (!known) {
      error_ = std::string("not a picture: ") + (body_.empty() ? "empty response" : "not PNG, JPEG, GIF or BMP");
    } else {
      // The stream reads body_ in place, and the final 1 makes SDL_image close it. The size is
      // checked again on the decoded surface below.
      s = IMG_Load_RW(SDL_RWFromConstMem(body_.data(), int(body_.size())), 1);
    }
    if (!error_.empty()) {
    } else if (!s) {
      error_ = std::string("not a picture: ") + (body_.empty() ? "empty response" : IMG_GetError());
    } else if (s->w > side || s->h > side) {
      error_ = "picture of " + std::to_string(s->w) + "x" + std::to_string(s->h) +
               " is larger than the limit of " + std::to_string(side);
    } else {
      // Conversion makes a new surface in R, G, B, A byte order, so the decoded one is still freed
      // below.
      picture_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
      if (!picture_) error_ = std::string("picture conversion failed: ") + SDL_GetError();
    }
    if (s) SDL_FreeSurface(s);
  }
  // Set last, once the error and the picture are in place.
  done_ = true;
}

// ---------------------------------------------------------------- client

// libcurl is started with the first request over the network, not before (local files need none).
WebClient::WebClient(WebOptions options) : options_(options) {}

// Transfers leave the multi handle before it is cleaned up. Unfinished requests end as "aborted",
// but their callbacks are not run.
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
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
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
    // Reading waits for the next Pump(), so the caller can still add callbacks first.
    local_.push_back(r);
    return r;
  }
  if (scheme != "http" && scheme != "https") {
    r->Finish(0, "unsupported address: " + url);
    finished_.push_back(r);
    return r;
  }
  if (!multi_) {
    static CurlGlobal global;
    multi_ = curl_multi_init();
  }
  CURL* e = multi_ ? curl_easy_init() : nullptr;
  if (!e) {
    r->Finish(0, "no network library (libcurl) for " + url);
    finished_.push_back(r);
    return r;
  }
  r->easy_ = e;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  // Pump() gets this pointer back to find the request a finished handle belongs to. It stays valid
  // because active_ holds a reference.
  curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  // Redirects are held to the same two schemes, so a server cannot send the client to a local
  // file.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(options_.timeoutSeconds * 1000));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(options_.connectTimeoutSeconds * 1000));
  if (options_.stallBytesPerSecond > 0 && options_.stallSeconds > 0) {
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, long(options_.stallBytesPerSecond));
    // Rounds to whole seconds but never below 1, as 0 would switch the stall check off: 2.6 gives
    // 3 and 0.2 gives 1.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, long(options_.stallSeconds + 0.5)));
  }
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  // Stops a response whose announced size is too big. The write function below catches those that
  // announce none or grow when unpacked.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(r->limit_));
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->errbuf_);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) -> size_t {
    auto* req = static_cast<WebRequest*>(u);
    size_t bytes = s * n;
    // With a limit of 1000 and 900 bytes stored, a block of 200 is refused whole. The flag lets
    // Pump() report the size limit instead of a plain write error.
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

bool IsWebAddress(const std::string& url) {
  std::string scheme = SchemeOf(url);
  return scheme == "http" || scheme == "https";
}

// Control bytes become '?', so a line break in the text cannot split a log line. Shortened text
// gets "..." on top of maxBytes.
std::string ForLog(const std::string& text, size_t maxBytes) {
  std::string out;
  for (size_t i = 0; i < text.size() && out.size() < maxBytes; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    out += c < 0x20 || c == 0x7F ? '?' : char(c);
  }
  // Do not end inside a UTF-8 sequence.
  if (out.size() < text.size()) {
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
    // Drops the lead byte once its continuation bytes are gone. A complete multi-byte character at
    // the cut goes too: "aéb" cut to 3 bytes gives "a...".
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
    out += "...";
  }
  return out;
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
  // No size limit is applied here, so that a large file gets the TooLarge() message below.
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

// The callbacks are moved out before they run, so each is called once.
void WebClient::Complete(const std::shared_ptr<WebRequest>& r) {
  auto cbs = std::move(r->callbacks_);
  r->callbacks_.clear();
  for (auto& cb : cbs) cb(*r);
}

void WebClient::Pump() {
  // The lists are emptied up front, so requests started by callbacks wait for the next Pump().
  std::vector<std::shared_ptr<WebRequest>> done = std::move(finished_);
  finished_.clear();
  auto locals = std::move(local_);
  local_.clear();
  for (auto& r : locals) {
    ReadLocal(*r);
    done.push_back(r);
  }

  auto* multi = static_cast<CURLM*>(multi_);
  if (!multi) {
    for (auto& r : done) Complete(r);
    return;
  }
  int running = 0;
  curl_multi_perform(multi, &running);
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    // Handle and result are copied out now, because the message does not survive
    // curl_multi_remove_handle().
    CURL* e = m->easy_handle;
    CURLcode res = m->data.result;
    WebRequest* raw = nullptr;
    curl_easy_getinfo(e, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
    auto it = std::find_if(active_.begin(), active_.end(),
                           [&](const std::shared_ptr<WebRequest>& p) { return p.get() == raw; });
    if (it == active_.end()) continue;
    // This reference keeps the request alive after it leaves active_.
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
  // Callbacks run after the libcurl loop, as they may start or abort requests and so change
  // active_.
  for (auto& r : done) Complete(r);
}

}  // namespace yl
