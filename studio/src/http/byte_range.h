#pragma once

#include <cstdint>
#include <string>

namespace velmora::http {

struct ByteRange {
  enum class Kind { whole, partial, unsatisfiable };
  Kind kind = Kind::whole;
  uint64_t offset = 0;
  uint64_t length = 0;
};

// One "bytes=" range against a file of the given size. A header that is not a single valid
// byte range is ignored (the whole file), as HTTP allows.
ByteRange parse_byte_range(const std::string& header, uint64_t size);

}  // namespace velmora::http
