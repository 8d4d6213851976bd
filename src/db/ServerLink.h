#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

struct pg_conn;
struct pg_result;

namespace rq::db {

class Database;

// What the program does through libpq itself on the connection to a
// PostgreSQL server that QtSql opened, where QtSql's driver offers no way or
// a slow one: COPY of many rows, and statements whose values go apart from
// their text (QtSql writes each value into the text, which the server then
// reads again). Failures are described as QtSql's driver describes them, so
// that they are told and sorted alike.
namespace serverlink {

// The libpq connection of an open QtSql connection to a server; null otherwise.
pg_conn *handleOf(const QSqlDatabase &connection);

// A failure as QtSql's driver describes one: "QPSQL: " + `what`, the server's
// text, its SQLSTATE as native code (none where the connection broke).
QSqlError failure(pg_conn *connection, const pg_result *result, const char *what);

// After libpq was used directly: a broken connection is closed, as QtSql closes
// one (the next operation connects anew); otherwise the driver looks for
// another station's notice that arrived with the answer, as it does after
// each of its own statements.
void afterUse(QSqlDatabase &connection, pg_conn *handle);

// run() and copyIn() connect anew first where the connection was lost
// outside a transaction, as every statement through Database does.
//
// Runs `sql`, one or more statements without values, in one round trip.
// False with `error` set at the first statement the server refused (it runs
// none after it) or when the connection broke. (QtSql's driver reports only
// one of several statements' results.)
bool run(Database &db, const QString &sql, QSqlError &error);

// A value of a result as text, as QtSql's driver gives it: NULL as a null
// string, numbers with a fraction as QVariant writes a double, truth values as words.
QString text(const pg_result *result, int row, int column);
// The value's text as UTF-8, appended without a QString in between where it can be.
void appendUtf8(const pg_result *result, int row, int column, QByteArray &to);

// Appends one row's values in COPY's text format (a tab between values, NULL
// as \N, backslash, tab, line feed and carriage return escaped), ended by a line feed.
void appendCopyRow(QByteArray &rows, const QVariantList &values);

// Runs COPY `table` (`columns`) FROM STDIN with `rows` (whole rows as
// appendCopyRow() writes them). False with `error` set when the server refused
// it or the connection broke. The table's triggers and rules apply as for an
// INSERT; the first refused row refuses the whole COPY. With `savepoint`, the
// COPY runs under a savepoint of that name, set before and released after it
// in the same round trip; after a refusal it is left for the caller to roll
// back to.
bool copyIn(Database &db, const QString &table, const QStringList &columns, QByteArrayView rows, QSqlError &error,
            const QString &savepoint = {});

}  // namespace serverlink

}  // namespace rq::db
