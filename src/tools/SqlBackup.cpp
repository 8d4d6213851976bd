/*
 * Writes the program's ten tables to a CP1252 file of INSERT statements and loads such a file
 * back. On the backup side, forEachInsert reads a table's columns from an empty query and streams
 * its rows sorted by up to six columns. valueText turns each value into a literal, and writeFile
 * and run add a guard against replacing a backup with an empty one. On the restore side,
 * restoreLine gathers lines up to a ";" and strips a "-N-" prefix; store parses the statement with
 * parseRestoreInsert (built on InsertReader) and queues the row in an InsertBatch kept per column
 * list. A restore runs begin, then the lines, then finish, all inside one savepoint; abandon runs
 * instead on any exception.
 */
#include "tools/SqlBackup.h"

#include "common/CodePage1252.h"
#include "common/Errors.h"
#include "common/Numbers.h"
#include "common/Operator.h"
#include "common/SafeFile.h"
#include "common/Text.h"
#include "db/Database.h"
#include "db/InsertBatch.h"
#include "db/Snapshots.h"
#include "db/TableDefs.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

namespace rq::tools {
namespace {

const QString kFilter = QStringLiteral("SQL-Dateien (*.sql)|*.sql|Alle Dateien (*.*)|*.*");
// Offered as the default name by both the backup and the restore dialog.
const QString kFileName = QStringLiteral("RanBase.sql");

// A double quote inside a text closes the string, appends '"' and reopens it.
QString valueText(const QVariant &value)
{
    // NULL stays bare and unquoted; InsertReader::value reads it back as an empty QVariant.
    if (value.isNull())
        return QStringLiteral("NULL");
    QString text;
    switch (value.metaType().id()) {
    case QMetaType::Double:
        text = num::formatGeneral(value.toDouble());
        break;
    case QMetaType::Bool:
        text = value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        break;
    case QMetaType::QByteArray:
        // Byte arrays are decoded as UTF-8 before quoting.
        text = QString::fromUtf8(value.toByteArray());
        break;
    default:
        text = value.toString();
    }
    // Every non-null value, numbers and booleans included, leaves here as a double-quoted string.
    // Example: He said "hi" becomes "He said "+'"'+"hi"+'"'+"", which InsertReader::strings joins
    // back into He said "hi".
    return u'"' + text.replace(u'"', QStringLiteral("\"+'\"'+\"")) + u'"';
}

}  // namespace

const QStringList &SqlBackup::tableOrder()
{
    // Built once. SqlRestore stores rows in file order, so this order is the order rows reach the
    // database on restore.
    static const QStringList order = {QStringLiteral("IMPORT"),   QStringLiteral("PERSON"),
                                      QStringLiteral("LEISTUNG"), QStringLiteral("RANGLISTE"),
                                      QStringLiteral("RANGPOS"),  QStringLiteral("DETAILBLOCK"),
                                      QStringLiteral("DETAIL"),   QStringLiteral("DETAILLINE"),
                                      QStringLiteral("VEREIN"),   QStringLiteral("PERSVEREIN")};
    return order;
}

QStringList SqlBackup::tableAsInserts(db::Database &db, const QString &table)
{
    QStringList lines;
    // If forEachInsert throws partway, the exception leaves this function and the lines gathered
    // so far are lost with the local list.
    forEachInsert(db, table, [&](const QString &line) { lines << line; });
    return lines;
}

void SqlBackup::forEachInsert(db::Database &db, const QString &table, const std::function<void(const QString &)> &out)
{
    // The columns first, then the rows ordered by the first six of them.
    QSqlQuery probe = db.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" LIMIT 0"), {});
    // The probe's record supplies the column names even though it returns no rows.
    const QSqlRecord record = probe.record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << db.fieldName(record, i);
    // Ends the probe before the streaming query starts.
    probe.finish();
    // Sorts by at most the first six columns. A table with four columns is sorted by all four,
    // because mid(0, 6) stops at the end of the list.
    const QString sql = QStringLiteral("SELECT * FROM ") + table + u'\n' + QStringLiteral("ORDER BY ") +
                        columns.mid(0, 6).join(u',') + u';';
    QSqlQuery q = db.stream(sql);

    const bool isImport = table.compare(QStringLiteral("IMPORT"), Qt::CaseInsensitive) == 0;
    // In IMPORT the first column is left out of the column list and written as a "-N-" prefix
    // instead. For example, a row whose first value is 17 becomes "-17-INSERT INTO IMPORT (…)
    // VALUES (…);".
    const int first = isImport ? 1 : 0;
    const QString head = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.mid(first).join(u',') +
                         QStringLiteral(")  VALUES (");
    while (q.next()) {
        QString line = isImport ? u'-' + q.value(0).toString() + u'-' + head : head;
        for (int i = first; i < columns.size(); ++i) {
            line += valueText(q.value(i));
            line += u',';
        }
        // Removes the comma left after the last value.
        line.chop(1);
        line += QStringLiteral(");");
        out(line);
    }
    // A read that breaks off is no end of the table.
    if (q.lastError().isValid())
        db::throwFailure(q.lastError(), sql);
}

