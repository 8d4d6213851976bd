/*
 * Does by hand, through libpq, what QtSql's PostgreSQL driver does slowly or not at all:
 * multi-statement runs, reading result values and COPY of many rows. run() and copyIn() first take
 * the handle through connectedHandle(), which may reconnect. Both then read every PQgetResult
 * until none is left, so the connection is free for the next command. Both end with afterUse(), so
 * a broken link is closed and notices are looked for, as after the driver's own statements.
 * appendCopyRow() builds the buffer that copyIn() sends, and failure() shapes every error as the
 * driver would.
 */
#include "db/ServerLink.h"

#include "db/Database.h"

#include <QLocale>
#include <QMetaObject>
#include <QSqlDriver>

#include <libpq-fe.h>

namespace rq::db::serverlink {
namespace {

// The server's types whose text QtSql's driver turns into another.
constexpr Oid kBoolType = 16;
constexpr Oid kFloat4Type = 700;
constexpr Oid kFloat8Type = 701;
constexpr Oid kNumericType = 1700;

// Works on UTF-8 bytes one at a time, which is sound because these four ASCII characters never
// occur inside a multibyte sequence. For example, a value holding a tab becomes backslash and "t",
// so COPY does not read it as a column separator.
void appendEscaped(QByteArray &rows, const QByteArray &utf8)
{
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            rows += "\\\\";
            break;
        case '\t':
            rows += "\\t";
            break;
        case '\n':
            rows += "\\n";
            break;
        case '\r':
            rows += "\\r";
            break;
        default:
            rows += c;
        }
    }
}

// The libpq connection of `db`, connected anew first where it was lost
// outside a transaction; null with `error` set as QtSql sets it (no error at
// all) when there is none.
pg_conn *connectedHandle(Database &db, QSqlDatabase &connection, QSqlError &error)
{
    db.reconnectIfLost();
    connection = db.connection();
    pg_conn *pg = handleOf(connection);
    if (!pg)
        error = QSqlError();
    return pg;
}

}  // namespace

pg_conn *handleOf(const QSqlDatabase &connection)
{
    // A closed connection gives null before its driver is asked for a handle.
    if (!connection.isOpen())
        return nullptr;
    const QVariant handle = connection.driver()->handle();
    // The type name check guards the cast below, so another driver's handle is never read as a
    // pg_conn.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<pg_conn *const *>(handle.constData());
}

QSqlError failure(pg_conn *connection, const pg_result *result, const char *what)
{
    // `result` is null when sending failed, so the connection's own message and no SQLSTATE are
    // used then.
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    QString text = result ? QString::fromUtf8(PQresultErrorMessage(result)) : QString();
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(connection));
    return QSqlError(QStringLiteral("QPSQL: ") + QLatin1String(what), text, QSqlError::StatementError,
                     state ? QString::fromLatin1(state) : QString());
}

void afterUse(QSqlDatabase &connection, pg_conn *handle)
{
    QSqlDriver *driver = connection.driver();
    if (PQstatus(handle) == CONNECTION_BAD)
        connection.close();
    else if (!driver->subscribedToNotifications().isEmpty())
        QMetaObject::invokeMethod(driver, "_q_handleNotification", Qt::QueuedConnection);
}

bool run(Database &db, const QString &sql, QSqlError &error)
{
    QSqlDatabase connection;
    pg_conn *pg = connectedHandle(db, connection, error);
    if (!pg)
        return false;
    // PQsendQuery rather than PQexec, because PQexec returns only the last statement's result and
    // an earlier refusal would be lost.
    bool ran = PQsendQuery(pg, sql.toUtf8().constData()) == 1;
    if (!ran)
        error = failure(pg, nullptr, "Unable to send query");
    // Every statement's result, up to the end.
    while (PGresult *result = PQgetResult(pg)) {
        const ExecStatusType status = PQresultStatus(result);
        // Only the first failure is kept, since `ran` turns false and later results do not
        // overwrite `error`, which may already hold a send failure.
        if (ran && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            error = failure(pg, result, "Unable to create query");
            ran = false;
        }
        PQclear(result);
    }
    afterUse(connection, pg);
    return ran;
}

QString text(const pg_result *result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return {};
    const char *value = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
    case kFloat4Type:
    case kFloat8Type:
    case kNumericType:
        // Parsed and written again, as QVariant writes a double: numeric text "1.50" comes out as
        // "1.5".
        return QString::number(QByteArray(value).toDouble(), 'g', QLocale::FloatingPointShortest);
    case kBoolType:
        // In text format the server sends a truth value as 't' or 'f'.
        return value[0] == 't' ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString::fromUtf8(value, PQgetlength(result, row, column));
    }
}

void appendUtf8(const pg_result *result, int row, int column, QByteArray &to)
{
    switch (PQftype(result, column)) {
    case kFloat4Type:
    case kFloat8Type:
    case kNumericType:
    // Types whose text is rewritten go through text(). A NULL among them appends nothing, because
    // a null QString gives no bytes.
    case kBoolType:
        to.append(text(result, row, column).toUtf8());
        break;
    default:
        if (!PQgetisnull(result, row, column))
            to.append(PQgetvalue(result, row, column), PQgetlength(result, row, column));
    }
}

void appendCopyRow(QByteArray &rows, const QVariantList &values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            rows += '\t';
        const QVariant &value = values.at(i);
        // A null string counts as NULL too (Qt 6 does not call its variant null).
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull()))
            rows += "\\N";
        else
            appendEscaped(rows, value.toString().toUtf8());
    }
    // InsertBatch records the buffer's size after this line feed as the row's end, so rows can
    // later be sent as slices.
    rows += '\n';
}

bool copyIn(Database &db, const QString &table, const QStringList &columns, QByteArrayView rows, QSqlError &error,
            const QString &savepoint)
{
    QSqlDatabase connection;
    pg_conn *pg = connectedHandle(db, connection, error);
    if (!pg)
        return false;
    // Table and column names go into the statement unquoted, as given.
    QString copy = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(u','));
    // Several statements in one query string run in turn; the server stops at the first refused one.
    if (!savepoint.isEmpty())
        copy = QStringLiteral("SAVEPOINT %1; %2; RELEASE SAVEPOINT %1").arg(savepoint, copy);
    const QByteArray sql = copy.toUtf8();
    PGresult *result = PQexec(pg, sql.constData());
    bool sent = PQresultStatus(result) == PGRES_COPY_IN;
    if (!sent)
        error = failure(pg, result, "Unable to copy rows");
    PQclear(result);
    if (sent) {
        sent = PQputCopyData(pg, rows.data(), int(rows.size())) == 1;
        // Ending with a message, not null, makes the server fail the COPY instead of keeping the
        // rows it already received.
        if (PQputCopyEnd(pg, sent ? nullptr : "abgebrochen") != 1)
            sent = false;
        if (!sent)
            error = failure(pg, nullptr, "Unable to copy rows");
    }
    // Every result up to the end, also after a refusal, so that the connection is free again.
    while ((result = PQgetResult(pg))) {
        // With a savepoint, this loop also reads the RELEASE statement's result. After a refusal
        // the server runs no later statement, so the savepoint is left open.
        if (sent && PQresultStatus(result) != PGRES_COMMAND_OK) {
            error = failure(pg, result, "Unable to copy rows");
            sent = false;
        }
        PQclear(result);
    }
    afterUse(connection, pg);
    return sent;
}

}  // namespace rq::db::serverlink
