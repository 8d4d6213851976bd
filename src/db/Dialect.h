#pragma once

#include <QString>

#include <functional>

namespace rq::db {

// The program writes its statements in SQLite's dialect. On PostgreSQL the few
// forms that differ are carried over: "INSERT OR IGNORE" and "INSERT OR
// REPLACE" become upserts on the table's key, ifnull() coalesce(), and
// last_insert_rowid() the value the last automatic number took. Everything
// else both engines read alike.
QString postgresDialect(const QString &sql);

// `sql` with each "?" placeholder outside quoted texts and names replaced by
// what `replacement` gives for its position (counted from 0); `count` is set
// to the number of placeholders.
QString replacePlaceholders(const QString &sql, const std::function<QString(int position)> &replacement,
                            int *count = nullptr);

}  // namespace rq::db
