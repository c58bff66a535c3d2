/*
 * Declares raw settings storage: each value is kept as text, with a flag telling whether it is
 * sealed.
 */
#pragma once

#include <map>
#include <string>

#include "store/sqlite.h"

namespace velmora::store {

struct StoredSetting {
  std::string value;
  bool encrypted = false;
};

class SettingsRepository {
 public:
  explicit SettingsRepository(Database& db) : db_(db) {}

  std::map<std::string, StoredSetting> all();
  // Writes every entry in one transaction.
  void put(const std::map<std::string, StoredSetting>& entries);

 private:
  Database& db_;
};

}  // namespace velmora::store
