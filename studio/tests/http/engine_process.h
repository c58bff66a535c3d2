#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::testing {

// The real velmora-studio executable on an ephemeral loopback port.
class EngineProcess {
 public:
  EngineProcess(const std::filesystem::path& data_dir, std::vector<std::string> extra_args = {});
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Sends SIGTERM and answers the exit status.
  int stop();
  // Everything the engine wrote to its standard error so far.
  std::string log() const;

  struct Exit {
    int status;
    std::string output;
  };
  // Runs the engine with these arguments until it exits by itself.
  static Exit run_to_exit(const std::vector<std::string>& args);

 private:
  std::filesystem::path log_path_;
  pid_t pid_ = -1;
  int port_ = 0;
};

struct Reply {
  int status = 0;
  nlohmann::json body;
  httplib::Headers headers;
};

// A client of the engine's API holding one session token.
class ApiClient {
 public:
  explicit ApiClient(int port, std::string token = {});

  Reply get(const std::string& path, httplib::Headers headers = {});
  Reply send(const std::string& method, const std::string& path,
             const nlohmann::json& body = nullptr);
  Reply upload(const std::vector<std::pair<std::string, std::string>>& files,
               const std::map<std::string, std::string>& fields);

  std::string token;
  httplib::Client http;

 private:
  httplib::Headers auth() const;
};

Reply to_reply(const httplib::Result& result);
// Registers an account and answers a client signed in to it.
ApiClient signed_up(int port, const std::string& email, const std::string& password = "password1");
// The fields every upload needs, valid unless overridden.
std::map<std::string, std::string> upload_fields(std::map<std::string, std::string> overrides = {});

}  // namespace velmora::testing
