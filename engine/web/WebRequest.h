#pragma once
// Web requests pumped on the main thread: GET of plain file paths, file:// and http(s)://
// addresses, giving the response code, the error text, the bytes, the text or a decoded picture.
// Nothing runs on another thread: WebClient::Pump(), called once per frame, moves transfers on
// and runs completion callbacks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;

namespace yl {

struct WebOptions {
  double timeoutSeconds = 30.0;         // whole transfer
  double connectTimeoutSeconds = 10.0;
  // A transfer slower than this for stallSeconds (whole seconds) is given up before the timeout:
  // a server trickling a byte at a time holds nothing for long. 0 turns the check off.
  size_t stallBytesPerSecond = 64;
  double stallSeconds = 15.0;
  size_t maxBytes = size_t(64) << 20;         // any response
  size_t maxPictureBytes = size_t(16) << 20;  // encoded picture
  int maxPictureSide = 8192;                  // decoded width or height
};

class WebClient;

// True only for http:// and https:// addresses: what a server hands us must never name a local file.
bool IsWebAddress(const std::string& url);
// Text from elsewhere made safe for one log line: control characters replaced, cut to maxBytes.
std::string ForLog(const std::string& text, size_t maxBytes = 200);

class WebRequest {
 public:
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& Url() const { return url_; }
  bool IsDone() const { return done_; }
  // Transfer completed with a 2xx answer (or the file was read) and, for a picture, it decoded.
  bool Succeeded() const { return done_ && error_.empty(); }
  // HTTP status; 200 for a file read, 404 for a missing file; 0 when no answer came.
  long ResponseCode() const { return code_; }
  // Empty on success.
  const std::string& Error() const { return error_; }
  const std::vector<uint8_t>& Bytes() const { return body_; }
  std::string Text() const { return std::string(body_.begin(), body_.end()); }
  // The decoded picture (RGBA32) of a picture request; owned by the request.
  SDL_Surface* Picture() const { return picture_; }
  // Hands the picture over; the caller frees it with SDL_FreeSurface.
  SDL_Surface* TakePicture();

  // Runs once on completion (at once when already done), on the main thread inside Pump().
  void OnComplete(std::function<void(WebRequest&)> cb);
  // Ends the transfer now; completes with the error "aborted".
  void Abort();

 private:
  friend class WebClient;
  WebRequest() = default;
  void Finish(long code, std::string error);
  std::string url_;
  bool picture_request_ = false;
  bool done_ = false;
  long code_ = 0;
  std::string error_;
  std::vector<uint8_t> body_;
  size_t limit_ = 0;
  bool overLimit_ = false;
  SDL_Surface* picture_ = nullptr;
  std::vector<std::function<void(WebRequest&)>> callbacks_;
  WebClient* client_ = nullptr;
  void* easy_ = nullptr;
  char errbuf_[256] = {};
};

class WebClient {
 public:
  explicit WebClient(WebOptions options = {});
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  std::shared_ptr<WebRequest> Get(const std::string& url);
  std::shared_ptr<WebRequest> GetPicture(const std::string& url);
  // Moves every transfer on; finished requests complete and call back here.
  void Pump();
  int Pending() const { return int(active_.size() + local_.size()); }
  const WebOptions& Options() const { return options_; }

 private:
  friend class WebRequest;
  std::shared_ptr<WebRequest> Start(const std::string& url, bool picture);
  void Complete(const std::shared_ptr<WebRequest>& r);
  void Detach(WebRequest& r);
  void ReadLocal(WebRequest& r);
  WebOptions options_;
  void* multi_ = nullptr;
  std::vector<std::shared_ptr<WebRequest>> active_;  // curl transfers
  std::vector<std::shared_ptr<WebRequest>> local_;   // files, read at the next pump
  std::vector<std::shared_ptr<WebRequest>> finished_;  // completed outside a pump
};

}  // namespace yl
