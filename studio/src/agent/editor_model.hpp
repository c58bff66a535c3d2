#pragma once

#include <string_view>

#include "interpretation.hpp"
#include "job_context.hpp"

namespace velmora::agent {

// Reads a chat message into actions on the job; a language model can stand behind it when one is configured.
class EditorModel {
 public:
  virtual ~EditorModel() = default;
  virtual Interpretation interpret(std::string_view message, const JobContext& job) const = 0;
};

// Works without any provider: the fallback when no language model is set or it fails.
class LocalEditorModel final : public EditorModel {
 public:
  Interpretation interpret(std::string_view message, const JobContext& job) const override;
};

}  // namespace velmora::agent