QStringList SqlBackup::allInserts(db::Database &db)
{
    QStringList lines;
    for (const QString &table : tableOrder()) {
        try {
            // A table that fails partway contributes none of its lines, since tableAsInserts
            // builds its list locally.
            lines += tableAsInserts(db, table);
        } catch (const EngineError &) {
            // A table that cannot be read is left out; the others still count.
        }
    }
    return lines;
}

bool SqlBackup::holdsNoData(db::Database &db)
{
    for (const QString &table : tableOrder()) {
        // Stops at the first table that holds a row.
        if (db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(table)).toBool())
            return false;
    }
    return true;
}

qint64 SqlBackup::writeFile(db::Database &db, const QString &path, bool mayReplaceWithEmpty)
{
    // The backup of an empty database never quietly takes the place of a real one.
    if (!mayReplaceWithEmpty && QFileInfo(path).size() > 0 && holdsNoData(db))
        throw Error(QStringLiteral("Die Datenbank enthält keine Daten; die Sicherung %1 wird nicht durch eine leere "
                                   "ersetzt")
                        .arg(path));
    files::OutputFile file(path);
    qint64 rows = 0;
    for (const QString &table : tableOrder()) {
        try {
            forEachInsert(db, table, [&](const QString &line) {
                // Each line is written as CP1252 with CR LF, and the row count grows once per
                // line.
                file.write(cp1252::encode(line) + "\r\n");
                ++rows;
            });
        } catch (const db::StorageError &) {
            // Rethrowing keeps commit from being reached, so a half-written file never replaces
            // the old one. Rows of an unreadable table that were written before its failure do
            // stay in the file.
            throw;  // a storage fault is no unreadable table: the backup would be incomplete
        } catch (const EngineError &) {
            // A table that cannot be read is left out; the others still count.
        }
    }
    file.commit();
    return rows;
}

void SqlBackup::run(db::Database &db, Operator &op, const QString &programDirectory)
{
    FileDialogRequest request;
    request.initialDirectory = programDirectory;
    request.fileName = kFileName;
    request.filter = kFilter;
    request.title = QStringLiteral("Daten Exportieren");
    request.promptOverwrite = true;
    const auto path = op.chooseSaveFile(request);
    if (!path)
        return;
    bool replaceWithEmpty = false;
    // This is the same test writeFile makes. Asking first and passing replaceWithEmpty = true is
    // what lets writeFile go ahead instead of throwing Error.
    if (QFileInfo(*path).size() > 0 && holdsNoData(db)) {
        if (op.askKeeping(QStringLiteral("Die Datenbank enthält keine Daten. Soll die Sicherung %1 wirklich durch eine "
                                         "leere ersetzt werden?")
                              .arg(*path),
                          {Button::Yes, Button::No}, Button::No, MessageKind::Warning) != Button::Yes)
            return;
        replaceWithEmpty = true;
    }
    // The wait cursor lasts as long as this object, which is until run returns.
    const auto wait = op.waitCursor();
    const qint64 rows = writeFile(db, *path, replaceWithEmpty);
    op.report(QStringLiteral("Sicherung: %1 in %2")
                  .arg(counted(rows, QStringLiteral("Zeile"), QStringLiteral("Zeilen")), *path));
}

// Both references are kept, so the database and the error list must outlive the restore.
SqlRestore::SqlRestore(db::Database &db, ErrorList &errors)
    : m_db(db)
    , m_errors(errors)
{
}

