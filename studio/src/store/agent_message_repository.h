#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/sqlite.h"

namespace velmora::store {

struct AgentMessage {
  int64_t id = 0;
  std::string role;  // "user" or "assistant"
  std::string content;
  std::string actions = "[]";  // JSON list of action records
  std::string created_at;
};

// The AI editor's conversation of each job.
class AgentMessageRepository {
 public:
  explicit AgentMessageRepository(Database& db) : db_(db) {}

  // Oldest first.
  std::vector<AgentMessage> list(const std::string& job_id);
  // The user's message and the editor's answer are kept together or not at all.
  void add_exchange(const std::string& job_id, const std::string& question, const std::string& answer,
                    const std::string& answer_actions);

 private:
  Database& db_;
};

}  // namespace velmora::store
