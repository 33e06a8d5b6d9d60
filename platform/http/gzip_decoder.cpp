#include "platform/http/gzip_decoder.h"

#include <zlib.h>

#include <algorithm>

namespace quorvane {

struct GzipDecoder::State {
  z_stream stream{};
  bool initialised = false;
  bool in_member = false;  // a member has started and not yet ended
  bool any_member = false;
};

GzipDecoder::GzipDecoder() : state_(std::make_unique<State>()) {
  // 16 + MAX_WBITS: gzip wrapper only, no raw deflate or zlib guessing.
  state_->initialised = inflateInit2(&state_->stream, 16 + MAX_WBITS) == Z_OK;
}

GzipDecoder::~GzipDecoder() {
  if (state_->initialised) inflateEnd(&state_->stream);
}

GzipDecoder::Outcome GzipDecoder::feed(const char* data, std::size_t size, std::string& out,
                                       std::size_t limit) {
  if (!state_->initialised) return Outcome::corrupt;
  z_stream& s = state_->stream;
  constexpr std::size_t kStep = 64 * 1024;
  while (size > 0) {
    const uInt chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    s.avail_in = chunk;
    while (s.avail_in > 0) {
      if (!state_->in_member) {
        state_->in_member = true;
        state_->any_member = true;
      }
      const std::size_t old_size = out.size();
      // Never grow past limit + 1: one byte over is enough to know the body is too large.
      const std::size_t room = std::min(kStep, limit + 1 - std::min(limit + 1, old_size));
      if (room == 0) return Outcome::too_large;
      out.resize(old_size + room);
      s.next_out = reinterpret_cast<Bytef*>(out.data() + old_size);
      s.avail_out = static_cast<uInt>(room);
      const int rc = inflate(&s, Z_NO_FLUSH);
      out.resize(old_size + room - s.avail_out);
      if (out.size() > limit) return Outcome::too_large;
      if (rc == Z_STREAM_END) {
        state_->in_member = false;
        if (inflateReset(&s) != Z_OK) return Outcome::corrupt;
      } else if (rc == Z_BUF_ERROR) {
        // No progress possible with this output room: only when input is exhausted.
        if (s.avail_in > 0 && s.avail_out > 0) return Outcome::corrupt;
      } else if (rc != Z_OK) {
        return Outcome::corrupt;
      }
    }
    data += chunk;
    size -= chunk;
  }
  return Outcome::ok;
}

bool GzipDecoder::complete() const {
  return state_->any_member && !state_->in_member;
}

}  // namespace quorvane
