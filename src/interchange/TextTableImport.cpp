/*
 * Loads one tab-separated text file into the table named by the file, inside a single savepoint
 * taken after a snapshot. run asks for the file, importFile checks the table and reads the lines,
 * and importLines passes each row to TextRowInsert. Stored rows are counted in m_stored and
 * refusals collected in m_refused, and run reports both. The operator's answer to each refused row
 * decides whether loading goes on, stops, or stops and raises the reason as an EngineError.
 */
#include "interchange/TextTableImport.h"

#include "common/CodePage1252.h"
#include "common/Errors.h"
#include "common/Operator.h"
#include "common/Text.h"
#include "db/Database.h"
#include "db/Snapshots.h"
#include "db/TableDefs.h"
#include "interchange/TextTable.h"

#include <QFileInfo>

namespace rq::interchange {

TextTableImport::TextTableImport(db::Database &db, Operator &op)
    : m_db(db)
    , m_op(op)
{
}

QString TextTableImport::tableNameOf(const QString &path)
{
    // The name runs up to the first dot: "RANGPOS.txt" and "RANGPOS.old.txt" both give RANGPOS.
    return trimControl(QFileInfo(path).fileName().section(u'.', 0, 0));
}

void TextTableImport::importFile(const QString &path)
{
    m_stored = 0;
    m_refused.clear();
    const QString name = tableNameOf(path);
    // The table is checked before the file is read, so an unknown name fails without opening the
    // file.
    if (!db::findTable(name))
        throw EngineError(db::germanEngineText(QStringLiteral("no such table: %1").arg(name)), QString());
    const QStringList lines = cp1252::readLines(path);
    if (lines.isEmpty())
        throw FileError(QStringLiteral("Datei %1 ist leer").arg(path));
    importLines(name, lines);
}

void TextTableImport::importLines(const QString &tableName, const QStringList &lines)
{
    m_stored = 0;
    m_refused.clear();
    // The name only ever selects one of the program's tables; it never becomes statement text.
    const db::TableDef *table = db::findTable(tableName);
    if (!table)
        throw EngineError(db::germanEngineText(QStringLiteral("no such table: %1").arg(tableName)), QString());
    // Empty input takes no snapshot and opens no savepoint.
    if (lines.isEmpty())
        return;

    const QStringList header = headerColumns(lines.first());
    db::Snapshots(m_db).take(db::SnapshotReason::TableImport);
    db::Savepoint transaction(m_db, QStringLiteral("text_table_import"));
    // The operator is asked about each refused row; ending early keeps the rows stored so far.
    bool stop = false;
    std::optional<QString> raised;
    // The tag is the line index with the header at 0, so the message names that index. Ignore
    // returns true and loading goes on; Abort and Yes set stop, and Yes also keeps the reason to
    // throw once the savepoint is released.
    const auto refused = [&](qint64 i, const QString &reason) {
        m_refused.append({int(i), reason});
        const Button answer =
            m_op.ask(QStringLiteral("Zeile  %1 konnten nicht eingefügt werden! Fehler anzeigen?").arg(i),
                     {Button::Yes, Button::Abort, Button::Ignore}, MessageKind::Warning);
        if (answer == Button::Ignore)
            return true;
        stop = true;
        if (answer == Button::Yes)
            raised = reason;
        return false;
    };
    TextRowInsert insert(
        m_db, *table, header, [this](qint64) { ++m_stored; }, refused);
    QStringList values;
    for (int i = 1; i < lines.size() && !stop; ++i) {
        QString line = lines.at(i);
        values.clear();
        for (qsizetype c = 0; c < header.size(); ++c)
            values << takeTabField(line);
        insert.add(values, i);
    }
    // After a stop, flush is skipped and the loop has ended early.
    if (!stop)
        insert.flush();
    // The release also follows a stop, so the EngineError thrown afterwards leaves the stored rows
    // in place.
    transaction.release();
    if (raised)
        throw EngineError(*raised, QString());
}

void TextTableImport::run()
{
    FileDialogRequest request;
    request.fileName = QString();
    request.filter = QStringLiteral("txt-Ranglisten (*.txt)|*.txt");
    request.title = QStringLiteral("Daten aus Text-Tabellen importieren");
    const auto path = m_op.chooseOpenFile(request);
    if (!path)
        return;
    const auto wait = m_op.waitCursor();
    // importFile throws for an unknown table or an empty file, and then no report is shown.
    importFile(*path);
    // Also after an Abort: the rows stored before it stay.
    m_op.report(QStringLiteral("%1: %2 eingelesen, %3 abgewiesen")
                    .arg(tableNameOf(*path), counted(m_stored, QStringLiteral("Zeile"), QStringLiteral("Zeilen")))
                    .arg(m_refused.size()));
}

}  // namespace rq::interchange
