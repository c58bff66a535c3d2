#pragma once

#include <string>
#include <vector>

#include "agent/editor_model.hpp"
#include "services/job_service.h"
#include "store/agent_message_repository.h"
#include "store/memory_repository.h"
#include "store/user_repository.h"

namespace velmora::agent {

struct ChatAnswer {
  std::string reply;
  std::vector<std::string> applied;  // action names, as the chat shows them
};

// The AI editor of a job: keeps the conversation, applies what it understood, remembers the style.
class ChatService {
 public:
  ChatService(services::JobService& jobs, store::MemoryRepository& memories, store::AgentMessageRepository& messages,
              const EditorModel& model)
      : jobs_(jobs), memories_(memories), messages_(messages), model_(model) {}

  std::vector<store::AgentMessage> history(const store::User& user, const std::string& job_id);
  ChatAnswer send(const store::User& user, const std::string& job_id, const std::string& message);

 private:
  void remember(const store::User& user, const std::vector<Memory>& memories);

  services::JobService& jobs_;
  store::MemoryRepository& memories_;
  store::AgentMessageRepository& messages_;
  const EditorModel& model_;
};

}  // namespace velmora::agent
