/*
 * Loads every settings row into a map and upserts changed rows, converting the encrypted column
 * between the integers 0 and 1 and a bool.
 */
#include "store/settings_repository.h"

namespace velmora::store {

std::map<std::string, StoredSetting> SettingsRepository::all() {
  auto lock = db_.lock();
  Statement select(db_, "SELECT key, value, encrypted FROM settings");
  std::map<std::string, StoredSetting> settings;
  while (select.step()) settings[select.text(0)] = {select.text(1), select.int64(2) != 0};
  return settings;
}

void SettingsRepository::put(const std::map<std::string, StoredSetting>& entries) {
  Transaction tx(db_);
  for (const auto& [key, setting] : entries) {
    // Inserts a new key or replaces the value and flag of an existing one; if one write throws,
    // the uncommitted transaction rolls back every entry.
    Statement upsert(db_,
                     "INSERT INTO settings (key, value, encrypted) VALUES (?, ?, ?)"
                     " ON CONFLICT(key) DO UPDATE SET value = excluded.value,"
                     " encrypted = excluded.encrypted");
    upsert.bind(1, key).bind(2, setting.value).bind(3, setting.encrypted ? 1 : 0).run();
  }
  tx.commit();
}

}  // namespace velmora::store
