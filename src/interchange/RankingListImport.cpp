/*
 * Imports ranking lists from sets of four tab-separated text files that share one base name behind
 * a three-letter prefix and an underscore. run asks the operator for files, and importFiles takes
 * one snapshot and then calls importList for each path. importList reads all four files, takes the
 * list key from the LST_ file, deletes the stored list under a savepoint and loads each file with
 * loadTable. Each refusal asks the operator whether to go on, and m_loaded, m_refused and
 * m_failures feed the summary that run reports.
 */
#include "interchange/RankingListImport.h"

#include "common/CodePage1252.h"
#include "common/Errors.h"
#include "common/Numbers.h"
#include "common/Operator.h"
#include "common/Text.h"
#include "db/Database.h"
#include "db/Snapshots.h"
#include "db/StatementRunner.h"
#include "db/TableDefs.h"
#include "interchange/TextTable.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace rq::interchange {
namespace {

// Pairs a file name prefix with the table name that loadTable passes to findTable.
struct ListTable
{
    const char *prefix;
    const char *table;
};

// The four files of a list in the order they are loaded.
constexpr ListTable kListTables[] = {{"LST_", "RangListe"},
                                     {"POS_", "RangPos"},
                                     {"BLK_", "DetailBlock"},
                                     {"DET_", "Detail"}};

// An empty file throws FileError, which propagates out of importList instead of going through
// refuse, so the remaining files are not tried.
QStringList readTable(const QString &path)
{
    QStringList lines = cp1252::readLines(path);
    if (lines.isEmpty())
        throw FileError(QStringLiteral("Datei %1 ist leer").arg(path));
    return lines;
}

// Text that does not parse, or does not fit an int, gives -1, which importList's check (kat < 1 or
// klasse < 0) then rejects.
int keyValue(const QString &text)
{
    const auto number = num::parseInteger(removeQuotes(text));
    if (!number || *number > std::numeric_limits<int>::max() || *number < std::numeric_limits<int>::min())
        return -1;
    return int(*number);
}

}  // namespace

RankingListImport::RankingListImport(db::Database &db, Operator &op)
    : m_db(db)
    , m_op(op)
{
}

// With fewer than two lines there is no data row and both parts stay -1. The key comes from the
// last line: a header KAT_NR, KLASSE_NR and a last line "'12'\t'0'" give {12, 0}; a name repeated
// in the header takes its later column.
ranking::ListKey RankingListImport::keyOf(const QStringList &lines)
{
    ranking::ListKey key{-1, -1};
    if (lines.size() < 2)
        return key;
    // The key columns are found by name, like every other column of the file.
    const QStringList header = headerColumns(lines.first());
    QString line = lines.last();
    for (const QString &name : header) {
        const QString value = takeTabField(line);
        if (name.compare(QLatin1String("KAT_NR"), Qt::CaseInsensitive) == 0)
            key.kat = keyValue(value);
        else if (name.compare(QLatin1String("KLASSE_NR"), Qt::CaseInsensitive) == 0)
            key.klasse = keyValue(value);
    }
    return key;
}

TableLoad RankingListImport::loadTable(db::Database &db, const QString &table, const QStringList &lines)
{
    TableLoad load;
    const db::TableDef *def = db::findTable(table);
    const QStringList header = headerColumns(lines.value(0));
    TextRowInsert insert(
        db, *def, header, [](qint64) {},
        [&load](qint64 i, const QString &reason) {
            if (load.complete) {
                load.complete = false;
                load.failedLine = int(i) + 1;
                load.reason = reason;
            }
            return true;
        });
    QStringList values;
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines.at(i);
        values.clear();
        // One field per header column: extra fields on a line are dropped, and missing ones become
        // empty strings, which TextRowInsert binds as NULL.
        for (qsizetype c = 0; c < header.size(); ++c)
            values << removeQuotes(takeTabField(line));
        insert.add(values, i);
    }
    // Refusals may be reported as late as flush, so load is only final after it.
    insert.flush();
    return load;
}

// Ignore goes on with the next file; Abort, or any other answer, makes importFiles stop.
RankingListImport::Step RankingListImport::refuse(const QString &message)
{
    ++m_refused;
    return m_op.ask(message, {Button::Abort, Button::Ignore}, MessageKind::Error) == Button::Ignore ? Step::Next
                                                                                                    : Step::Stop;
}

