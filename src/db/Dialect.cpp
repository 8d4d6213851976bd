/*
 * Rewrites SQLite-style statements for Postgres: group_concat becomes string_agg, ifnull becomes
 * coalesce, last_insert_rowid() becomes lastval(), and a leading INSERT OR IGNORE/REPLACE becomes
 * INSERT ... ON CONFLICT. replacePlaceholders hands each '?' found outside quotes to a callback
 * with its 0-based position and reports how many there were.
 */
#include "db/Dialect.h"

#include "db/TableDefs.h"

#include <QRegularExpression>

namespace rq::db {

QString postgresDialect(const QString &sql)
{
    // Matches only at the start of the statement and only with an explicit column list.
    static const QRegularExpression insertOr(
        QStringLiteral("^(\\s*)INSERT\\s+OR\\s+(IGNORE|REPLACE)\\s+INTO\\s+(\\w+)\\s*\\(([^)]*)\\)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ifnull(QStringLiteral("\\bifnull\\s*\\("),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lastRowid(QStringLiteral("\\blast_insert_rowid\\s*\\(\\s*\\)"),
                                              QRegularExpression::CaseInsensitiveOption);
    // group_concat(x[, sep]) of a plain expression: string_agg of its text.
    static const QRegularExpression groupConcat(
        QStringLiteral("\\bgroup_concat\\s*\\(([^(),]+(?:\\([^()]*\\))?)\\s*(?:,\\s*('[^']*')\\s*)?\\)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    // Searches again from the start after each replacement, because the offsets shift; the
    // string_agg text does not match the pattern, so the loop ends.
    for (QRegularExpressionMatch g = groupConcat.match(out); g.hasMatch(); g = groupConcat.match(out)) {
        const QString separator = g.captured(2).isEmpty() ? QStringLiteral("','") : g.captured(2);
        out.replace(g.capturedStart(), g.capturedLength(),
                    QStringLiteral("string_agg(CAST(%1 AS TEXT), %2)").arg(g.captured(1).trimmed(), separator));
    }
    out.replace(ifnull, QStringLiteral("coalesce("));
    out.replace(lastRowid, QStringLiteral("lastval()"));
    const QRegularExpressionMatch m = insertOr.match(out);
    if (!m.hasMatch())
        return out;
    const bool replace = m.captured(2).compare(QStringLiteral("REPLACE"), Qt::CaseInsensitive) == 0;
    // Trailing semicolons and whitespace are cut so the ON CONFLICT clause ends the statement.
    QString tail = out.mid(m.capturedEnd());
    while (tail.endsWith(u';') || (!tail.isEmpty() && tail.back().isSpace()))
        tail.chop(1);
    QString upsert = QStringLiteral(" ON CONFLICT DO NOTHING");
    const TableDef *table = findTable(m.captured(3));
    // IGNORE, or REPLACE on an unknown table, gives DO NOTHING. REPLACE on a known table targets
    // its primary key and updates the non-key columns: INSERT OR REPLACE INTO T (ID, NAME) ...
    // with key ID ends in ON CONFLICT (ID) DO UPDATE SET NAME = EXCLUDED.NAME.
    if (replace && table) {
        QStringList sets;
        for (QString column : m.captured(4).split(u',')) {
            column = column.trimmed();
            if (!table->primaryKey.fields.contains(column, Qt::CaseInsensitive))
                sets << QStringLiteral("%1 = EXCLUDED.%1").arg(column);
        }
        upsert = QStringLiteral(" ON CONFLICT (%1) DO ").arg(table->primaryKey.fields.join(u',')) +
                 (sets.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + sets.join(u','));
    }
    return m.captured(1) + QStringLiteral("INSERT INTO ") + m.captured(3) + QStringLiteral(" (") + m.captured(4) +
           u')' + tail + upsert;
}

// Only the quote character that opened a quote can close it, so a '?' inside "..." or '...' is
// kept. A doubled '' closes and reopens the quote, so its content stays quoted. Positions run 0,
// 1, 2, and count receives the total when it is given.
QString replacePlaceholders(const QString &sql, const std::function<QString(int position)> &replacement, int *count)
{
    QString out;
    out.reserve(sql.size() + 16);
    int found = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
        } else if (c == u'?') {
            out += replacement(found++);
        } else {
            out += c;
        }
    }
    if (count)
        *count = found;
    return out;
}

}  // namespace rq::db