namespace {

bool isWordStart(QChar c)
{
    // Unquoted names start with a letter or underscore; later characters may also be digits or
    // "$".
    return c.isLetter() || c == u'_';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Reads one INSERT statement token by token; every step either consumes what
// it expects or leaves the position alone and fails.
class InsertReader
{
public:
    // Keeps only a reference, so the text must outlive the reader.
    explicit InsertReader(const QString &text)
        : m_s(text)
    {
    }

    // Case-insensitive, and the word must not run on into a name character: "INSERTX" is not the
    // keyword INSERT. On failure only the skipped whitespace has been consumed.
    bool keyword(QLatin1String word)
    {
        skipSpace();
        const qsizetype end = m_i + word.size();
        if (end > m_s.size() || QStringView(m_s).mid(m_i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        if (end < m_s.size() && isWordChar(m_s.at(end)))
            return false;
        m_i = end;
        return true;
    }

    bool punct(QChar c)
    {
        skipSpace();
        if (m_i < m_s.size() && m_s.at(m_i) == c) {
            ++m_i;
            return true;
        }
        return false;
    }

    bool peek(QChar c)
    {
        skipSpace();
        return m_i < m_s.size() && m_s.at(m_i) == c;
    }

    // A bare name, or a name in double quotes ("PERSON.DB").
    std::optional<QString> name()
    {
        skipSpace();
        // A quoted name is taken verbatim up to the next double quote, dots included, so
        // "PERSON.DB" yields PERSON.DB. Deciding which table that name means is left to
        // db::findTable. A quote inside a quoted name cannot be escaped.
        if (m_i < m_s.size() && m_s.at(m_i) == u'"') {
            const qsizetype end = m_s.indexOf(u'"', m_i + 1);
            if (end < 0)
                return std::nullopt;
            const QString n = m_s.mid(m_i + 1, end - m_i - 1);
            m_i = end + 1;
            return n;
        }
        if (m_i >= m_s.size() || !isWordStart(m_s.at(m_i)))
            return std::nullopt;
        const qsizetype start = m_i;
        while (m_i < m_s.size() && isWordChar(m_s.at(m_i)))
            ++m_i;
        return m_s.mid(start, m_i - start);
    }

    // NULL, a number, or strings joined by "+"; nothing for anything else.
    std::optional<QVariant> value()
    {
        // NULL is tried first and must stand alone as a word. Anything not quoted or numeric falls
        // through to number, which fails without moving.
        if (keyword(QLatin1String("NULL")))
            return QVariant();
        skipSpace();
        if (m_i < m_s.size() && (m_s.at(m_i) == u'"' || m_s.at(m_i) == u'\''))
            return strings();
        return number();
    }

    bool atEnd()
    {
        skipSpace();
        return m_i >= m_s.size();
    }

    qsizetype position() const { return m_i; }
    void moveTo(qsizetype position) { m_i = position; }

private:
    void skipSpace()
    {
        while (m_i < m_s.size() && m_s.at(m_i).isSpace())
            ++m_i;
    }

    std::optional<QString> string()
    {
        // Precondition: the position is on the opening quote, either ' or ".
        const QChar quote = m_s.at(m_i);
        QString text;
        qsizetype i = m_i + 1;
        while (true) {
            const qsizetype end = m_s.indexOf(quote, i);
            if (end < 0)
                return std::nullopt;
            text += QStringView(m_s).mid(i, end - i);
            // In single quotes a doubled quote is one; double quotes have no escape.
            if (quote == u'\'' && end + 1 < m_s.size() && m_s.at(end + 1) == u'\'') {
                text += u'\'';
                i = end + 2;
                continue;
            }
            m_i = end + 1;
            return text;
        }
    }

    std::optional<QVariant> strings()
    {
        QString text;
        while (true) {
            const auto part = string();
            if (!part)
                return std::nullopt;
            text += *part;
            // The position just after the last string, restored if a "+" turns out not to be
            // followed by another string.
            const qsizetype mark = m_i;
            if (!punct(u'+'))
                return QVariant(text);
            skipSpace();
            // A "+" must be followed by a quote, so "ab"+5 is refused rather than read as "ab".
            if (m_i >= m_s.size() || (m_s.at(m_i) != u'"' && m_s.at(m_i) != u'\'')) {
                m_i = mark;
                return std::nullopt;
            }
        }
    }

    std::optional<QVariant> number()
    {
        const qsizetype start = m_i;
        qsizetype i = m_i;
        if (i < m_s.size() && (m_s.at(i) == u'-' || m_s.at(i) == u'+'))
            ++i;
        const qsizetype digits = i;
        // The scan is loose: digits, dots, e/E, and a sign only directly after e/E, so "-1.5e+3"
        // is taken in one piece. Whether the text really is a number is left to the two parsers
        // below.
        while (i < m_s.size() && (m_s.at(i).isDigit() || m_s.at(i) == u'.' || m_s.at(i) == u'e' || m_s.at(i) == u'E' ||
                                  ((m_s.at(i) == u'-' || m_s.at(i) == u'+') && i > digits &&
                                   (m_s.at(i - 1) == u'e' || m_s.at(i - 1) == u'E'))))
            ++i;
        if (i == digits)
            return std::nullopt;
        const QString text = m_s.mid(start, i - start);
        // An integer is tried before a decimal: "12" becomes qint64 12 and "1.5" becomes a double.
        // If both parsers fail, the position stays at the start.
        if (const auto whole = num::parseInteger(text)) {
            m_i = i;
            return QVariant(*whole);
        }
        if (const auto real = num::parseDecimal(text)) {
            m_i = i;
            return QVariant(*real);
        }
        return std::nullopt;
    }

    const QString &m_s;
    qsizetype m_i = 0;
};

}  // namespace

std::optional<RestoreInsert> parseRestoreInsert(const QString &statement, QString *why,
                                                QHash<QString, QStringList> *knownColumns)
{
    // Records the reason only when the caller asked for it; the result is always empty.
    const auto refuse = [why](const QString &reason) -> std::optional<RestoreInsert> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    InsertReader r(statement);
    if (!r.keyword(QLatin1String("INSERT")) || !r.keyword(QLatin1String("INTO")))
        return refuse(QStringLiteral("nur INSERT-Anweisungen werden wiederhergestellt"));
    const auto tableName = r.name();
    RestoreInsert insert;
    // An unreadable name and an unknown table are refused with the same reason.
    insert.table = tableName ? db::findTable(*tableName) : nullptr;
    if (!insert.table)
        return refuse(QStringLiteral("keine Tabelle des Programms"));
    if (r.punct(u'(')) {
        // A backup names the same columns on every row of a table: a list
        // checked once is known by its text.
        const qsizetype listStart = r.position();
        // The cache key is the table name, "(" and the raw text up to the first ")", for example
        // "PERSON(A,B". On a hit, moveTo puts the reader on that ")" so the closing punct below
        // succeeds.
        const qsizetype listEnd = statement.indexOf(u')', listStart);
        const QString key =
            listEnd < 0 ? QString() : insert.table->name + u'(' + statement.mid(listStart, listEnd - listStart);
        if (knownColumns && listEnd >= 0 && knownColumns->contains(key)) {
            insert.columns = knownColumns->value(key);
            r.moveTo(listEnd);
        } else {
            // One flag per table field, so naming the same column twice is caught whatever
            // spelling or quoting is used.
            QList<bool> named(insert.table->fields.size(), false);
            do {
                const auto column = r.name();
                const int index = column ? insert.table->fieldIndex(*column) : -1;
                if (index < 0)
                    return refuse(QStringLiteral("unbekannte Spalte"));
                if (named.at(index))
                    return refuse(QStringLiteral("Spalte doppelt genannt"));
                named[index] = true;
                // The table's own spelling of the column is kept, not the one written in the
                // statement.
                insert.columns << insert.table->fields.at(index).name;
            } while (r.punct(u','));
            // The list is cached only when parsing stopped exactly at the first ")". A list whose
            // text that key does not fully cover is never stored.
            if (knownColumns && r.position() == listEnd)
                knownColumns->insert(key, insert.columns);
        }
        // The raw list text; store uses it as the batch key.
        insert.columnsWritten = statement.mid(listStart, r.position() - listStart);
        if (!r.punct(u')'))
            return refuse(QStringLiteral("Spaltenliste unvollständig"));
    } else {
        // Without a column list, the values must follow every field in table order.
        insert.columns = insert.table->fieldNames();
    }
    if (!r.keyword(QLatin1String("VALUES")) || !r.punct(u'('))
        return refuse(QStringLiteral("VALUES fehlt"));
    do {
        const auto value = r.value();
        if (!value)
            return refuse(QStringLiteral("nur feste Werte sind erlaubt"));
        insert.values << *value;
    } while (r.punct(u','));
    if (!r.punct(u')'))
        return refuse(QStringLiteral("Werteliste unvollständig"));
    // The trailing semicolon is optional.
    r.punct(u';');
    if (!r.atEnd())
        return refuse(QStringLiteral("nach der Anweisung folgt weiterer Text"));
    // Checked last. For example, three columns and two values are refused.
    if (insert.values.size() != insert.columns.size())
        return refuse(QStringLiteral("Zahl der Werte passt nicht zu den Spalten"));
    return insert;
}

bool SqlRestore::store(const QString &statement, std::optional<qint64> importId, const QString &written)
{
    auto insert = parseRestoreInsert(statement, nullptr, &m_knownColumns);
    if (!insert)
        return false;
    // An IMPORT row gets back its old number from its prefix; a prefix belongs to IMPORT rows only.
    const bool isImport = insert->table->name == QStringLiteral("IMPORT");
    if (importId) {
        // A prefix is refused on any other table, and also when the list names IMPORT_ID itself,
        // since it would then appear twice.
        if (!isImport || insert->columns.contains(QStringLiteral("IMPORT_ID")))
            return false;
        // IMPORT_ID becomes the first column and the prefix number its first value.
        insert->columns.prepend(QStringLiteral("IMPORT_ID"));
        insert->values.prepend(*importId);
    }
    // The batch is found by the column list as written, which a backup repeats
    // on every row of a table.
    const QString key =
        insert->table->name + (importId ? QStringLiteral("#(") : QStringLiteral("(")) + insert->columnsWritten + u')';
    auto it = m_inserts.find(key);
    if (it == m_inserts.end()) {
        auto batch = std::make_unique<db::InsertBatch>(
            m_db, insert->table->name, insert->columns, [this](qint64) { ++m_stored; },
            [this](qint64 tag, const QString &) {
                refuse(m_waiting.at(tag));
                return true;
            });
        it = m_inserts.emplace(key, std::move(batch)).first;
    }
    // Rows are stored in the order of the file: parents before their children.
    if (it->second.get() != m_current)
        flush();
    m_current = it->second.get();
    m_waiting << written;
    m_current->add(insert->values, m_waiting.size() - 1);
    // Once the batch holds nothing, the texts are cleared so that tags start again at 0, in step
    // with the batch.
    if (m_current->waiting() == 0)
        m_waiting.clear();  // the batch went (or, on SQLite, the row)
    return true;
}

void SqlRestore::flush()
{
    if (m_current)
        m_current->flush();
    // The current batch has been flushed, so none of these texts are still needed.
    m_waiting.clear();
}

void SqlRestore::begin()
{
    m_current = nullptr;
    m_inserts.clear();
    m_waiting.clear();
    m_buffer.clear();
    m_bufferLines.clear();
    m_importId.reset();
    m_failed = 0;
    m_stored = 0;
    // A snapshot is taken before anything changes. All rows then go in under the "restore"
    // savepoint.
    db::Snapshots(m_db).take(db::SnapshotReason::Restore);
    m_transaction = std::make_unique<db::Savepoint>(m_db, QStringLiteral("restore"));
}

void SqlRestore::finish()
{
    // The last rows go in before the leftover buffer is reported.
    flush();
    // A statement the file breaks off in is no statement; it is reported, not dropped.
    if (!m_bufferLines.isEmpty())
        refuse(m_bufferLines.join(u' '));
    m_current = nullptr;
    m_inserts.clear();
    // The rows came with their import numbers; new imports number on after them.
    m_db.continueNumbering(QStringLiteral("IMPORT"));
    // Releasing the savepoint is what keeps the restored rows.
    m_transaction->release();
    m_transaction.reset();
}

void SqlRestore::refuse(const QString &text)
{
    ++m_failed;
    m_errors.appendLine(QStringLiteral("Zeile konnte nicht importiert werden: ") + text);
    // The list is shown at once for every refusal.
    m_errors.showList();
}

void SqlRestore::restoreLine(const QString &raw)
{
    const QString line = trimControl(raw);
    if (m_bufferLines.isEmpty()) {
        // Blank lines are skipped only between statements; inside a statement they are kept.
        if (line.isEmpty())
            return;
        // "-N-" before an IMPORT row: N is its number, 1 to 2147483647, in digits only.
        if (line.startsWith(u'-')) {
            // Up to ten digits are accepted here, then the range is checked. "-0-" and
            // "-9999999999-" are refused, and so is a "-" line that does not match, because number
            // stays 0.
            static const QRegularExpression prefix(QStringLiteral("^-([0-9]{1,10})-(.*)$"),
                                                   QRegularExpression::DotMatchesEverythingOption);
            const QRegularExpressionMatch m = prefix.match(line);
            const qint64 number = m.hasMatch() ? m.captured(1).toLongLong() : 0;
            if (number < 1 || number > std::numeric_limits<qint32>::max()) {
                refuse(line);
                return;
            }
            m_importId = number;
            // Only the text after the prefix is parsed, but the whole line, prefix included, goes
            // to the error list.
            m_buffer = m.captured(2);
            m_bufferLines << line;
        } else {
            m_buffer = line;
            m_bufferLines << line;
        }
    } else {
        // Continuation lines are joined with a newline for parsing and with a space for the error
        // text.
        m_buffer += u'\n';
        m_buffer += line;
        m_bufferLines << line;
    }
    // A statement ends only at a line whose last character is ";".
    if (!line.endsWith(u';'))
        return;
    const QString written = m_bufferLines.join(u' ');
    if (!store(m_buffer, m_importId, written)) {
        // Rows still waiting are written first, so their own errors are listed before this one.
        flush();  // told after the statements before it
        refuse(written);
    }
    // The buffer, its lines and the prefix are reset so that the next line starts a new statement.
    m_buffer.clear();
    m_bufferLines.clear();
    m_importId.reset();
}

void SqlRestore::restoreLines(const QStringList &lines)
{
    begin();
    try {
        for (const QString &line : lines)
            restoreLine(line);
        // If finish itself throws, abandon still runs.
        finish();
    } catch (...) {
        abandon();
        throw;
    }
}

void SqlRestore::restoreFile(const QString &path)
{
    begin();
    try {
        // Progress counts the bytes of the lines read (one byte a character, CR LF after each).
        const qint64 size = QFileInfo(path).size();
        qint64 read = 0;
        cp1252::forEachLine(path, [&](const QString &line) {
            restoreLine(line);
            // Progress assumes one byte per character plus CR LF. A line of 10 characters adds 12.
            read += line.size() + 2;
            if (m_progress)
                m_progress->advance(read, size);
        });
        finish();
    } catch (...) {
        abandon();
        throw;
    }
}

void SqlRestore::abandon()
{
    // Nothing of a restore that broke off stays, and no line the list showed for it counts.
    m_current = nullptr;
    m_inserts.clear();
    m_waiting.clear();
    // The savepoint is destroyed without release, unlike in finish. The counters m_failed and
    // m_stored keep their values.
    m_transaction.reset();
    // Error lines shown during the broken-off restore are removed along with the data.
    m_errors.clearLines();
    m_errors.hideList();
}

void SqlRestore::run(Operator &op, const QString &programDirectory)
{
    FileDialogRequest request;
    request.initialDirectory = programDirectory;
    request.fileName = kFileName;
    request.filter = kFilter;
    request.title = QStringLiteral("Daten importieren");
    const auto path = op.chooseOpenFile(request);
    if (!path)
        return;
    const auto wait = op.waitCursor();
    const auto progress = op.progress(QStringLiteral("%1 wird eingelesen …").arg(QFileInfo(*path).fileName()));
    // The raw pointer is valid only while progress lives.
    m_progress = progress.get();
    // The guard is declared after progress, so it clears m_progress on every exit, exceptions
    // included, before the progress object is destroyed.
    const auto done = qScopeGuard([this] { m_progress = nullptr; });
    restoreFile(*path);
    // m_stored counts the rows the batches reported as stored; m_failed counts the refusals.
    op.report(QStringLiteral("Wiederherstellung: %1 aus %2 eingelesen, %3 abgewiesen")
                  .arg(counted(m_stored, QStringLiteral("Zeile"), QStringLiteral("Zeilen")), *path)
                  .arg(m_failed));
}

}  // namespace rq::tools
