#include "db/InsertBatch.h"

#include "common/Errors.h"
#include "db/Database.h"
#include "db/ServerLink.h"

#include <QSqlQuery>

namespace rq::db {

namespace {

// A batch is sent when it holds this many rows or this much text, whichever comes first.
constexpr qsizetype kBatchRows = 500;
constexpr qsizetype kBatchBytes = 1 << 20;

}  // namespace

InsertBatch::InsertBatch(Database &db, const QString &table, const QStringList &columns, Stored stored, Refused refused)
    : m_db(db)
    , m_table(table)
    , m_columns(columns)
    , m_single(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u',')))
    , m_stored(std::move(stored))
    , m_refused(std::move(refused))
{
}

InsertBatch::InsertBatch(Database &db, const QString &table, const QStringList &columns)
    : InsertBatch(
          db, table, columns, [](qint64) {},
          [table](qint64, const QString &reason) -> bool {
              throw EngineError(QStringLiteral("%1: %2").arg(table, reason), QString());
          })
{
}

void InsertBatch::add(const QVariantList &values, qint64 tag)
{
    if (m_db.engine() != Engine::Postgres) {
        if (m_beforeStoring)
            m_beforeStoring();
        if (m_single.run(values))
            m_stored(tag);
        else
            m_refused(tag, refusalReason(m_single.lastError()));
        return;
    }
    serverlink::appendCopyRow(m_rows, values);
    m_ends << m_rows.size();
    m_values << values;
    m_tags << tag;
    if (m_values.size() >= kBatchRows || m_rows.size() >= kBatchBytes)
        flush();
}

void InsertBatch::flush()
{
    if (m_values.isEmpty())
        return;
    if (m_beforeStoring)
        m_beforeStoring();
    store(0, m_values.size());
    m_rows.clear();
    m_ends.clear();
    m_values.clear();
    m_tags.clear();
}

// Rows [begin, end) in one statement. When the server refuses it, each half
// is tried on its own, down to single rows: a few refused rows among many cost
// a few statements each, not one statement per row of the batch. False when
// the work was stopped at a refusal.
bool InsertBatch::store(qsizetype begin, qsizetype end)
{
    if (end - begin == 1) {
        if (m_single.run(m_values.at(begin))) {
            m_db.noteRowsWritten(m_table, 1);
            m_stored(m_tags.at(begin));
            return true;
        }
        return m_refused(m_tags.at(begin), refusalReason(m_single.lastError()));
    }
    // A refused COPY spoils a server's transaction; its savepoint takes it back alone.
    const bool guarded = m_db.inTransaction();
    const qsizetype from = begin == 0 ? 0 : m_ends.at(begin - 1);
    QSqlError error;
    if (serverlink::copyIn(m_db, m_table, m_columns, QByteArrayView(m_rows).sliced(from, m_ends.at(end - 1) - from),
                           error, guarded ? QStringLiteral("rq_batch") : QString())) {
        m_db.noteRowsWritten(m_table, end - begin);
        for (qsizetype i = begin; i < end; ++i)
            m_stored(m_tags.at(i));
        return true;
    }
    refusalReason(error);  // a storage fault ends the work here
    if (guarded) {
        QSqlQuery query(m_db.connection());
        query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT rq_batch"));
        query.exec(QStringLiteral("RELEASE SAVEPOINT rq_batch"));
    }
    const qsizetype middle = begin + (end - begin) / 2;
    return store(begin, middle) && store(middle, end);
}

}  // namespace rq::db
