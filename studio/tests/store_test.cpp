/*
 * Exercises the user, project and job repositories against a real SQLite file in a temporary
 * folder, all sharing one Database. The fixture migrates the schema before each test. The tests
 * cover repeat migrations, role rules and unique emails, job ordering and claiming, and writes
 * refused after cancellation. They also cover requeue rules, recovery of interrupted jobs at
 * start, and monthly usage that outlives deleted jobs.
 */
#include <gtest/gtest.h>

#include "store/migrations.h"
#include "store/clock.h"
#include "store/project_repository.h"
#include "store/sqlite_job_repository.h"
#include "store/user_repository.h"
#include "temp_dir.h"

namespace velmora::store {
namespace {

class StoreTest : public ::testing::Test {
 protected:
  // Repositories are built before SetUp runs, but they are used only after migrate has created the
  // schema.
  void SetUp() override { migrate(db); }

  // Builds a queued job whose source_filename comes from its id, so "j1" gives "j1.mp4" and every
  // job in a test stays distinct.
  JobRecord job(const std::string& id, int64_t user_id, std::optional<int64_t> project = {}) {
    JobRecord record;
    record.id = id;
    record.user_id = user_id;
    record.project_id = project;
    record.source_filename = id + ".mp4";
    record.source_name = "source.mp4";
    record.status = "queued";
    record.output_target = "youtube";
    record.template_id = "youtube_longform";
    return record;
  }

  // Declaration order matters: dir must exist before db opens a file in it, and db before the
  // repositories. Destruction runs in reverse, so the database closes before the folder is
  // removed.
  testing::TempDir dir;
  Database db{dir.path() / "velmora.db"};
  UserRepository users{db};
  ProjectRepository projects{db};
  SqliteJobRepository jobs{db};
};

TEST_F(StoreTest, MigrationsRunOnceAndSurviveReopening) {
  const int version = schema_version(db);
  EXPECT_GE(version, 1);
  // Data is written after the first migrate. Reopening the file and migrating again must keep both
  // the version and the row.
  users.create("a@x.io", "A", "hash", 120);
  Database reopened(dir.path() / "velmora.db");
  migrate(reopened);
  EXPECT_EQ(schema_version(reopened), version);
  EXPECT_TRUE(UserRepository(reopened).find_by_email("a@x.io"));
}

TEST_F(StoreTest, FirstUserIsAdminAndEmailsAreUnique) {
  // The role follows creation order, so the first account becomes admin and later ones become
  // user. The last argument is the minutes limit.
  auto first = users.create("a@x.io", "A", "h", 120);
  auto second = users.create("b@x.io", "B", "h", 60);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->role, "admin");
  EXPECT_EQ(second->role, "user");
  EXPECT_EQ(second->minutes_limit, 60);
  EXPECT_FALSE(users.create("a@x.io", "again", "h", 120));
}

TEST_F(StoreTest, TheLastAdministratorCannotBeDemoted) {
  auto admin = users.create("a@x.io", "A", "h", 120);
  auto user = users.create("b@x.io", "B", "h", 120);
  // set_role refuses any change that would leave no admin. Once b is promoted, a can be demoted,
  // and then b is the only admin again. An unknown id gives not_found.
  EXPECT_EQ(users.set_role(admin->id, "user"), RoleChange::last_admin);
  EXPECT_EQ(users.set_role(user->id, "admin"), RoleChange::changed);
  EXPECT_EQ(users.set_role(admin->id, "user"), RoleChange::changed);
  EXPECT_EQ(users.set_role(user->id, "user"), RoleChange::last_admin);
  EXPECT_EQ(users.set_role(999, "user"), RoleChange::not_found);
}

TEST_F(StoreTest, JobsListNewestFirstFilteredByOwnerAndProject) {
  auto a = users.create("a@x.io", "A", "h", 120);
  auto b = users.create("b@x.io", "B", "h", 120);
  auto project = projects.create(a->id, "P");
  // Jobs are created in two batches. Listing is expected to be the reverse of creation order, even
  // within one batch.
  jobs.create({job("j1", a->id), job("j2", a->id, project.id)});
  jobs.create({job("j3", a->id), job("k1", b->id)});
  std::vector<std::string> ids;
  for (const auto& j : jobs.list(a->id, std::nullopt)) ids.push_back(j.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"j3", "j2", "j1"}));
  ASSERT_EQ(jobs.list(a->id, project.id).size(), 1u);
  EXPECT_EQ(jobs.list(a->id, project.id)[0].id, "j2");
  // find_owned hides another user's job rather than returning it.
  EXPECT_FALSE(jobs.find_owned(a->id, "k1"));
  EXPECT_TRUE(jobs.find_owned(b->id, "k1"));
}

TEST_F(StoreTest, ClaimTakesTheOldestQueuedJobOnceInTheFirstStatusOfItsAction) {
  auto a = users.create("a@x.io", "A", "h", 120);
  jobs.create({job("j1", a->id), job("j2", a->id)});
  // A claim takes a job out of queued at once, so the second call gets j2 and a third gets
  // nothing. A claimed "process" job starts at analyzing_media.
  auto first = jobs.claim_next_queued();
  auto second = jobs.claim_next_queued();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->id, "j1");
  EXPECT_EQ(first->status, "analyzing_media");
  EXPECT_EQ(jobs.find("j1")->status, "analyzing_media");
  EXPECT_EQ(second->id, "j2");
  EXPECT_FALSE(jobs.claim_next_queued());
}

