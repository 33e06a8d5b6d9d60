/*
 * Compresses a text in memory with zlib, using a single deflate call.
 */
#pragma once

#include <zlib.h>

#include <string>
#include <string_view>

namespace quorvane::testing {

// `text` as one gzip member.
inline std::string gzip(std::string_view text) {
  z_stream s{};
  // Adding 16 to the window bits selects the gzip wrapper in place of zlib's own.
  deflateInit2(&s, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound leaves room for the whole output, so one Z_FINISH call can complete it.
  std::string out(deflateBound(&s, text.size()) + 32, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  s.avail_in = static_cast<uInt>(text.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(out.size() - s.avail_out);
  deflateEnd(&s);
  return out;
}

}  // namespace quorvane::testing
