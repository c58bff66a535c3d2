#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include "services/api_error.h"
#include "services/settings_service.h"
#include "store/migrations.h"
#include "temp_dir.h"

namespace velmora::services {
namespace {

TEST(MaskSecret, ShowsOnlyTheEndsAroundTheMarker) {
  struct Case {
    std::string plain;
    std::string masked;
  };
  for (const auto& c : std::vector<Case>{{"", ""},
                                         {"short", "…"},
                                         {"sk-abcdefghijk", "sk-a…hijk"},
                                         {"sk-ant-api03-1234567890-9xyz", "sk-a…9xyz"}}) {
    EXPECT_EQ(mask_secret(c.plain), c.masked) << c.plain;
  }
}

class SettingsServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    store::migrate(db);
  }
  testing::TempDir dir;
  store::Database db{dir.path() / "test.db"};
  store::SettingsRepository repository{db};
  secrets::SecretBox box = secrets::SecretBox::load(dir.path(), std::nullopt);
  SettingsService settings{repository, box};
};

TEST_F(SettingsServiceTest, DefaultsWhenNothingIsStored) {
  const auto view = settings.view();
  EXPECT_EQ(view.at("llm_provider"), "auto");
  EXPECT_EQ(view.at("use_audio_isolation"), "true");
  EXPECT_EQ(view.at("generate_ai_thumbnails"), "true");
  EXPECT_EQ(view.at("openai_api_key"), "");
  EXPECT_EQ(settings.default_minutes_limit(), 120);
}

TEST_F(SettingsServiceTest, ProviderKeysAreSealedAtRestAndMaskedInTheView) {
  const std::string key = "sk-proj-SECRETVALUE-9xyz";
  settings.save({{"openai_api_key", key}, {"openai_model", "gpt-x"}, {"custom_flag", "on"}});
  for (const auto& [name, stored] : repository.all()) {
    EXPECT_EQ(stored.value.find("SECRETVALUE"), std::string::npos) << name;
  }
  EXPECT_TRUE(repository.all().at("openai_api_key").encrypted);
  EXPECT_EQ(settings.view().at("openai_api_key"), "sk-p…9xyz");
  EXPECT_EQ(settings.view().at("custom_flag"), "on") << "unknown keys are kept";
  EXPECT_EQ(settings.value("openai_api_key"), key);

  settings.save(settings.view());
  EXPECT_EQ(settings.value("openai_api_key"), key) << "saving the masked form keeps the key";

  settings.save({{"openai_api_key", "sk-new-key-000000-abcd"}});
  EXPECT_EQ(settings.value("openai_api_key"), "sk-new-key-000000-abcd");
  settings.save({{"openai_api_key", ""}});
  EXPECT_EQ(settings.value("openai_api_key"), "");
}

TEST_F(SettingsServiceTest, KeysSurviveAReopenWithTheSameKeyFile) {
  settings.save({{"anthropic_api_key", "sk-ant-000111222333"}});
  auto reopened_box = secrets::SecretBox::load(dir.path(), std::nullopt);
  SettingsService reopened(repository, reopened_box);
  EXPECT_EQ(reopened.value("anthropic_api_key"), "sk-ant-000111222333");
  struct stat info {};
  ASSERT_EQ(::stat((dir.path() / "secret.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
}

TEST_F(SettingsServiceTest, RefusesValuesOutsideTheirChoices) {
  for (const SettingsMap& bad : std::vector<SettingsMap>{{{"llm_provider", "gpt"}},
                                                          {{"use_audio_isolation", "yes"}},
                                                          {{"default_minutes_limit", "-5"}},
                                                          {{"Bad Key", "x"}}}) {
    EXPECT_THROW(settings.save(bad), ApiError) << bad.begin()->first;
  }
  EXPECT_EQ(settings.view().at("llm_provider"), "auto") << "nothing half-saved";
}

TEST(SecretBox, KeyFromEnvironmentMustBe32HexBytes) {
  testing::TempDir dir;
  EXPECT_THROW(secrets::SecretBox::load(dir.path(), std::string("abcd")), std::runtime_error);
  const auto box = secrets::SecretBox::load(dir.path(), std::string(64, 'a'));
  EXPECT_EQ(box.open(box.seal("hello")), "hello");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "secret.key"));
  const auto other = secrets::SecretBox::load(dir.path(), std::string(64, 'b'));
  EXPECT_EQ(other.open(box.seal("hello")), std::nullopt);
}

}  // namespace
}  // namespace velmora::services
