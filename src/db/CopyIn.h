#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace rq::db {

class Database;

// Rows sent to a PostgreSQL server as COPY ... FROM STDIN, through libpq on the
// connection QtSql opened (its driver offers no COPY). The server reads rows
// in COPY's text format far faster than the same rows written into an INSERT,
// and the client quotes nothing. The table's triggers and rules apply as for
// an INSERT; the first refused row refuses the whole COPY.
namespace copyin {

// Appends one row's values in COPY's text format (a tab between values, NULL
// as \N, backslash, tab, line feed and carriage return escaped), ended by a line feed.
void appendRow(QByteArray &rows, const QVariantList &values);

// Runs COPY `table` (`columns`) FROM STDIN with `rows` (whole rows as
// appendRow() writes them). False with `error` set as QtSql describes a failure
// of the server (SQLSTATE as native code) when the server refused it or the
// connection broke; a broken connection is closed, as QtSql closes one.
bool send(Database &db, const QString &table, const QStringList &columns, QByteArrayView rows, QSqlError &error);

}  // namespace copyin

}  // namespace rq::db
