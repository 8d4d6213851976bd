/*
 * Reads and writes tab-separated text tables. takeTabField, removeQuotes and headerColumns split
 * lines into values, TextRowInsert turns a header and rows of text into inserts on one table, and
 * writeQueryAsTextTable writes a query result using quoteField. TextRowInsert settles its way of
 * inserting at construction. With an unknown column, or a batch that cannot be made, it holds a
 * reason that refuses every row; with no column it inserts default rows; otherwise it uses an
 * InsertBatch over the distinct columns. Rows are then given with add and finished with flush.
 */
#include "interchange/TextTable.h"

#include "common/CodePage1252.h"
#include "common/Errors.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "db/Database.h"
#include "db/TableDefs.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace rq::interchange {

// Example: "'A' \tB" yields "'A'" and leaves "B". A line without a TAB is taken whole and emptied,
// so further calls yield empty values.
QString takeTabField(QString &line)
{
    const qsizetype tab = line.indexOf(u'\t');
    QString value;
    if (tab < 0) {
        value = trimControl(line);
        line.clear();
    } else {
        value = trimControl(line.left(tab));
        line.remove(0, tab + 1);
    }
    return value;
}

// Only a leading quote starts the removal, and the closing quote is optional: 'abc gives abc,
// while ' and '' give back the value unchanged.
QString removeQuotes(const QString &value)
{
    if (!value.startsWith(u'\''))
        return value;
    QString inner = value.mid(1);
    if (inner.endsWith(u'\''))
        inner.chop(1);
    inner.replace(QStringLiteral("''"), QStringLiteral("'"));
    return inner.isEmpty() ? value : inner;
}

// The inverse of removeQuotes: O'Brien becomes 'O''Brien'.
QString quoteField(const QString &value)
{
    QString quoted = value;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

// The first empty name ends the list, so every name after an empty column between names is lost; a
// trailing TAB adds no column.
QStringList headerColumns(QString headerLine)
{
    QStringList names;
    while (true) {
        const QString name = takeTabField(headerLine);
        if (name.isEmpty())
            return names;
        names << name;
    }
}

// An unknown name is still added to columns, so columns keeps one entry per name given; only the
// first unknown name is recorded.
HeaderMatch matchColumns(const db::TableDef &table, const QStringList &names)
{
    HeaderMatch match;
    for (const QString &name : names) {
        const db::FieldDef *field = table.field(name);
        if (!field && match.unknown.isEmpty())
            match.unknown = name;
        match.columns << (field ? field->name : name);
    }
    return match;
}

TextRowInsert::TextRowInsert(db::Database &db, const db::TableDef &table, const QStringList &header,
                             db::InsertBatch::Stored stored, db::InsertBatch::Refused refused)
    : m_db(&db)
    , m_table(table.name)
    , m_stored(std::move(stored))
    , m_refused(std::move(refused))
{
    const HeaderMatch match = matchColumns(table, header);
    if (!match.unknown.isEmpty()) {
        m_refusal = QStringLiteral("table %1 has no column named %2").arg(table.name, match.unknown);
        return;
    }
    QStringList columns;
    for (const QString &column : match.columns) {
        // Names that repeat share one slot: the header A, B, A gives columns A, B and m_slot 0, 1,
        // 0, so add writes header position 2 over position 0.
        qsizetype slot = columns.indexOf(column);
        if (slot < 0) {
            slot = columns.size();
            columns << column;
        }
        m_slot << int(slot);
    }
    m_columns = columns.size();
    // With no columns m_batch stays null, and add falls back to DEFAULT VALUES.
    if (m_columns == 0)
        return;
    try {
        m_batch = std::make_unique<db::InsertBatch>(db, table.name, columns, m_stored, m_refused);
    } catch (const db::StorageError &) {
        throw;
    } catch (const EngineError &e) {
        m_refusal = e.message();
    }
}

void TextRowInsert::add(const QStringList &values, qint64 tag)
{
    // These refusals are reported at once, row by row, not at flush.
    if (!m_refusal.isEmpty()) {
        m_refused(tag, m_refusal);
        return;
    }
    if (!m_batch) {
        // No column named: a row of the table's defaults.
        QSqlQuery query(m_db->connection());
        // Each row gets its own DEFAULT VALUES statement, and the values given are not used.
        db::StatementGuard guard(*m_db, QStringLiteral("INSERT"));
        if (query.exec(m_db->dialect(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)))) {
            guard.succeeded();
            m_stored(tag);
        } else {
            m_refused(tag, db::refusalReason(query.lastError()));
        }
        return;
    }
    // Every bound column has a header position, so each row sets them all;
    // a column named twice keeps the later value.
    QVariantList bound(m_columns);
    // A null of type QString, bound for every empty value.
    const QVariant null{QMetaType(QMetaType::QString)};
    for (int i = 0; i < m_slot.size(); ++i) {
        // value(i) gives an empty string past the end of the list, so a short row binds NULL
        // there.
        const QString value = values.value(i);
        bound[m_slot.at(i)] = value.isEmpty() ? null : QVariant(value);
    }
    m_batch->add(bound, tag);
}

void TextRowInsert::flush()
{
    // Without a batch, add has already reported each row, so there is nothing to finish.
    if (m_batch)
        m_batch->flush();
}

namespace {

// NULL gives empty text; a double goes through formatGeneral; any other value uses its own
// toString.
QString fieldText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return num::formatGeneral(value.toDouble());
    return value.toString();
}

}  // namespace

void writeQueryAsTextTable(db::Database &db, const QString &sql, const QVariantList &values, const QString &path,
                           bool header, QChar separator, bool quote)
{
    QSqlQuery query = db.exec(sql, values);
    QStringList lines;
    const QSqlRecord record = query.record();
    const int columns = record.count();
    if (header) {
        QStringList names;
        for (int i = 0; i < columns; ++i)
            names << record.fieldName(i).section(u'.', -1).toUpper();
        lines << names.join(separator);
    }
    QStringList fields;
    while (query.next()) {
        fields.clear();
        for (int i = 0; i < columns; ++i) {
            const QString text = trimControl(fieldText(query.value(i)));
            // Empty text is never quoted, so NULL and blank values both give an empty field.
            fields << (quote && !text.isEmpty() ? quoteField(text) : text);
        }
        lines << fields.join(separator);
    }
    // A read that breaks off must not pass for the end of the rows.
    if (query.lastError().isValid())
        db::throwFailure(query.lastError(), sql);
    // The file is written only after every row was read without an error.
    cp1252::writeLines(path, lines);
}

}  // namespace rq::interchange
