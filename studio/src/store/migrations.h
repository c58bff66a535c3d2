#pragma once

#include "store/sqlite.h"

namespace velmora::store {

// Brings the schema up to the newest version; each step runs once, in its own transaction.
void migrate(Database& db);
int schema_version(Database& db);

}  // namespace velmora::store
