/*
 * Decodes the picture and sound of an Ogg film held in memory. OpenBytes walks the pages once to
 * find the first Theora and first Vorbis stream and their lengths, then StartVideo reads the
 * headers and sets up the decoder. After that DecodeNext steps through the frames and ConvertRgba
 * turns the latest one into RGBA. Rewind runs StartVideo again. DecodeAudio uses a PacketReader of
 * its own, so it does not move the picture's place in the film.
 */
#include "engine/video/TheoraDecoder.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Files.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>

namespace yl {
namespace {

// Pulls packets of one logical stream out of an in-memory Ogg file.
class PacketReader {
 public:
  PacketReader(std::shared_ptr<const std::vector<uint8_t>> bytes, int serial)
      : bytes_(std::move(bytes)), serial_(serial) {
    ogg_sync_init(&sync_);
    ogg_stream_init(&stream_, serial_);
  }
  ~PacketReader() {
    ogg_stream_clear(&stream_);
    ogg_sync_clear(&sync_);
  }
  // The ogg states own C allocations; a copied reader would free them twice.
  PacketReader(const PacketReader&) = delete;
  PacketReader& operator=(const PacketReader&) = delete;

  // The packet stays valid until the next call.
  bool Next(ogg_packet* op) {
    // Packets left in the stream are handed out first. When it runs dry the next page is fetched,
    // and pages of other streams are dropped.
    for (;;) {
      int r = ogg_stream_packetout(&stream_, op);
      if (r == 1) return true;
      if (r < 0) continue;  // a hole in the data; skip it
      ogg_page page;
      if (!NextPage(&page)) return false;
      if (ogg_page_serialno(&page) == serial_) ogg_stream_pagein(&stream_, &page);
    }
  }

  bool NextPage(ogg_page* page) {
    for (;;) {
      int r = ogg_sync_pageout(&sync_, page);
      if (r == 1) return true;
      if (r < 0) continue;
      if (pos_ >= bytes_->size()) return false;
      // A 150000-byte film goes in as 65536, 65536 and 18928 bytes. ogg_sync_wrote must follow
      // each copy, or libogg does not count the data.
      size_t n = std::min<size_t>(65536, bytes_->size() - pos_);
      char* buf = ogg_sync_buffer(&sync_, long(n));
      std::memcpy(buf, bytes_->data() + pos_, n);
      ogg_sync_wrote(&sync_, long(n));
      pos_ += n;
    }
  }

 private:
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  int serial_;
  size_t pos_ = 0;
  ogg_sync_state sync_;
  ogg_stream_state stream_;
};

// Fixed-point tables for video-range YCbCr to RGB, scaled by 256. The 128 for rounding sits only
// in y, as each sum uses y once: luma 235 gives 298 * 219 + 128 = 65390, and >> 8 makes that 255.
struct Bt601 {
  int y[256], rv[256], gu[256], gv[256], bu[256];
  uint8_t clampBuf[1024 * 3];
  // The sums run from -277 to 534 after the shift, well inside the table. The pointer leads into
  // this object's own clampBuf, so a copy would still point at the original.
  const uint8_t* clamp;  // valid for -1024..2047 after the >> 8
  Bt601() {
    for (int i = 0; i < 256; ++i) {
      y[i] = 298 * (i - 16) + 128;
      rv[i] = 409 * (i - 128);
      gu[i] = -100 * (i - 128);
      gv[i] = -208 * (i - 128);
      bu[i] = 516 * (i - 128);
    }
    for (int i = 0; i < 1024 * 3; ++i) clampBuf[i] = uint8_t(std::clamp(i - 1024, 0, 255));
    clamp = clampBuf + 1024;
  }
};
const Bt601 kBt601;

}  // namespace

struct TheoraDecoder::Impl {
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  // Serial numbers are any 32-bit value, negative ones included.
  bool hasTheora = false, hasVorbis = false;
  int theoraSerial = 0, vorbisSerial = 0;
  th_info ti;
  th_comment tc;
  th_setup_info* setup = nullptr;
  th_dec_ctx* dec = nullptr;
  std::unique_ptr<PacketReader> video;
  bool pending = false;  // `first` holds the first data packet, not yet decoded
  ogg_packet first{};
  std::vector<uint8_t> firstData;
  th_ycbcr_buffer frame{};
  bool haveFrame = false;

  Impl() {
    th_info_init(&ti);
    th_comment_init(&tc);
  }
  ~Impl() {
    if (dec) th_decode_free(dec);
    if (setup) th_setup_free(setup);
    th_comment_clear(&tc);
    th_info_clear(&ti);
  }

