#include "db/StatementRunner.h"

#include "common/Errors.h"
#include "common/Operator.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/ServerLink.h"

#include <QLocale>

#include <algorithm>
#include <limits>
#include <utility>

namespace rq::db {

StatementRunner::StatementRunner(Database &db, Operator &op)
    : m_db(&db)
    , m_op(&op)
{
}

int StatementRunner::run(const QStringList &lines, const QVariantList &values) const
{
    const QString sql = lines.join(u'\n');
    try {
        return m_db->execute(sql, values);
    } catch (const EngineError &) {
        m_op->error(withValuesWrittenIn(sql, values));
        throw;
    }
}

namespace {

// A list of up to 1,000 positions is one statement per column; with the
// keys' ranges each reads only its own rows.
constexpr qsizetype kRowsPerUpdate = 1000;

}  // namespace

KeyedUpdate::KeyedUpdate(const StatementRunner &runner, const QString &table, const QString &column,
                         const QStringList &keys, bool integerColumn)
    : m_runner(runner)
    , m_table(table)
    , m_column(column)
    , m_keys(keys)
    , m_integerColumn(integerColumn)
{
}

void KeyedUpdate::add(const QVariant &value, const QVariantList &key)
{
    m_rows.append(QVariantList{value} + key);
    if (m_rows.size() >= kRowsPerUpdate)
        flush();
}

void KeyedUpdate::flush()
{
    if (m_rows.isEmpty())
        return;
    const QList<QVariantList> rows = std::exchange(m_rows, {});
    Database &db = m_runner.database();
    const bool server = db.engine() == Engine::Postgres;
    QStringList matches;
    QVariantList values;
    QString source;
    if (server) {
        // Each column's values as one array: one value per column to send,
        // whatever the number of rows.
        QStringList casts;
        QStringList names;
        for (qsizetype c = 0; c <= m_keys.size(); ++c) {
            const bool integer = c > 0 || m_integerColumn;
            QString array;
            array.reserve(rows.size() * (integer ? 6 : 12));
            for (const QVariantList &r : rows) {
                array += array.isEmpty() ? u'{' : u',';
                const QVariant &v = r.at(c);
                if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull())) {
                    array += QStringLiteral("NULL");
                } else if (c > 0 && v.typeId() == QMetaType::Int) {
                    array += QString::number(v.toInt());  // a key: a bare number
                } else {
                    // Quoted, with backslash and double quote escaped.
                    array += u'"';
                    for (const QChar ch : v.toString()) {
                        if (ch == u'\\' || ch == u'"')
                            array += u'\\';
                        array += ch;
                    }
                    array += u'"';
                }
            }
            values << array + u'}';
            casts << (integer ? QStringLiteral("CAST(? AS INTEGER[])") : QStringLiteral("CAST(? AS TEXT[])"));
            names << QStringLiteral("column%1").arg(c + 1);
        }
        source = QStringLiteral("unnest(%1) AS v(%2)").arg(casts.join(u','), names.join(u','));
    } else {
        QStringList marks = {m_integerColumn ? QStringLiteral("CAST(? AS INTEGER)") : QStringLiteral("?")};
        for (qsizetype k = 0; k < m_keys.size(); ++k)
            marks << QStringLiteral("CAST(? AS INTEGER)");
        const QString row = u'(' + marks.join(u',') + u')';
        QStringList tuples;
        for (const QVariantList &r : rows) {
            tuples << row;
            values += r;
        }
        source = QStringLiteral("(VALUES %1) AS v").arg(tuples.join(u','));
    }
    for (qsizetype k = 0; k < m_keys.size(); ++k)
        matches << QStringLiteral("%1.%2 = v.column%3").arg(m_table, m_keys.at(k)).arg(k + 2);
    // The range of each key over the rows, so that the engine reads only
    // those through the key's index (on a server, then joined with the arrays
    // as a whole: see below).
    for (qsizetype k = 0; k < m_keys.size(); ++k) {
        qint64 low = std::numeric_limits<qint64>::max();
        qint64 high = std::numeric_limits<qint64>::min();
        for (const QVariantList &r : rows) {
            low = std::min(low, r.at(k + 1).toLongLong());
            high = std::max(high, r.at(k + 1).toLongLong());
        }
        matches << QStringLiteral("%1.%2 BETWEEN CAST(? AS INTEGER) AND CAST(? AS INTEGER)").arg(m_table, m_keys.at(k));
        values << low << high;
    }
    // A row that holds its value already is left as it is: unwritten, it
    // costs neither engine a new version of the row and its indexes.
    const QString update = QStringLiteral("UPDATE %1 SET %2 = v.column1 FROM %3 WHERE %4 AND %1.%2 IS DISTINCT FROM "
                                          "v.column1")
                               .arg(m_table, m_column, source, matches.join(QStringLiteral(" AND ")));
    if (rows.size() > 1 && server && db.inTransaction()) {
        // Under the rows' own savepoint, planned for the arrays and joining them
        // with the rows in the keys' ranges as wholes (linear in both, whatever
        // the server's statistics say of the list), all in one round trip. A
        // refusal skips the rest and leaves the savepoint to go back to.
        QSqlError error;
        if (serverlink::run(db,
                            QStringLiteral("SAVEPOINT rq_keyed_update; SET plan_cache_mode = force_custom_plan; SET "
                                           "enable_nestloop = off; %1; RESET plan_cache_mode; RESET enable_nestloop; "
                                           "RELEASE SAVEPOINT rq_keyed_update")
                                .arg(withValuesWrittenIn(update, values)),
                            error))
            return;
        refusalReason(error);  // a storage fault ends the work here
        db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT rq_keyed_update"));
        db.exec(QStringLiteral("RELEASE SAVEPOINT rq_keyed_update"));
    } else if (rows.size() > 1) {
        // The rows' own savepoint: a refused statement leaves the work able to go on row by row.
        Savepoint batch(db, QStringLiteral("rq_keyed_update"));
        try {
            db.execute(update, values);
            batch.release();
            return;
        } catch (const StorageError &) {
            throw;
        } catch (const EngineError &) {
            // Row by row below, which shows the refused row.
        }
    }
    QStringList lines = {QStringLiteral("UPDATE %1 SET %2 = ?").arg(m_table, m_column)};
    for (qsizetype k = 0; k < m_keys.size(); ++k)
        lines << (k == 0 ? QStringLiteral("WHERE ") : QStringLiteral("AND ")) + m_keys.at(k) + QStringLiteral(" = ?");
    for (const QVariantList &r : rows)
        m_runner.run(lines, r);
}

QString literal(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return quote(value.toString());
    }
}

QString withValuesWrittenIn(const QString &sql, const QVariantList &values)
{
    return replacePlaceholders(sql, [&values](int position) {
        return position < values.size() ? literal(values.at(position)) : QStringLiteral("?");
    });
}

}  // namespace rq::db
