#pragma once

#include "db/PreparedStatement.h"

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace rq::db {

class Database;

// Rows for one table and one column list, as an import, a restore or a text
// table stores them: each row is stored or refused on its own.
//
// On SQLite each row is stored when it is added; a row costs no round trip
// there. On a server, rows wait and go as one COPY under one savepoint; only
// when the server refuses it are its halves tried on their own, down to
// single rows, so that each refusal is told for its own row and the others stay.
// What became of a row is told through `stored` and `refused` with the tag it
// was added with: at once on SQLite, at the latest by flush() on a server.
class InsertBatch
{
public:
    using Stored = std::function<void(qint64 tag)>;
    // `reason` as refusalReason() gives it; a storage fault is thrown instead.
    // False stops the work: the rows that wait after it are dropped, untold.
    using Refused = std::function<bool(qint64 tag, const QString &reason)>;

    // Throws EngineError when the statement does not compile.
    InsertBatch(Database &db, const QString &table, const QStringList &columns, Stored stored, Refused refused);
    // For work that a refused row ends: the refusal is thrown as EngineError.
    InsertBatch(Database &db, const QString &table, const QStringList &columns);
    InsertBatch(const InsertBatch &) = delete;
    InsertBatch &operator=(const InsertBatch &) = delete;

    // Runs before rows are stored: before each row on SQLite, before each
    // batch on a server (for work that must precede them, such as deleting
    // the rows they replace).
    void setBeforeStoring(std::function<void()> before) { m_beforeStoring = std::move(before); }

    // One value per column.
    void add(const QVariantList &values, qint64 tag);
    // Stores the waiting rows; call it before anything that needs them stored.
    void flush();
    // Rows added whose fate is not told yet.
    qsizetype waiting() const { return m_values.size(); }

private:
    bool store(qsizetype begin, qsizetype end);

    Database &m_db;
    QString m_table;
    QStringList m_columns;
    PreparedStatement m_single;
    Stored m_stored;
    Refused m_refused;
    std::function<void()> m_beforeStoring;
    // Waiting rows (server): in COPY's text format with the end of each, as
    // given (for a single row's INSERT), and their tags.
    QByteArray m_rows;
    QList<qsizetype> m_ends;
    QList<QVariantList> m_values;
    QList<qint64> m_tags;
};

}  // namespace rq::db