  // Reads the theora headers from a fresh reader and keeps the first data packet.
  bool StartVideo(std::string* error) {
    video = std::make_unique<PacketReader>(bytes, theoraSerial);
    ogg_packet op;
    th_info_clear(&ti);
    th_comment_clear(&tc);
    th_info_init(&ti);
    th_comment_init(&tc);
    if (setup) th_setup_free(setup);
    setup = nullptr;
    pending = false;
    for (;;) {
      if (!video->Next(&op)) {
        if (error) *error = "film has no picture data";
        return false;
      }
      int r = th_decode_headerin(&ti, &tc, &setup, &op);
      if (r < 0) {
        if (error) *error = "broken theora header";
        return false;
      }
      // Zero means the headers are done and op is already the first data packet. It has left the
      // reader, so it is kept for DecodeNext; otherwise the first frame would be lost.
      if (r == 0) break;
    }
    // The packet's memory belongs to the reader, so the bytes are copied and `first` is pointed at
    // the copy.
    firstData.assign(op.packet, op.packet + op.bytes);
    first = op;
    first.packet = firstData.data();
    pending = true;
    if (dec) th_decode_free(dec);
    dec = th_decode_alloc(&ti, setup);
    // The planes in `frame` belonged to the decoder just freed, so ConvertRgba must not read them.
    haveFrame = false;
    return dec != nullptr;
  }
};

TheoraDecoder::TheoraDecoder() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
TheoraDecoder::~TheoraDecoder() = default;

std::unique_ptr<TheoraDecoder> TheoraDecoder::OpenFile(const std::string& path, std::string* error) {
  std::string why;
  auto data = Files::ReadBytes(path, &why);
  if (!data) {
    if (error) *error = "cannot open " + why;
    return nullptr;
  }
  auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(*data));
  why.clear();
  auto d = OpenBytes(std::move(bytes), &why);
  if (!d && error) *error = path + ": " + why;
  return d;
}

std::unique_ptr<TheoraDecoder> TheoraDecoder::OpenBytes(
    std::shared_ptr<const std::vector<uint8_t>> bytes, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return nullptr;
  };
  if (!bytes || bytes->empty()) return fail("empty film");
  std::unique_ptr<TheoraDecoder> d(new TheoraDecoder());
  Impl& im = *d->impl_;
  im.bytes = bytes;

  // Find the streams from the beginning-of-stream pages and, in the same pass, the last
  // granule position of each (that gives the lengths).
  PacketReader scan(bytes, -1);
  ogg_page page;
  ogg_int64_t lastTheora = -1, lastVorbis = -1;
  int vorbisRate = 0;
  // Only NextPage is used on scan, so its serial of -1 plays no part.
  while (scan.NextPage(&page)) {
    int serial = ogg_page_serialno(&page);
    if (ogg_page_bos(&page)) {
      ogg_stream_state os;
      ogg_stream_init(&os, serial);
      ogg_stream_pagein(&os, &page);
      ogg_packet op;
      if (ogg_stream_packetout(&os, &op) == 1) {
        th_info ti;
        th_comment tc;
        th_setup_info* si = nullptr;
        th_info_init(&ti);
        th_comment_init(&tc);
        if (!im.hasTheora && th_decode_headerin(&ti, &tc, &si, &op) > 0) {
          im.hasTheora = true;
          im.theoraSerial = serial;
        } else if (!im.hasVorbis && vorbis_synthesis_idheader(&op)) {
          im.hasVorbis = true;
          im.vorbisSerial = serial;
          // Sample rate: little-endian at byte 12 of the identification header.
          if (op.bytes >= 16)
            vorbisRate = int(op.packet[12] | (op.packet[13] << 8) | (op.packet[14] << 16) |
                             (uint32_t(op.packet[15]) << 24));
        }
        if (si) th_setup_free(si);
        th_comment_clear(&tc);
        th_info_clear(&ti);
      }
      ogg_stream_clear(&os);
    }
    ogg_int64_t gp = ogg_page_granulepos(&page);
    // A page on which no packet ends has position -1 and must not replace the last good one.
    if (gp >= 0) {
      if (im.hasTheora && serial == im.theoraSerial) lastTheora = gp;
      if (im.hasVorbis && serial == im.vorbisSerial) lastVorbis = gp;
    }
  }
  if (!im.hasTheora) return fail("no theora stream");
  std::string why;
  if (!im.StartVideo(&why)) {
    if (error) *error = why;
    return nullptr;
  }
  const th_info& ti = im.ti;
  if (ti.fps_numerator == 0 || ti.fps_denominator == 0 || ti.pic_width == 0 ||
      ti.pic_height == 0)
    return fail("bad theora picture header");
  FilmInfo& fi = d->info_;
  fi.width = int(ti.pic_width);
  fi.height = int(ti.pic_height);
  fi.fps = double(ti.fps_numerator) / ti.fps_denominator;
  // Frame indexes start at 0, so a last index of 299 means 300 frames, which is 10 s at 30 fps.
  // This needs the decoder, so StartVideo must have run.
  fi.frames = lastTheora >= 0 ? int(th_granule_frame(im.dec, lastTheora) + 1) : 0;
  fi.duration = fi.frames / fi.fps;
  fi.hasAudio = im.hasVorbis;
  // Vorbis positions count samples: 529200 at 44100 Hz is 12 s. The longer of sound and picture
  // sets the duration.
  if (fi.hasAudio && vorbisRate > 0 && lastVorbis > 0)
    fi.duration = std::max(fi.duration, double(lastVorbis) / vorbisRate);
  return d;
}