RankingListImport::Step RankingListImport::importList(const QString &path)
{
    const QFileInfo chosen(path);
    const QString name = chosen.fileName();
    // The first underscore must sit at index 3. Any file of a set may be chosen, because base
    // drops the prefix and all four names are rebuilt from it: choosing POS_herbst.txt gives base
    // "herbst.txt", and LST_herbst.txt is read first.
    if (name.indexOf(u'_') != 3)
        return refuse(QStringLiteral("Keine Ranglistentabelle gefunden"));
    const QString base = name.mid(4);
    const QDir dir = chosen.absoluteDir();
    const auto fileOf = [&](const ListTable &t) { return dir.filePath(QString::fromLatin1(t.prefix) + base); };

    // contents keeps the kListTables order, so contents.at(i) belongs to kListTables[i].
    QList<QStringList> contents{readTable(fileOf(kListTables[0]))};
    const ranking::ListKey key = keyOf(contents.first());
    if (key.kat < 1 || key.klasse < 0)
        return refuse(QStringLiteral("Tabelle LST_") + base + QStringLiteral(" ungültig"));
    // All four files are read before anything changes, so a missing one leaves the list alone.
    for (int i = 1; i < 4; ++i)
        contents << readTable(fileOf(kListTables[i]));

    // The stored list is replaced as one unit: deleted and loaded again, or left as it was.
    std::optional<db::Savepoint> replacement(std::in_place, m_db, QStringLiteral("ranking_list_import"));
    const db::StatementRunner runner(m_db, m_op);
    // The tables are cleared in the reverse of the load order, finishing with RANGLISTE.
    for (const char *table : {"DETAIL", "DETAILBLOCK", "RANGPOS", "RANGLISTE"})
        runner.run({QStringLiteral("DELETE FROM %1 WHERE").arg(QLatin1String(table)), QStringLiteral("KAT_NR = ? AND"),
                    QStringLiteral("KLASSE_NR = ?")},
                   {key.kat, key.klasse});
    for (int i = 0; i < 4; ++i) {
        const TableLoad load = loadTable(m_db, QString::fromLatin1(kListTables[i].table), contents.at(i));
        if (!load.complete) {
            // Destroying the savepoint without release undoes the deletes and the rows already
            // loaded, before the operator is asked.
            replacement.reset();
            const QString file = QString::fromLatin1(kListTables[i].prefix) + base;
            m_failures << QStringLiteral("%1, Zeile %2: %3").arg(file).arg(load.failedLine).arg(load.reason);
            return refuse(QStringLiteral("Tabelle ") + file + QStringLiteral(" kann nicht importiert werden"));
        }
    }
    // listChanged is only reached once all four tables have loaded completely.
    replacement->release();
    m_db.listChanged(key.kat, key.klasse);
    ++m_loaded;
    return Step::Next;
}

void RankingListImport::importFiles(const QStringList &paths)
{
    // The counters cover this call only. The snapshot is taken once before the first file, and not
    // at all for an empty selection.
    m_loaded = 0;
    m_refused = 0;
    m_failures.clear();
    if (!paths.isEmpty())
        db::Snapshots(m_db).take(db::SnapshotReason::ListImport);
    for (const QString &path : paths) {
        // A Stop skips the remaining paths; lists imported before it stay, since each one's
        // savepoint was released.
        if (importList(path) == Step::Stop)
            return;
    }
}

void RankingListImport::run()
{
    FileDialogRequest request;
    request.fileName = QString();
    request.filter = QStringLiteral("txt-Ranglisten (*.txt)|*.txt");
    request.title = QStringLiteral("Ranglisten aus Text-Tabellen importieren");
    const auto paths = m_op.chooseOpenFiles(request);
    // A cancelled dialog reports nothing.
    if (!paths)
        return;
    const auto wait = m_op.waitCursor();
    importFiles(*paths);
    // Refusals appear in the summary only when there were any.
    QString summary = QStringLiteral("Ranglisten: %1 importiert")
                          .arg(counted(m_loaded, QStringLiteral("Liste"), QStringLiteral("Listen")));
    if (m_refused > 0)
        summary += QStringLiteral(", %1 abgewiesen")
                       .arg(counted(m_refused, QStringLiteral("Datei"), QStringLiteral("Dateien")));
    m_op.report(summary);
}

}  // namespace rq::interchange
