/*
 * Tests the asset lookup rules on a small Brotli-compressed table. The tests cover how request
 * paths map to keys, how percent escapes decode, which URIs count as the application origin, and
 * whether a table has its host page. The fixture builds fresh entries for each test, and each
 * entry's content names its own key, so checking the decompressed bytes proves the right entry was
 * picked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "assets/brotli_codec.hpp"
#include "assets/path_resolution.hpp"

namespace velmora::assets {
namespace {

class AssetResolution : public testing::Test {
 protected:
  void SetUp() override {
    // The list covers plain, hashed, nested-index, non-ASCII, spaced and replacement-character
    // keys, and each one is needed by a case below.
    const std::pair<std::string_view, std::string_view> entries[] = {
        {"/index.html", "text/html"},
        {"/assets/index-DcTHGAsf.css", "text/css"},
        {"/assets/index-CJ6TErrf.js", "text/javascript"},
        {"/guide.html", "text/html"},
        {"/docs/index.html", "text/html"},
        {"/Звіт.txt", "text/plain"},
        {"/a b.txt", "text/plain"},
        {"/\uFFFD.txt", "text/plain"},
    };
    for (const auto& [key, type] : entries) {
      keys_.emplace_back(key);
      compressed_.push_back(brotli_compress("content of " + std::string(key)));
      media_type_list_.emplace_back(type);
    }
    // Entries are made only after all the vectors are full, because each entry holds a pointer
    // into compressed_[i], and a push_back that reallocates could move that data.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      table_.push_back({keys_[i], media_type_list_[i],
                        {reinterpret_cast<const unsigned char*>(compressed_[i].data()), compressed_[i].size()}});
    }
  }

  std::vector<std::string> keys_;
  std::vector<std::string> compressed_;
  std::vector<std::string> media_type_list_;
  std::vector<EmbeddedAsset> table_;
};

TEST_F(AssetResolution, EveryRequestPathYieldsTheRightAssetAndMediaType) {
  // Traced examples: "/index" and "/guide" gain ".html", and "/docs" and "/docs/" reach
  // "/docs/index.html". Any path that resolves to nothing, such as a route, an unknown file, a
  // broken escape or a double trailing slash, gets the host page.
  const struct {
    std::string_view path;
    std::string_view key;
    std::string_view media_type;
  } cases[] = {
      {"", "/index.html", "text/html"},                // bare origin
      {"/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/index.html/", "/index.html", "text/html"},    // one trailing slash removed
      {"/index", "/index.html", "text/html"},
      {"/assets/index-DcTHGAsf.css", "/assets/index-DcTHGAsf.css", "text/css"},
      {"/assets/index-CJ6TErrf.js", "/assets/index-CJ6TErrf.js", "text/javascript"},
      {"/assets/index-CJ6TErrf.js/", "/assets/index-CJ6TErrf.js", "text/javascript"},
      {"/assets/index-CJ6TErrf.js//", "/index.html", "text/html"},  // only one slash is removed
      {"/guide", "/guide.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/%D0%97%D0%B2%D1%96%D1%82.txt", "/Звіт.txt", "text/plain"},
      {"/a%20b.txt", "/a b.txt", "text/plain"},
      {"/%61ssets/index-DcTHGAsf.css", "/assets/index-DcTHGAsf.css", "text/css"},
      {"/%FF.txt", "/\uFFFD.txt", "text/plain"},       // invalid UTF-8 becomes the replacement character
      {"/settings", "/index.html", "text/html"},       // a route typed without the fragment
      {"/job/42", "/index.html", "text/html"},
      {"/assets/missing.js", "/index.html", "text/html"},
      {"/%zz", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    const EmbeddedAsset& asset = resolve_asset(table_, c.path);
    EXPECT_EQ(asset.key, c.key) << "path " << c.path;
    EXPECT_EQ(asset.media_type, c.media_type) << "path " << c.path;
    // Decompressing shows that the returned entry's bytes are its own, not only its key.
    EXPECT_EQ(brotli_decompress(asset.compressed), "content of " + std::string(c.key)) << "path " << c.path;
  }
}

TEST(PercentDecoding, DecodesHexPairsAndLeavesBrokenEscapes) {
  // An escape without two hex digits after % is kept as written. Decoded bytes that are not UTF-8
  // become U+FFFD, as "%C3%28" shows.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/plain", "/plain"},   {"/a%2Fb", "/a/b"},      {"/%41%42", "/AB"},  {"/%4", "/%4"},
      {"/%", "/%"},           {"/%G1", "/%G1"},        {"/%e2%9c%93", "/✓"}, {"/%C3%28", "/\uFFFD("},
  };
  for (const auto& [encoded, decoded] : cases) EXPECT_EQ(percent_decode(encoded), decoded) << encoded;
}

TEST(AppRequestPath, OnlyTheApplicationOriginIsServed) {
  // The query and fragment are dropped, and the host must be exactly localhost; any other scheme
  // or host yields nullopt. The bare origin gives an empty path.
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"velmora://localhost", ""},
      {"velmora://localhost/", "/"},
      {"velmora://localhost/index.html", "/index.html"},
      {"velmora://localhost/index.html#/job/5", "/index.html"},
      {"velmora://localhost/a%20b?x=1", "/a%20b"},
      {"velmora://localhostile/index.html", std::nullopt},
      {"velmora://other/index.html", std::nullopt},
      {"http://localhost/index.html", std::nullopt},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(app_request_path(uri), path) << uri;
}

TEST(AssetTable, HostPageIsRequired) {
  const std::string bytes = brotli_compress("x");
  const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // The two tables hold the same bytes and differ only in key and media type.
  const EmbeddedAsset without[] = {{"/assets/app.js", "text/javascript", {data, bytes.size()}}};
  const EmbeddedAsset with[] = {{"/index.html", "text/html", {data, bytes.size()}}};
  EXPECT_FALSE(has_host_page(without));
  EXPECT_TRUE(has_host_page(with));
}

}  // namespace
}  // namespace velmora::assets
