/*
 * Stores and reads the AI editor's conversation for each job. list holds the database lock while
 * stepping the rows in id order. add_exchange writes the question as a user row with an empty
 * action list and the answer as an assistant row, both inside one transaction.
 */
#include "store/agent_message_repository.h"

#include "store/clock.h"

namespace velmora::store {

std::vector<AgentMessage> AgentMessageRepository::list(const std::string& job_id) {
  auto lock = db_.lock();
  Statement select(db_,
                   "SELECT id, role, content, actions, created_at FROM agent_messages"
                   " WHERE job_id = ? ORDER BY id");
  select.bind(1, job_id);
  std::vector<AgentMessage> messages;
  while (select.step()) {
    messages.push_back({select.int64(0), select.text(1), select.text(2), select.text(3), select.text(4)});
  }
  return messages;
}

void AgentMessageRepository::add_exchange(const std::string& job_id, const std::string& question,
                                          const std::string& answer, const std::string& answer_actions) {
  Transaction tx(db_);
  // Taken once, so both rows of the exchange carry the same timestamp.
  const std::string created_at = now_iso8601();
  const auto add = [&](const char* role, const std::string& content, const std::string& actions) {
    Statement insert(db_,
                     "INSERT INTO agent_messages (job_id, role, content, actions, created_at)"
                     " VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, job_id).bind(2, role).bind(3, content).bind(4, actions).bind(5, created_at).run();
  };
  add("user", question, "[]");
  add("assistant", answer, answer_actions);
  // If either insert throws, commit is never reached and the transaction's destructor rolls back,
  // so neither row remains.
  tx.commit();
}

}  // namespace velmora::store
