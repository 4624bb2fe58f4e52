#pragma once
// The film component. Scene settings of "VideoPlayer": "film" (asset or file name), "playOnAwake"
// (default true), "loop", "group" (mixer group of its sound, default "Music"), "volume".
// The picture is Frame() (RGBA, Width() x Height()); FrameSerial() changes with each new
// picture so a renderer uploads only then. texture() is that picture as a render texture, filled
// only when a new frame comes due; the "texture" setting also registers it under a name so a
// raw image or a sprite in the scene file can show the film.
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/video/VideoPlayback.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace yl {

class Texture;

class VideoPlayer : public Component {
 public:
  using Resolver = std::function<std::shared_ptr<const std::vector<uint8_t>>(const std::string& name)>;
  // Asset packages hand over film bytes by name; without an answer the name is a file under
  // the streaming assets (unless absolute).
  static void SetFilmResolver(Resolver r);

  // False, with a log line, when the film cannot be opened.
  bool Open(const std::string& name);
  void Play();
  void Pause();
  void Stop();
  void Skip();
  bool isPlaying() const { return film_.IsPlaying(); }
  bool isPrepared() const { return film_.IsOpen(); }
  double time() const { return film_.Time(); }
  double length() const { return film_.Length(); }
  void SetLooping(bool on);
  void SetVolume(float v);
  int Width() const { return film_.Width(); }
  int Height() const { return film_.Height(); }
  const std::vector<uint8_t>& Frame() const { return film_.Frame(); }
  uint64_t FrameSerial() const { return film_.FrameSerial(); }
  int FramesShown() const { return film_.FramesShown(); }
  VideoPlayback& Playback() { return film_; }
  // The film as a texture (made on first ask, sized to the film); null before a film is open.
  std::shared_ptr<Texture> texture();
  // Name the texture is registered under (Textures::Put), from the "texture" setting.
  std::string textureName;

  // Raised when the film reaches its end or is skipped.
  Event<VideoPlayer*> onEnd;

  bool playOnAwake = true;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  VideoPlayback film_;
  std::string name_;
  std::string group_ = "Music";
  bool loop_ = false;
  float volume_ = 1.0f;
  bool opened_ = false;
  void UploadFrame();
  std::shared_ptr<Texture> tex_;
  uint64_t texSerial_ = 0;
};

}  // namespace yl
