#include "db/InsertBatch.h"

#include "common/Errors.h"
#include "db/Database.h"
#include "db/TableDefs.h"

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
    , m_columns(columns)
    , m_single(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u',')))
    , m_stored(std::move(stored))
    , m_refused(std::move(refused))
{
    if (db.engine() != Engine::Postgres)
        return;
    // Each column's values go as one array of its type; a column the
    // definitions do not know goes as text and is converted by the server.
    const TableDef *def = findTable(table);
    for (const QString &column : columns) {
        const FieldDef *field = def ? def->field(column) : nullptr;
        m_arrayTypes << (field ? postgresType(field->type) : QStringLiteral("text")) + QStringLiteral("[]");
    }
    m_elements.resize(columns.size());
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
    // Each value as an element of its column's array: NULL bare, anything else
    // as quoted text that the server reads as the column's type.
    for (qsizetype c = 0; c < m_elements.size(); ++c) {
        const QVariant value = values.value(c);
        QString element;
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull())) {
            element = QStringLiteral("NULL");
        } else {
            QString text = value.toString();
            text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
            element = u'"' + text + u'"';
        }
        m_chars += element.size() + 1;
        m_elements[c] << element;
    }
    m_values << values;
    m_tags << tag;
    if (m_values.size() >= kBatchRows || m_chars >= kBatchChars)
        flush();
}

void InsertBatch::flush()
{
    if (m_values.isEmpty())
        return;
    store(0, m_values.size());
    for (QStringList &column : m_elements)
        column.clear();
    m_values.clear();
    m_tags.clear();
    m_chars = 0;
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
    // The rows as one array per column, which the server takes apart again:
    // far less for it to read than a VALUES list of the same rows.
    const QSqlDriver *driver = m_db.connection().driver();
    QSqlField array{QString(), QMetaType(QMetaType::QString)};
    QStringList arrays;
    for (qsizetype c = 0; c < m_elements.size(); ++c) {
        array.setValue(u'{' + m_elements.at(c).mid(begin, end - begin).join(u',') + u'}');
        arrays << driver->formatValue(array) + QStringLiteral("::") + m_arrayTypes.at(c);
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
                            .arg(m_table, m_columns.join(u','), arrays.join(u','));
    // A refused statement spoils a server's transaction; its savepoint takes it back alone.
    const bool guarded = m_db.inTransaction();
    QSqlQuery query(m_db.connection());
    if (guarded && !query.exec(QStringLiteral("SAVEPOINT rq_batch")))
        throwFailure(query.lastError(), QStringLiteral("SAVEPOINT rq_batch"));
    if (query.exec(sql)) {
        if (guarded)
            query.exec(QStringLiteral("RELEASE SAVEPOINT rq_batch"));
        m_db.noteRowsWritten(m_table, end - begin);
        for (qsizetype i = begin; i < end; ++i)
            m_stored(m_tags.at(i));
        return true;
    }
    refusalReason(query.lastError());  // a storage fault ends the work here
    if (guarded) {
        query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT rq_batch"));
        query.exec(QStringLiteral("RELEASE SAVEPOINT rq_batch"));
    }
    const qsizetype middle = begin + (end - begin) / 2;
    return store(begin, middle) && store(middle, end);
}

}  // namespace rq::db