TEST_F(StoreTest, WritesToACancelledJobAreRefused) {
  auto a = users.create("a@x.io", "A", "h", 120);
  jobs.create({job("j1", a->id)});
  jobs.claim_next_queued();
  // Writes succeed while the job is active. After the cancel, every later write is refused and the
  // status stays cancelled: progress, outputs, completion, failure and a second cancel.
  EXPECT_TRUE(jobs.update_progress("j1", {"rendering", "rendering", "Рендерю", 50}));
  EXPECT_TRUE(jobs.cancel("j1", "Скасовано"));
  EXPECT_FALSE(jobs.cancel("j1", "Скасовано")) << "only an active job can be cancelled";
  EXPECT_FALSE(jobs.update_progress("j1", {"rendering", "rendering", "Рендерю", 60}));
  EXPECT_FALSE(jobs.write_outputs("j1", {.result = std::string("{}")}));
  EXPECT_FALSE(jobs.complete("j1", "Готово"));
  EXPECT_FALSE(jobs.fail("j1", "boom"));
  EXPECT_EQ(jobs.find("j1")->status, "cancelled");
}

TEST_F(StoreTest, RequeueFollowsTheAllowedStatuses) {
  auto a = users.create("a@x.io", "A", "h", 120);
  jobs.create({job("j1", a->id)});
  // requeue works only from the listed statuses. A freshly queued job is not in that list, so the
  // request is not_allowed.
  const std::vector<std::string> finished = {"failed", "cancelled"};
  EXPECT_EQ(jobs.requeue("j1", "process", finished, std::nullopt, std::nullopt),
            RequeueOutcome::not_allowed);
  jobs.claim_next_queued();
  jobs.fail("j1", "broken file");
  EXPECT_EQ(jobs.requeue("j1", "process", finished, std::nullopt, std::nullopt),
            RequeueOutcome::queued);
  const auto queued = jobs.find("j1");
  EXPECT_EQ(queued->status, "queued");
  // Requeueing clears the error left by the failure.
  EXPECT_EQ(queued->error, "");
  EXPECT_EQ(jobs.requeue("nope", "process", finished, std::nullopt, std::nullopt),
            RequeueOutcome::not_found);

  jobs.claim_next_queued();
  jobs.complete("j1", "Готово");
  // A rerender from completed stores the restored segment ids and the edit plan. Its next claim
  // then starts at planning_edits instead of analyzing_media.
  EXPECT_EQ(jobs.requeue("j1", "rerender", {"completed"}, std::string("[\"s1\"]"),
                         std::string("{\"segments\":[]}")),
            RequeueOutcome::queued);
  const auto rerender = jobs.claim_next_queued();
  EXPECT_EQ(rerender->status, "planning_edits");
  EXPECT_EQ(rerender->restored_segment_ids, "[\"s1\"]");
  EXPECT_EQ(rerender->edit_plan, "{\"segments\":[]}");
}

TEST_F(StoreTest, InterruptedJobsAreQueuedAgainAtStart) {
  auto a = users.create("a@x.io", "A", "h", 120);
  jobs.create({job("run", a->id), job("wait", a->id), job("done", a->id)});
  jobs.claim_next_queued();
  jobs.claim_next_queued();
  jobs.claim_next_queued();
  jobs.complete("done", "Готово");
  // After this, "wait" is queued again, "done" is completed and only "run" is still active. So
  // requeue_interrupted reports 1 and resets just that job.
  jobs.requeue("wait", "process", {"analyzing_media"}, std::nullopt, std::nullopt);
  EXPECT_EQ(jobs.requeue_interrupted(), 1);
  EXPECT_EQ(jobs.find("run")->status, "queued");
  EXPECT_EQ(jobs.find("done")->status, "completed");
}

TEST_F(StoreTest, SourceDurationCountsOnceForTheMonthAndOutlivesTheJob) {
  auto a = users.create("a@x.io", "A", "h", 120);
  jobs.create({job("j1", a->id), job("j2", a->id)});
  // Measuring j1 twice must not add twice: 90 + 30 gives 120 seconds, not 210.
  EXPECT_TRUE(jobs.set_duration("j1", 90));
  EXPECT_TRUE(jobs.set_duration("j1", 90)) << "a retry measures again without counting twice";
  EXPECT_TRUE(jobs.set_duration("j2", 30));
  EXPECT_DOUBLE_EQ(users.seconds_used(a->id, current_month()), 120);
  // Usage is kept apart from the job row, so removing j1 still leaves 120 seconds, while the
  // overview's job count falls to 1.
  jobs.remove("j1");
  EXPECT_DOUBLE_EQ(users.seconds_used(a->id, current_month()), 120)
      << "removing a job does not give its minutes back";
  EXPECT_EQ(users.overview(current_month())[0].jobs_count, 1);
}

}  // namespace
}  // namespace velmora::store
