#include "db/InsertBatch.h"

#include "common/Errors.h"
#include "db/Database.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>

namespace rq::db {

namespace {

// A batch is sent when it holds this many rows or this much text, whichever comes first.
constexpr qsizetype kBatchRows = 500;
constexpr qsizetype kBatchChars = 1 << 20;

}  // namespace

InsertBatch::InsertBatch(Database &db, const QString &table, const QStringList &columns, Stored stored, Refused refused)
    : m_db(db)
    , m_table(table)
    , m_head(QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(u',')))
    , m_single(db, m_head + u'(' + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')')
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
        if (m_single.run(values))
            m_stored(tag);
        else
            m_refused(tag, refusalReason(m_single.lastError()));
        return;
    }
    // The values as literals, formatted by the driver as it formats bound values.
    const QSqlDriver *driver = m_db.connection().driver();
    m_text += m_values.isEmpty() ? QStringLiteral("(") : QStringLiteral(",(");
    QSqlField field;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        field.setMetaType(value.metaType());
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull()))
            field.clear();
        else
            field.setValue(value);
        if (i > 0)
            m_text += u',';
        m_text += driver->formatValue(field);
    }
    m_text += u')';
    m_values << values;
    m_tags << tag;
    if (m_values.size() >= kBatchRows || m_text.size() >= kBatchChars)
        flush();
}

void InsertBatch::flush()
{
    if (m_values.isEmpty())
        return;
    const bool guarded = m_db.inTransaction();
    QSqlQuery query(m_db.connection());
    if (guarded && !query.exec(QStringLiteral("SAVEPOINT rq_batch")))
        throwFailure(query.lastError(), QStringLiteral("SAVEPOINT rq_batch"));
    if (query.exec(m_head + m_text)) {
        if (guarded)
            query.exec(QStringLiteral("RELEASE SAVEPOINT rq_batch"));
        m_db.noteRowsWritten(m_table, m_values.size());
        for (qint64 tag : std::as_const(m_tags))
            m_stored(tag);
    } else {
        refusalReason(query.lastError());  // a storage fault ends the work here
        if (guarded) {
            query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT rq_batch"));
            query.exec(QStringLiteral("RELEASE SAVEPOINT rq_batch"));
        }
        storeSingly();
    }
    m_text.clear();
    m_values.clear();
    m_tags.clear();
}

// The server refused the batch: each row on its own, under its own savepoint.
void InsertBatch::storeSingly()
{
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        if (m_single.run(m_values.at(i))) {
            m_db.noteRowsWritten(m_table, 1);
            m_stored(m_tags.at(i));
        } else if (!m_refused(m_tags.at(i), refusalReason(m_single.lastError()))) {
            return;
        }
    }
}

}  // namespace rq::db