bool TheoraDecoder::Rewind() { return impl_->StartVideo(nullptr); }

bool TheoraDecoder::DecodeNext(int* index) {
  Impl& im = *impl_;
  ogg_packet op;
  for (;;) {
    if (im.pending) {
      op = im.first;
      im.pending = false;
    } else if (!im.video->Next(&op)) {
      return false;
    }
    ogg_int64_t gp = -1;
    int r = th_decode_packetin(im.dec, &op, &gp);
    if (r != 0 && r != TH_DUPFRAME) continue;  // a damaged packet: skip to the next
    // A duplicate frame leaves the picture as it was, so the planes are not fetched again, but the
    // call still counts as a step.
    if (r == 0 && th_decode_ycbcr_out(im.dec, im.frame) == 0) im.haveFrame = true;
    if (index) *index = gp >= 0 ? int(th_granule_frame(im.dec, gp)) : 0;
    return true;
  }
}

void TheoraDecoder::ConvertRgba(uint8_t* out) const {
  const Impl& im = *impl_;
  int w = info_.width, h = info_.height;
  // Until a frame has been decoded the output is transparent black. The buffer must hold width *
  // height * 4 bytes.
  if (!im.haveFrame) {
    std::memset(out, 0, size_t(w) * h * 4);
    return;
  }
  // Chroma is halved across except in 4:4:4, and halved down only in 4:2:0.
  int xs = (im.ti.pixel_fmt == TH_PF_444) ? 0 : 1;
  int ys = (im.ti.pixel_fmt == TH_PF_420) ? 1 : 0;
  int px = int(im.ti.pic_x), py = int(im.ti.pic_y);
  const auto& Y = im.frame[0];
  const auto& U = im.frame[1];
  const auto& V = im.frame[2];
  const Bt601& t = kBt601;
  for (int y = 0; y < h; ++y) {
    const uint8_t* yr = Y.data + ptrdiff_t(py + y) * Y.stride + px;
    const uint8_t* ur = U.data + ptrdiff_t((py + y) >> ys) * U.stride;
    const uint8_t* vr = V.data + ptrdiff_t((py + y) >> ys) * V.stride;
    uint8_t* o = out + size_t(y) * w * 4;
    for (int x = 0; x < w; ++x) {
      // The crop offset is added before halving: px = 3 and x = 3 give chroma column 3, where
      // halving each first would give 2.
      int cx = (px + x) >> xs;
      int yy = t.y[yr[x]];
      int u = ur[cx], v = vr[cx];
      o[0] = t.clamp[(yy + t.rv[v]) >> 8];
      o[1] = t.clamp[(yy + t.gu[u] + t.gv[v]) >> 8];
      o[2] = t.clamp[(yy + t.bu[u]) >> 8];
      o[3] = 255;
      o += 4;
    }
  }
}

std::shared_ptr<AudioClip> TheoraDecoder::DecodeAudio(std::string* error) const {
  const Impl& im = *impl_;
  if (!im.hasVorbis) return nullptr;
  PacketReader r(im.bytes, im.vorbisSerial);
  vorbis_info vi;
  vorbis_comment vc;
  vorbis_info_init(&vi);
  vorbis_comment_init(&vc);
  ogg_packet op;
  int headers = 0;
  // The identification, comment and setup headers must all be read before synthesis can start.
  while (headers < 3 && r.Next(&op)) {
    if (vorbis_synthesis_headerin(&vi, &vc, &op) != 0) break;
    ++headers;
  }
  std::shared_ptr<AudioClip> clip;
  if (headers < 3) {
    if (error) *error = "broken vorbis header";
  } else {
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_synthesis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    std::vector<int16_t> pcm;
    int ch = vi.channels;
    while (r.Next(&op)) {
      if (vorbis_synthesis(&vb, &op) == 0) vorbis_synthesis_blockin(&vd, &vb);
      float** data;
      int n;
      // The same samples are offered again until vorbis_synthesis_read marks them as used; without
      // that call the loop would not end.
      while ((n = vorbis_synthesis_pcmout(&vd, &data)) > 0) {
        size_t base = pcm.size();
        pcm.resize(base + size_t(n) * ch);
        // Channels are interleaved: in stereo, sample 10 of channel 1 lands at base + 21. Values
        // past full scale are clamped, so 1.2 becomes 32767.
        for (int i = 0; i < n; ++i)
          for (int c = 0; c < ch; ++c)
            pcm[base + size_t(i) * ch + c] =
                int16_t(std::clamp(data[c][i] * 32767.0f, -32768.0f, 32767.0f));
        vorbis_synthesis_read(&vd, n);
      }
    }
    // Clearing runs in the reverse order of set-up, with vi last, since vd keeps a pointer to it.
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    clip = AudioClip::FromPcm("film sound", int(vi.rate), ch, std::move(pcm));
  }
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return clip;
}

}  // namespace yl
