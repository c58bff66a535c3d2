/*
 * Wraps one SQLite connection for the store. Database owns the sqlite3 handle and a recursive
 * mutex. Statement prepares one query on that connection, takes chained bind calls and reads typed
 * columns by index. Transaction holds the database lock for its whole life and rolls back unless
 * commit is called. Repositories hold Database::lock() around a single statement and use a
 * Transaction when a check and a write must see the same state.
 */
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora::store {

// A std::runtime_error subclass that keeps the base constructors, so a message string is all it
// needs.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One connection shared by every repository; the mutex serialises whole repository calls.
class Database {
 public:
  explicit Database(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* handle() const { return db_; }
  // The caller must keep the returned lock alive for as long as its statements run; if it is
  // discarded at once, the mutex is released straight away.
  std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex_); }
  void exec(const std::string& sql);
  int64_t last_insert_id() const;
  int changes() const;

 private:
  sqlite3* db_ = nullptr;
  // The mutex is recursive, so a thread that already holds it through a Transaction can call a
  // method that locks again, as UserRepository::create does through find_by_email.
  std::recursive_mutex mutex_;
};

class Statement {
 public:
  Statement(Database& db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, int64_t value);
  // Forwards to the 64-bit overload, so every integer, narrow or wide, is bound through one path.
  Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, std::nullopt_t);
  Statement& bind(int index, const std::optional<int64_t>& value);
  Statement& bind(int index, const std::optional<double>& value);

  // True while a row is available.
  bool step();
  void run();

  int64_t int64(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  bool is_null(int column) const;
  std::optional<int64_t> optional_int64(int column) const;
  std::optional<double> optional_real(int column) const;

 private:
  Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Rolls back unless committed; the destructor never throws.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  // The lock is taken at construction, so every statement from then until commit or destruction
  // runs under the database mutex.
  std::unique_lock<std::recursive_mutex> lock_;
  bool done_ = false;
};

}  // namespace velmora::store
