/*
 * Feeds UploadReceiver by hand, part by part, the way a multipart parser would. begin_part opens a
 * named part, which becomes a file when given a filename and a text field otherwise. receive
 * appends bytes, and finish closes the upload. File parts stream into the target folder. The limit
 * tests expect each refusal to set a status and a message and leave the folder empty. An upload
 * dropped without finish must also clean up.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "jobs/upload_receiver.h"
#include "temp_dir.h"

namespace velmora::jobs {
namespace {

// Counts only the entries directly inside dir, without descending into subfolders.
size_t files_in(const std::filesystem::path& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                           std::filesystem::directory_iterator()));
}

TEST(UploadReceiver, StreamsFilesToDiskAndKeepsFields) {
  testing::TempDir dir;
  UploadReceiver upload(dir.path(), UploadLimits{});
  ASSERT_TRUE(upload.begin_part("files", "a.mp4"));
  // Chunks join in order: 3 + 3 bytes make a 6-byte file holding "abcdef", and the two field
  // chunks join the same way.
  ASSERT_TRUE(upload.receive("abc", 3));
  ASSERT_TRUE(upload.receive("def", 3));
  ASSERT_TRUE(upload.begin_part("files", "b.mov"));
  ASSERT_TRUE(upload.receive("x", 1));
  ASSERT_TRUE(upload.begin_part("template_id", ""));
  ASSERT_TRUE(upload.receive("youtube_", 8));
  ASSERT_TRUE(upload.receive("longform", 8));
  // A field part that receives no bytes is still kept, with an empty value.
  ASSERT_TRUE(upload.begin_part("prompt", ""));
  ASSERT_TRUE(upload.finish());
  ASSERT_EQ(upload.files().size(), 2u);
  EXPECT_EQ(upload.files()[0]->original_name(), "a.mp4");
  EXPECT_EQ(upload.files()[0]->size(), 6u);
  EXPECT_EQ(upload.field("template_id"), "youtube_longform");
  EXPECT_EQ(upload.field("prompt"), "");
  std::ifstream first(upload.files()[0]->path());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "abcdef");
}

struct LimitCase {
  const char* what;
  std::function<bool(UploadReceiver&)> feed;
  int status;
};

class UploadLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(UploadLimitTest, RefusesAndLeavesNothingBehind) {
  testing::TempDir dir;
  {
    // Small limits let each case cross one with only a few bytes. The third file, 20 bytes of
    // prompt and 10 bytes of style image are each expected to be refused.
    UploadReceiver upload(dir.path(), UploadLimits{2, 16, 8});
    // feed stops at the first refusal, and finish runs only if feed got through; either way the
    // combined result must be false.
    EXPECT_FALSE(GetParam().feed(upload) && upload.finish()) << GetParam().what;
    EXPECT_EQ(upload.error_status(), GetParam().status) << GetParam().what;
    EXPECT_FALSE(upload.error().empty());
  }
  // Checked after the receiver's scope ends, so any partial file must be gone by destruction at
  // the latest.
  EXPECT_EQ(files_in(dir.path()), 0u) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Limits, UploadLimitTest,
    ::testing::Values(
        LimitCase{"too many files",
                  [](UploadReceiver& u) {
                    // A size or count overflow is expected to give 413, while a malformed part
                    // gives 400: an unknown name, a file part with no filename, or a second style
                    // image.
                    return u.begin_part("files", "1.mp4") && u.receive("a", 1) &&
                           u.begin_part("files", "2.mp4") && u.begin_part("files", "3.mp4");
                  },
                  413},
        LimitCase{"field too long",
                  [](UploadReceiver& u) {
                    return u.begin_part("files", "1.mp4") && u.begin_part("prompt", "") &&
                           u.receive("0123456789", 10) && u.receive("0123456789", 10);
                  },
                  413},
        LimitCase{"style image too large",
                  [](UploadReceiver& u) {
                    return u.begin_part("files", "1.mp4") && u.begin_part("style_image", "s.png") &&
                           u.receive("0123456789", 10);
                  },
                  413},
        LimitCase{"unknown field",
                  [](UploadReceiver& u) { return u.begin_part("evil", ""); }, 400},
        LimitCase{"file without a name",
                  [](UploadReceiver& u) { return u.begin_part("files", ""); }, 400},
        LimitCase{"second style image",
                  [](UploadReceiver& u) {
                    return u.begin_part("style_image", "a.png") &&
                           u.begin_part("style_image", "b.png");
                  },
                  400}));

// Destroying the receiver without calling finish must delete what it had already written.
TEST(UploadReceiver, AnAbandonedUploadRemovesItsPartialFiles) {
  testing::TempDir dir;
  {
    UploadReceiver upload(dir.path(), UploadLimits{});
    ASSERT_TRUE(upload.begin_part("files", "a.mp4"));
    ASSERT_TRUE(upload.receive("partial", 7));
    // The partial file really is on disk mid-upload, so the empty folder afterwards proves it was
    // removed.
    EXPECT_EQ(files_in(dir.path()), 1u);
  }
  EXPECT_EQ(files_in(dir.path()), 0u);
}

}  // namespace
}  // namespace velmora::jobs
