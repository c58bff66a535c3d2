/*
 * Exercises ChatService against the real SQLite-backed store and job service, building each case
 * on its own database in a fresh temp directory. The Engine struct wires repositories and services
 * through member initializers in declaration order. add_job creates a job with a fixed
 * three-segment plan. The tests cover a table of messages with the actions, job state, restored
 * ids and reply each should produce. Other tests check refusals that leave no trace, one cut
 * strength per scope with no repeated memories, and remembered style reaching the planning of a
 * new job.
 */
#include "agent/chat_service.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "auth/login_throttle.h"
#include "pipeline/cut_settings.hpp"
#include "services/api_error.h"
#include "services/settings_service.h"
#include "store/migrations.h"
#include "store/project_repository.h"
#include "store/session_repository.h"
#include "store/settings_repository.h"
#include "store/sqlite_job_repository.h"

namespace velmora::agent {
namespace {

// Two pauses are cut: s1 from 12.0 to 14.5 and s3 from 83.0 to 85.0 s, so "1:23" (83 s) matches
// s3; s4 is already restored and stays in every restored list.
const char* const kPlan = R"({"segments":[
  {"id":"s1","start":12.0,"end":14.5,"label":"Пауза","kind":"pause","restored":false},
  {"id":"s3","start":83.0,"end":85.0,"label":"Пауза","kind":"pause","restored":false},
  {"id":"s4","start":100.0,"end":101.0,"label":"Кашель","kind":"event","restored":true}]})";
const char* const kResult = R"({"original_duration":600,"final_duration":595.5})";

std::filesystem::path fresh_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-agent-XXXXXX").string();
  return mkdtemp(pattern.data());
}

// Returning the database lets migration run inside the first repository's initializer, and since
// members are built in declaration order, it runs before any other repository is built.
store::Database& migrated(store::Database& db) {
  store::migrate(db);
  return db;
}

// The engine's real store and job service on a SQLite file of its own.
struct Engine {
  // dir is declared first because db and JobFiles are built from it.
  std::filesystem::path dir = fresh_dir();
  store::Database db{dir / "velmora.db"};
  store::UserRepository users{migrated(db)};
  store::SessionRepository sessions{db};
  store::ProjectRepository projects{db};
  store::MemoryRepository memories{db};
  store::SettingsRepository settings_store{db};
  store::SqliteJobRepository job_store{db};
  store::AgentMessageRepository messages{db};
  secrets::SecretBox box{secrets::SecretBox::Key{}};
  services::SettingsService settings{settings_store, box};
  auth::LoginThrottle throttle{5, std::chrono::minutes(15)};
  services::AccountService accounts{users, sessions, settings, throttle};
  services::JobService jobs{job_store, projects, memories, accounts, jobs::JobFiles(dir)};
  LocalEditorModel model;
  ChatService chat{jobs, memories, messages, model};
  // The owner is the first user created in the empty store, and the stranger is the second.
  store::User owner = *users.create("owner@example.com", "", "hash", 600);
  store::User stranger = *users.create("other@example.com", "", "hash", 600);

  ~Engine() { std::filesystem::remove_all(dir); }

  // With finished false the job stays rendering, which is the state in which the service refuses
  // to change it.
  void add_job(const std::string& id, bool finished, const std::string& prompt = "",
               std::optional<int64_t> project = std::nullopt) {
    store::JobRecord job;
    job.id = id;
    job.user_id = owner.id;
    job.project_id = project;
    job.source_filename = "talk.mp4";
    job.source_name = "source.mp4";
    job.status = "rendering";
    job.output_target = "youtube";
    job.template_id = "youtube_longform";
    job.prompt = prompt;
    job_store.create({job});
    job_store.write_outputs(id, {kPlan, kResult, std::nullopt, std::nullopt, 595.5});
    if (finished) job_store.complete(id, "Готово");
  }

  std::vector<std::string> memory_texts() {
    std::vector<std::string> texts;
    for (const auto& m : memories.list(owner.id)) texts.push_back(m.kind + ": " + m.content);
    return texts;
  }
};

