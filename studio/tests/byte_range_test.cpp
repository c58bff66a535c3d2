/*
 * Table-driven tests of parse_byte_range against a file size. Each case gives a Range header, the
 * file size, and the expected kind, offset and length. Offset and length are compared only when
 * the range is satisfiable.
 */
#include <gtest/gtest.h>

#include "http/byte_range.h"

namespace velmora::http {
namespace {

struct RangeCase {
  const char* header;
  uint64_t size;
  ByteRange::Kind kind;
  uint64_t offset;
  uint64_t length;
};

class ByteRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ByteRangeTest, ParsesAgainstFileSize) {
  const auto& c = GetParam();
  const auto range = parse_byte_range(c.header, c.size);
  EXPECT_EQ(range.kind, c.kind) << c.header;
  if (c.kind != ByteRange::Kind::unsatisfiable) {
    EXPECT_EQ(range.offset, c.offset) << c.header;
    EXPECT_EQ(range.length, c.length) << c.header;
  }
}

using K = ByteRange::Kind;
// A suffix such as -10 on 100 bytes gives offset 90 and length 10. An end past the file is
// clamped, so 50-5000 gives length 50. A start at or past the size, a zero suffix or an empty file
// is unsatisfiable. A reversed range, several ranges, another unit, garbage or an overflowing
// number gives the whole file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ByteRangeTest,
    ::testing::Values(RangeCase{"", 100, K::whole, 0, 100},
                      RangeCase{"bytes=0-9", 100, K::partial, 0, 10},
                      RangeCase{"bytes=90-", 100, K::partial, 90, 10},
                      RangeCase{"bytes=-10", 100, K::partial, 90, 10},
                      RangeCase{"bytes=-500", 100, K::partial, 0, 100},
                      RangeCase{"bytes=50-5000", 100, K::partial, 50, 50},
                      RangeCase{"bytes=99-99", 100, K::partial, 99, 1},
                      RangeCase{"bytes=100-", 100, K::unsatisfiable, 0, 0},
                      RangeCase{"bytes=100-200", 100, K::unsatisfiable, 0, 0},
                      RangeCase{"bytes=-0", 100, K::unsatisfiable, 0, 0},
                      RangeCase{"bytes=0-", 0, K::unsatisfiable, 0, 0},
                      RangeCase{"bytes=5-2", 100, K::whole, 0, 100},
                      RangeCase{"bytes=0-1,5-6", 100, K::whole, 0, 100},
                      RangeCase{"items=0-9", 100, K::whole, 0, 100},
                      RangeCase{"bytes=abc", 100, K::whole, 0, 100},
                      RangeCase{"bytes=-", 100, K::whole, 0, 100},
                      RangeCase{"bytes=0-18446744073709551616", 100, K::whole, 0, 100}));

}  // namespace
}  // namespace velmora::http
