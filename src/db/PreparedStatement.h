#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

namespace rq::db {

class Database;

// The engine's own handle of a SQLite connection; nothing for other drivers.
sqlite3 *sqliteHandle(const QSqlDatabase &connection);

// A change compiled once and run many times with its values bound by position
// to the "?" placeholders: the inserts of imports and restores, the kept
// statements of Database::execute.
//
// On SQLite the values are bound through the engine's own interface, with the
// same types QtSql gives them (NULL for null and empty-null values, integers,
// doubles, blobs, everything else as text). QtSql names a placeholder per bound
// value, which made up a fifth of an import's time. On a PostgreSQL server the
// statement is prepared through libpq and its values go apart from its text
// (QtSql writes every value into an EXECUTE text that the server reads again).
// Other drivers go through QSqlQuery.
class PreparedStatement
{
public:
    // Throws EngineError (or StorageError) when the statement does not compile.
    PreparedStatement(const Database &db, const QString &sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    // Runs the statement with `values`; false when the engine refused it
    // (lastError() says why, in the form QtSql gives).
    bool run(const QVariantList &values);

    // The current row of a query, read as texts: NULL as a null string,
    // numbers as QVariant writes them. Valid during the call it is handed to.
    class Row
    {
    public:
        explicit Row(sqlite3_stmt *statement)
            : m_statement(statement)
        {
        }
        // The current row of `query`; its columns are read once, not per question.
        explicit Row(QSqlQuery *query)
            : m_statement(nullptr)
            , m_query(query)
            , m_record(query->record())
        {
        }
        // Row `row` of a server's result.
        Row(const pg_result *result, int row)
            : m_statement(nullptr)
            , m_result(result)
            , m_row(row)
        {
        }
        int count() const;
        QString name(int i) const;
        QString text(int i) const;
        // Appends what text(i) gives, as UTF-8, without a QString in between.
        void appendUtf8(int i, QByteArray &to) const;

    private:
        sqlite3_stmt *m_statement;
        QSqlQuery *m_query = nullptr;
        QSqlRecord m_record;  // the query's columns (drivers other than SQLite)
        const pg_result *m_result = nullptr;
        int m_row = 0;
    };
    // Runs a query with `values` and hands each row to `each`; false as run().
    // On SQLite the texts come from the engine without a QVariant in between.
    bool forEachRow(const QVariantList &values, const std::function<void(const Row &)> &each);
    const QSqlError &lastError() const { return m_error; }
    // The rows the last run changed.
    int changedRows() const { return m_changed; }

private:
    bool runOnSqlite(const QVariantList &values, const std::function<void(const Row &)> &each);
    void failOnSqlite(const QString &what, int code);
    bool prepareOnServer(pg_conn *connection);
    bool runOnServer(const QVariantList &values, const std::function<void(const Row &)> &each);

    const Database *m_db;
    QString m_sql;
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    pg_conn *m_server = nullptr;  // the server connection the statement was prepared on
    QByteArray m_serverName;
    QByteArray m_serverSql;  // with numbered placeholders
    int m_serverParameters = 0;
    std::unique_ptr<QSqlQuery> m_query;  // other drivers
    QSqlError m_error;
    int m_changed = 0;
};

}  // namespace rq::db