TEST(ChatService, AppliesWhatItUnderstoodOrSaysWhyNot) {
  const struct {
    const char* message;
    bool finished;
    const char* prompt;
    std::vector<std::string> applied;
    const char* status_after;
    const char* restored_after;
    const char* reply_start;
  } cases[] = {
      {"Поверни паузу на 1:23", true, "", {"restore_segments", "rerender"}, "queued", R"(["s3","s4"])",
       "Повернув 1 фрагмент: пауза 1:23–1:25."},
      {"ріж щільніше", true, "", {"cut_more", "rerender"}, "queued", R"(["s4"])", "Ріжу щільніше"},
      {"ріж щільніше", true, "делікатно, будь ласка", {}, "completed", "[]", "Щільність цього відео задають побажання"},
      {"перепиши опис", true, "", {"rewrite_package"}, "queued", "[]", "Запустив нову версію publishing package"},
      {"поверни все і перерендер", true, "", {"restore_segments", "rerender"}, "queued", R"(["s1","s3","s4"])",
       "Повернув 2 фрагменти"},
      {"Поверни паузу на 1:23", false, "", {}, "rendering", "[]", "Не застосував змін. Обробка ще триває"},
      {"поверни паузу на 9:00", true, "", {}, "completed", "[]", "Не знайшов вирізаної паузи біля 9:00."},
      {"як справи?", true, "", {}, "completed", "[]", "Не зрозумів, що змінити."},
  };
  for (const auto& c : cases) {
    // The trace joins the message, a running marker and the prompt so that repeated messages stay
    // distinguishable.
    SCOPED_TRACE(c.message + std::string(c.finished ? "" : " (running)") + c.prompt);
    Engine engine;
    engine.add_job("j1", c.finished, c.prompt);
    // Padding with spaces and a newline exercises trimming; the history check below expects the
    // bare message.
    const ChatAnswer answer = engine.chat.send(engine.owner, "j1", std::string("  ") + c.message + "\n");
    EXPECT_EQ(answer.applied, c.applied);
    EXPECT_TRUE(answer.reply.starts_with(c.reply_start)) << answer.reply;
    const auto job = *engine.job_store.find("j1");
    EXPECT_EQ(job.status, c.status_after);
    // Cases that render store the ids from restored_after, such as s1, s3 and s4 for restore all;
    // the other cases leave the stored list empty.
    EXPECT_EQ(nlohmann::json::parse(job.restored_segment_ids), nlohmann::json::parse(c.restored_after));

    const auto history = engine.chat.history(engine.owner, "j1");
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].role, "user");
    EXPECT_EQ(history[0].content, c.message);
    EXPECT_EQ(history[0].actions, "[]");
    EXPECT_EQ(history[1].role, "assistant");
    EXPECT_EQ(history[1].content, answer.reply);
    nlohmann::json actions = nlohmann::json::array();
    for (const auto& name : c.applied) actions.push_back({{"type", name}});
    EXPECT_EQ(nlohmann::json::parse(history[1].actions), actions);
  }
}

TEST(ChatService, RefusesStrangersAndEmptyMessagesWithoutKeepingAnything) {
  Engine engine;
  engine.add_job("j1", true);
  // A call that throws nothing counts as 200.
  const auto status_of = [&](auto call) {
    try {
      call();
    } catch (const services::ApiError& e) {
      return e.status();
    }
    return 200;
  };
  EXPECT_EQ(status_of([&] { engine.chat.send(engine.stranger, "j1", "поверни все"); }), 404);
  EXPECT_EQ(status_of([&] { engine.chat.history(engine.stranger, "j1"); }), 404);
  EXPECT_EQ(status_of([&] { engine.chat.send(engine.owner, "missing", "поверни все"); }), 404);
  EXPECT_EQ(status_of([&] { engine.chat.send(engine.owner, "j1", " \n\t "); }), 400);
  std::string longest;
  // "ї" takes two bytes, so 4000 of them are 8000 bytes but exactly 4000 characters, the largest
  // message accepted.
  for (int i = 0; i < 4000; ++i) longest += "ї";
  EXPECT_EQ(status_of([&] { engine.chat.send(engine.owner, "j1", longest + "ї"); }), 400);
  // The refused calls stored no messages and left the job completed; this is checked before the
  // one accepted call adds an exchange.
  EXPECT_TRUE(engine.chat.history(engine.owner, "j1").empty());
  EXPECT_EQ(engine.job_store.find("j1")->status, "completed");
  EXPECT_EQ(status_of([&] { engine.chat.send(engine.owner, "j1", longest); }), 200);
}

TEST(ChatService, KeepsOneCutStrengthPerScopeAndNoRepeats) {
  Engine engine;
  const auto project = engine.projects.create(engine.owner.id, "Подкаст");
  // The job is still rendering, so every rerender is refused, yet memories are kept because they
  // are stored before anything is applied; four sends give eight messages.
  engine.add_job("j1", false, "", project.id);
  for (const char* message : {"ріж щільніше", "не вирізай паузи", "не вирізай паузи", "зроби делікатніше"})
    engine.chat.send(engine.owner, "j1", message);
  // The repeated keep wish is stored once. The gentler request removes the dense cut_strength
  // memory of the same scope and is added after the keep memory, which is why it comes last.
  EXPECT_EQ(engine.memory_texts(),
            (std::vector<std::string>{"keep: Не вирізай паузи: користувач просить їх залишати.",
                                      "cut_strength: Користувач просить різати менше: делікатніший монтаж, природні паузи."}));
  // The project id went into the model's context as text and comes back parsed to the same number.
  for (const auto& memory : engine.memories.list(engine.owner.id)) EXPECT_EQ(memory.project_id, project.id);
  EXPECT_EQ(engine.chat.history(engine.owner, "j1").size(), 8u);
}

TEST(ChatService, NewJobsArePlannedWithTheRememberedStyle) {
  using pipeline::CutStrength;
  const struct {
    const char* message;
    CutStrength strength;
  } cases[] = {
      {"ріж щільніше", CutStrength::dense},
      {"Зроби монтаж делікатнішим", CutStrength::gentle},
      {"cut less", CutStrength::gentle},
      {"не вирізай паузи", CutStrength::none},
      {"нічого не вирізай", CutStrength::none},
      {"не вирізай слова-паразити", CutStrength::normal},
  };
  // Each case runs on a fresh engine. j2 is created after the chat, and the strength is derived
  // only from the memories settings_for gives it, with an empty prompt; the last case expects a
  // memory that leaves the strength normal.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Engine engine;
    engine.add_job("j1", true);
    engine.chat.send(engine.owner, "j1", c.message);
    engine.add_job("j2", false);
    std::vector<std::string> remembered;
    for (const auto& memory : engine.jobs.settings_for(*engine.job_store.find("j2")).memories)
      remembered.push_back(memory.content);
    EXPECT_EQ(pipeline::strength_from_wishes("", remembered), c.strength);
  }
}

}  // namespace
}  // namespace velmora::agent
