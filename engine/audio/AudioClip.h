#pragma once
// Sound clips: fully decoded PCM for effects and voices, or a stream (decoded while it plays) for
// music. Decoding goes through libsndfile, so WAV, Ogg Vorbis, FLAC and the other formats it
// knows all work, from a file or from bytes handed over by an asset package.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace yl {

class ClipReader;

class AudioClip {
 public:
  // nullptr on failure, with the reason in *error when given.
  static std::shared_ptr<AudioClip> LoadFile(const std::string& path, bool streaming = false,
                                             std::string* error = nullptr);
  static std::shared_ptr<AudioClip> LoadBytes(std::vector<uint8_t> bytes, std::string name,
                                              bool streaming = false, std::string* error = nullptr);
  // A decoded clip read on a worker thread: the file is opened and decoded there, in the order
  // asked, so the clip can be placed and even played (on the silent clock) at once; what needs
  // its header or samples waits for them. Null when there is no such file; a file that does not
  // decode gives an empty clip and a log line.
  static std::shared_ptr<AudioClip> LoadFileInBackground(const std::string& path, std::string* error = nullptr);
  // Worker threads for background decodes (default 2). With 0, a clip decodes where its samples
  // are first needed.
  static void SetDecodeWorkers(int n);
  // Interleaved 16-bit samples (the video's sound track arrives this way).
  static std::shared_ptr<AudioClip> FromPcm(std::string name, int sampleRate, int channels,
                                            std::vector<int16_t> samples);

  const std::string& Name() const { return name_; }
  int SampleRate() const {
    Opened();
    return rate_;
  }
  int Channels() const {
    Opened();
    return channels_;
  }
  int64_t Frames() const {
    Opened();
    return frames_.load(std::memory_order_acquire);
  }
  // Nominal length in seconds.
  double Length() const {
    int rate = SampleRate();
    return rate > 0 ? double(Frames()) / rate : 0.0;
  }
  bool IsStreaming() const { return streaming_; }
  // Decoded samples, interleaved; empty for a streaming clip. Waits for a background decode.
  const std::vector<int16_t>& Samples() const {
    Wait();
    return samples_;
  }
  // The samples are there (a background decode has finished, or there was none).
  bool Ready() const { return !pending_ || ready_.load(std::memory_order_acquire); }
  // Until Ready; decodes here when no worker has started on it yet.
  void Wait() const {
    if (!Ready()) Decode();
  }
  // Bytes the clip holds now (its samples, or the encoded bytes of a stream); never waits.
  size_t MemoryBytes() const;
  // A fresh decoder positioned at the start (streaming clips; also works for decoded ones).
  std::unique_ptr<ClipReader> OpenReader() const;

 private:
  struct Pending;
  friend struct DecodeQueue;
  void Decode() const;
  void Open() const;
  void Opened() const {
    if (pending_ && !opened_.load(std::memory_order_acquire)) Open();
  }
  std::string name_;
  mutable int rate_ = 0;
  mutable int channels_ = 0;
  // From the header, then what the decode read (the same for every file the game ships).
  mutable std::atomic<int64_t> frames_{0};
  bool streaming_ = false;
  mutable std::vector<int16_t> samples_;
  std::shared_ptr<Pending> pending_;  // a background decode, done or not
  mutable std::atomic<bool> opened_{false}, ready_{false};
  // Source of a streaming clip: the bytes, or else the file path.
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  std::string path_;
};

// Sequential decoder over one clip.
class ClipReader {
 public:
  virtual ~ClipReader() = default;
  // Reads up to `frames` frames of interleaved int16; returns frames read (0 at the end).
  virtual int64_t Read(int16_t* out, int64_t frames) = 0;
  virtual bool Seek(int64_t frame) = 0;
};

}  // namespace yl
