/*
 * Turns sound files and byte buffers into AudioClips, and clips into readers that deliver
 * interleaved 16-bit frames. SndReader wraps libsndfile and rejects impossible lengths; DecodeAll
 * drains it for decoded clips, while a stream keeps only its source and reopens it for each
 * reader. A background clip passes through DecodeQueue in two steps, Open for the header and
 * Decode for the samples, and whichever thread needs a step first performs it while others wait.
 * The flags opened_ and ready_ publish the results, so rate, length and samples must be read
 * through the accessors that check them.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"

#include <sndfile.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace yl {
namespace {

// libsndfile reads from memory through its virtual I/O table.
struct MemFile {
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  sf_count_t pos = 0;
};

sf_count_t MemLength(void* u) { return sf_count_t(static_cast<MemFile*>(u)->bytes->size()); }
sf_count_t MemSeek(sf_count_t off, int whence, void* u) {
  auto* m = static_cast<MemFile*>(u);
  sf_count_t size = sf_count_t(m->bytes->size());
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : size;
  sf_count_t p = base + off;
  // Standing at the very end is allowed, beyond it is not: with 100 bytes, SEEK_END and -10 gives
  // 90, while +1 gives 101 and is refused with pos left alone.
  if (p < 0 || p > size) return -1;
  m->pos = p;
  return p;
}
sf_count_t MemRead(void* dst, sf_count_t n, void* u) {
  auto* m = static_cast<MemFile*>(u);
  sf_count_t left = sf_count_t(m->bytes->size()) - m->pos;
  n = std::max<sf_count_t>(0, std::min(n, left));
  std::memcpy(dst, m->bytes->data() + m->pos, size_t(n));
  m->pos += n;
  return n;
}
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* u) { return static_cast<MemFile*>(u)->pos; }

SF_VIRTUAL_IO g_memIo{MemLength, MemSeek, MemRead, MemWrite, MemTell};

// Reads `n` bytes at `offset` of the encoded file into `out`; fewer at its end.
using ReadAt = std::function<size_t(uint64_t offset, uint8_t* out, size_t n)>;

// Why an Ogg file is cut short, empty when it is whole or is not Ogg: its pages are walked by
// their headers only, and the last must be complete and end the stream. A cut file otherwise
// opens with an unknown length (or as a malformed file, when the cut is in the headers).
std::string OggCut(const ReadAt& read) {
  uint8_t h[27 + 255];
  uint64_t pos = 0;
  bool ended = false;
  for (;;) {
    size_t got = read(pos, h, 27);
    if (got == 0) break;
    // Compares only the bytes that arrived, so a file cut after "Og" still counts as a cut Ogg.
    if (std::memcmp(h, "OggS", std::min<size_t>(got, 4)) != 0) return {};  // not Ogg, or other damage
    if (got < 27) return "truncated Ogg: the file stops inside the page header at byte " + std::to_string(pos);
    size_t segs = h[26];
    if (read(pos + 27, h + 27, segs) < segs)
      return "truncated Ogg: the file stops inside the page header at byte " + std::to_string(pos);
    uint64_t body = 0;
    // The table entries add up to the page body. With lengths 255 and 45 in a page at byte 0, body
    // is 300 and next is 27 + 2 + 300 = 329.
    for (size_t i = 0; i < segs; ++i) body += h[27 + i];
    uint64_t next = pos + 27 + segs + body;
    // Reading the last body byte, 328 in that case, shows that the page is complete without
    // loading it. A page with no body ends with its table, which was just read.
    if (body > 0) {
      uint8_t last;
      if (read(next - 1, &last, 1) < 1)
        return "truncated Ogg: the file stops inside the page at byte " + std::to_string(pos) + ", which needs " +
               std::to_string(next - pos) + " bytes";
    }
    // Bit 0x04 marks the end of a stream. The flag is overwritten for each page, so only the last
    // page decides.
    ended = (h[5] & 0x04) != 0;
    pos = next;
  }
  if (pos == 0) return {};
  if (!ended) return "truncated Ogg: the stream stops after " + std::to_string(pos) + " bytes without its last page";
  return {};
}

// More frames than this is a header lying about the length, not a sound (a day at 48 kHz).
constexpr sf_count_t kMaxFrames = sf_count_t(48000) * 60 * 60 * 24;

class SndReader : public ClipReader {
 public:
  ~SndReader() override {
    if (sf_) sf_close(sf_);
  }
  bool OpenBytes(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string* error) {
    mem_.bytes = std::move(bytes);
    mem_.pos = 0;
    // libsndfile keeps the address of mem_ for all later reads, so a reader must stay where it is
    // while open; the destructor closes sf_ before mem_ goes.
    sf_ = sf_open_virtual(&g_memIo, SFM_READ, &info_, &mem_);
    const auto& b = *mem_.bytes;
    return Check(error, [&b](uint64_t off, uint8_t* out, size_t n) -> size_t {
      if (off >= b.size()) return 0;
      n = std::min<size_t>(n, b.size() - size_t(off));
      std::memcpy(out, b.data() + off, n);
      return n;
    });
  }
  bool OpenPath(const std::string& path, std::string* error) {
    sf_ = sf_open(path.c_str(), SFM_READ, &info_);
    std::unique_ptr<FILE, int (*)(FILE*)> f(nullptr, &std::fclose);
    return Check(error, [&](uint64_t off, uint8_t* out, size_t n) -> size_t {
      if (!f && Files::IsReadableFile(path)) f.reset(std::fopen(path.c_str(), "rb"));
      if (!f || std::fseek(f.get(), long(off), SEEK_SET) != 0) return 0;
      return std::fread(out, 1, n, f.get());
    });
  }
  int64_t Read(int16_t* out, int64_t frames) override { return sf_readf_short(sf_, out, frames); }
  bool Seek(int64_t frame) override { return sf_seek(sf_, frame, SEEK_SET) >= 0; }
  const SF_INFO& Info() const { return info_; }

 private:
  bool Check(std::string* error, const ReadAt& read) {
    bool opened = sf_ && info_.channels > 0 && info_.samplerate > 0;
    bool sane = opened && info_.frames >= 0 && info_.frames <= kMaxFrames;
    if (sane) return true;
    // A cut Ogg opens with a length it cannot know, or fails as "malformed" when cut in its headers.
    std::string why = OggCut(read);
    if (why.empty() && opened) why = "the header claims " + std::to_string(info_.frames) + " frames";
    // The text has to be fetched before sf_close; with sf_ null, sf_strerror tells why the last
    // open failed.
    if (error) *error = why.empty() ? sf_strerror(sf_) : why;
    if (sf_) sf_close(sf_);
    sf_ = nullptr;
    return false;
  }
  SNDFILE* sf_ = nullptr;
  SF_INFO info_{};
  MemFile mem_;
};

// Every frame the reader gives, in a buffer that grows with what is really there rather than
// with what the header claims.
std::vector<int16_t> DecodeAll(ClipReader& r, int64_t frames, int channels) {
  constexpr int64_t kStep = 1 << 20;  // frames read at a time
  std::vector<int16_t> out;
  int64_t got = 0;
  for (;;) {
    // A claim of 2,500,000 frames is read as 1,048,576 twice and then 402,848; the next want is 0
    // and turns into a probe of 4,096 frames, which ends the loop if nothing comes. Each resize
    // adds room for one step at most, so a false header cannot reserve its whole claim.
    int64_t want = std::clamp<int64_t>(frames - got, 0, kStep);
    if (want == 0) want = 1 << 12;  // past the stated length: only what is really there
    out.resize(size_t(got + want) * size_t(channels));
    int64_t n = r.Read(out.data() + got * channels, want);
    if (n <= 0) break;
    got += n;
    if (got >= frames && n < want) break;
  }
  out.resize(size_t(got) * size_t(channels));
  return out;
}

// Decoded clips are played straight from memory.
class PcmReader : public ClipReader {
 public:
  // Holds a plain reference: the clip has to outlive the reader.
  explicit PcmReader(const AudioClip& c) : clip_(c) {}
  int64_t Read(int16_t* out, int64_t frames) override {
    int64_t n = std::min(frames, clip_.Frames() - pos_);
    if (n <= 0) return 0;
    const int16_t* src = clip_.Samples().data() + pos_ * clip_.Channels();
    std::copy(src, src + n * clip_.Channels(), out);
    pos_ += n;
    return n;
  }
  bool Seek(int64_t frame) override {
    // A frame equal to Frames() is accepted and makes the next Read return 0; a refused seek
    // leaves the position unchanged.
    if (frame < 0 || frame > clip_.Frames()) return false;
    pos_ = frame;
    return true;
  }

 private:
  const AudioClip& clip_;
  int64_t pos_ = 0;
};

// "bgm/boss.v2.ogg" gives "boss.v2"; ".ogg" keeps its dot, so the name is not left empty.
std::string BaseName(const std::string& path) {
  auto slash = path.find_last_of("/\\");
  std::string n = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = n.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? n : n.substr(0, dot);
}

}  // namespace

struct AudioClip::Pending {
  // Guards opening and started, the claims by which one thread takes a step; done signals the end
  // of both steps.
  std::mutex mu;
  std::condition_variable done;
  std::string path;
  bool opening = false, started = false;
  std::unique_ptr<SndReader> reader;  // from the open to the end of the decode
};

// Clips waiting for their file, then for their samples, and the threads that read them in the
// order asked: every waiting header before any decode, since a header is what a scene asks first.
struct DecodeQueue {
  static DecodeQueue& Get() {
    static DecodeQueue q;
    return q;
  }
  // Joins the workers, since destroying a std::thread that is still joinable ends the program.
  ~DecodeQueue() { Resize(0); }

  void Push(const std::shared_ptr<AudioClip>& clip) {
    std::lock_guard lk(mu);
    if (wanted == 0) return;  // read where first needed
    if (threads.empty()) Start();
    heads.push_back(clip);
    more.notify_one();
  }

  void Resize(int n) {
    std::vector<std::thread> old;
    {
      std::lock_guard lk(mu);
      wanted = std::max(0, n);
      stop = true;
      // Taken out under the lock but joined outside it, because a worker needs mu to see stop and
      // leave. One in the middle of a file finishes that file first, so this call can block that
      // long.
      old.swap(threads);
      more.notify_all();
    }
    for (auto& t : old) t.join();
    std::lock_guard lk(mu);
    stop = false;
    if (wanted == 0) {  // each one is read when it is needed
      heads.clear();
      decodes.clear();
    } else if (!heads.empty() || !decodes.empty()) {
      Start();
    }
  }

 private:
  // The caller holds mu, so the new threads wait in Work until it is released.
  void Start() {
    for (int i = 0; i < wanted; ++i) threads.emplace_back([this] { Work(); });
  }
  void Work() {
    std::unique_lock lk(mu);
    for (;;) {
      more.wait(lk, [&] { return stop || !heads.empty() || !decodes.empty(); });
      if (stop) return;
      bool head = !heads.empty();
      auto& from = head ? heads : decodes;
      std::weak_ptr<AudioClip> next = from.front();
      from.pop_front();
      lk.unlock();
      auto c = next.lock();  // a clip dropped meanwhile is not read at all
      if (c && head) c->Opened();
      else if (c) c->Wait();
      // Our reference goes before the expired test below; otherwise it would keep alive a clip
      // that everyone else has dropped, and that clip would be queued for a useless decode.
      c.reset();
      lk.lock();
      if (head && !next.expired()) decodes.push_back(next);
    }
  }

  std::mutex mu;
  std::condition_variable more;
  std::deque<std::weak_ptr<AudioClip>> heads, decodes;
  std::vector<std::thread> threads;
  int wanted = 2;
  bool stop = false;
};

void AudioClip::SetDecodeWorkers(int n) { DecodeQueue::Get().Resize(n); }

void AudioClip::Open() const {
  Pending& p = *pending_;
  std::unique_lock lk(p.mu);
  if (p.opening) {
    p.done.wait(lk, [&] { return opened_.load(std::memory_order_acquire); });
    return;
  }
  p.opening = true;
  lk.unlock();
  auto r = std::make_unique<SndReader>();
  std::string why;
  bool ok = r->OpenPath(p.path, &why);
  if (!ok) LogError("audio: cannot decode {}: {}", p.path, why);
  lk.lock();
  if (ok) {
    rate_ = r->Info().samplerate;
    channels_ = r->Info().channels;
    frames_.store(r->Info().frames, std::memory_order_release);
    p.reader = std::move(r);
  }
  // Set after a failure too, or waiters would sleep forever; rate and channels then stay 0. The
  // release store makes the plain fields written above visible to threads that see true, and
  // holding the lock keeps a waiter from missing the wake-up.
  opened_.store(true, std::memory_order_release);
  p.done.notify_all();
}

void AudioClip::Decode() const {
  // Must come before p.mu is locked, because Open takes the same mutex. Afterwards reader is set,
  // or null if the open failed.
  Opened();
  Pending& p = *pending_;
  std::unique_lock lk(p.mu);
  if (p.started) {
    p.done.wait(lk, [&] { return ready_.load(std::memory_order_acquire); });
    return;
  }
  p.started = true;
  lk.unlock();
  // No lock is needed: only the thread that set started touches reader from here on.
  if (p.reader) {
    samples_ = DecodeAll(*p.reader, Frames(), channels_);
    frames_.store(int64_t(samples_.size()) / channels_, std::memory_order_release);
  }
  lk.lock();
  p.reader.reset();
  ready_.store(true, std::memory_order_release);
  p.done.notify_all();
}

std::shared_ptr<AudioClip> AudioClip::LoadFileInBackground(const std::string& path, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (error) *error = path + ": no such file";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = BaseName(path);
  clip->pending_ = std::make_shared<Pending>();
  clip->pending_->path = path;
  // Comes last, since a worker may open the path at once.
  DecodeQueue::Get().Push(clip);
  return clip;
}

size_t AudioClip::MemoryBytes() const {
  if (streaming_) return bytes_ ? bytes_->size() : 0;
  // Another thread may be filling samples_ until Ready, so its size is not looked at before.
  return Ready() ? samples_.size() * sizeof(int16_t) : 0;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path, bool streaming,
                                               std::string* error) {
  SndReader r;
  std::string why;
  if (!r.OpenPath(path, &why)) {
    if (error) *error = path + ": " + why;
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = BaseName(path);
  clip->rate_ = r.Info().samplerate;
  clip->channels_ = r.Info().channels;
  clip->frames_ = r.Info().frames;
  clip->streaming_ = streaming;
  // For a stream, the open above only checked the file and read its header; r closes on return and
  // OpenReader opens the path anew.
  if (streaming) {
    clip->path_ = path;
    return clip;
  }
  clip->samples_ = DecodeAll(r, clip->frames_, clip->channels_);
  clip->frames_ = int64_t(clip->samples_.size()) / clip->channels_;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadBytes(std::vector<uint8_t> bytes, std::string name,
                                                bool streaming, std::string* error) {
  auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  SndReader r;
  std::string why;
  if (!r.OpenBytes(shared, &why)) {
    if (error) *error = name + ": " + why;
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = std::move(name);
  clip->rate_ = r.Info().samplerate;
  clip->channels_ = r.Info().channels;
  clip->frames_ = r.Info().frames;
  clip->streaming_ = streaming;
  if (streaming) {
    clip->bytes_ = std::move(shared);
    return clip;
  }
  clip->samples_ = DecodeAll(r, clip->frames_, clip->channels_);
  clip->frames_ = int64_t(clip->samples_.size()) / clip->channels_;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::string name, int sampleRate, int channels,
                                              std::vector<int16_t> samples) {
  if (sampleRate <= 0 || channels <= 0) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = std::move(name);
  clip->rate_ = sampleRate;
  clip->channels_ = channels;
  clip->frames_ = int64_t(samples.size()) / channels;
  // Drops an unfinished last frame: 7 samples in 2 channels become 3 frames, 6 samples.
  samples.resize(size_t(clip->frames_) * channels);
  clip->samples_ = std::move(samples);
  return clip;
}

std::unique_ptr<ClipReader> AudioClip::OpenReader() const {
  // Making this reader does not wait for a background decode; its first Read does.
  if (!streaming_) return std::make_unique<PcmReader>(*this);
  auto r = std::make_unique<SndReader>();
  bool ok = bytes_ ? r->OpenBytes(bytes_, nullptr) : r->OpenPath(path_, nullptr);
  if (!ok) return nullptr;
  return r;
}

}  // namespace yl
