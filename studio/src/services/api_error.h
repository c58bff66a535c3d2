#pragma once

#include <stdexcept>
#include <string>

namespace velmora::services {

// A refusal meant for the client: an HTTP status and a Ukrainian detail.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, const std::string& detail) : std::runtime_error(detail), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace velmora::services
