#include "db/CopyIn.h"

#include "db/Database.h"

#include <QMetaObject>
#include <QSqlDriver>

#include <libpq-fe.h>

namespace rq::db::copyin {
namespace {

// The libpq connection behind a QtSql connection to a PostgreSQL server.
PGconn *handleOf(const QSqlDatabase &connection)
{
    if (!connection.isOpen())
        return nullptr;
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// A failure as QtSql's driver describes one: the server's text with its
// SQLSTATE as native code, none where the connection broke.
QSqlError failure(PGconn *connection, const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    QString text = result ? QString::fromUtf8(PQresultErrorMessage(result)) : QString();
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(connection));
    return QSqlError(QStringLiteral("QPSQL: Unable to copy rows"), text, QSqlError::StatementError,
                     state ? QString::fromLatin1(state) : QString());
}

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

}  // namespace

void appendRow(QByteArray &rows, const QVariantList &values)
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
    rows += '\n';
}

bool send(Database &db, const QString &table, const QStringList &columns, QByteArrayView rows, QSqlError &error)
{
    QSqlDatabase connection = db.connection();
    PGconn *pg = handleOf(connection);
    if (!pg) {
        error = QSqlError();  // no connection: what QtSql reports then
        return false;
    }
    const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(u',')).toUtf8();
    PGresult *result = PQexec(pg, sql.constData());
    bool sent = PQresultStatus(result) == PGRES_COPY_IN;
    if (!sent)
        error = failure(pg, result);
    PQclear(result);
    if (sent) {
        sent = PQputCopyData(pg, rows.data(), int(rows.size())) == 1;
        if (PQputCopyEnd(pg, sent ? nullptr : "abgebrochen") != 1)
            sent = false;
        if (!sent)
            error = failure(pg, nullptr);
    }
    // Every result up to the end, also after a refusal, so that the connection is free again.
    while ((result = PQgetResult(pg))) {
        if (sent && PQresultStatus(result) != PGRES_COMMAND_OK) {
            error = failure(pg, result);
            sent = false;
        }
        PQclear(result);
    }
    QSqlDriver *driver = connection.driver();
    if (PQstatus(pg) == CONNECTION_BAD) {
        connection.close();
    } else if (!driver->subscribedToNotifications().isEmpty()) {
        // Another station's notice may have arrived with the answer; QtSql's
        // driver looks for it after each of its own statements, so here too.
        QMetaObject::invokeMethod(driver, "_q_handleNotification", Qt::QueuedConnection);
    }
    return sent;
}

}  // namespace rq::db::copyin
