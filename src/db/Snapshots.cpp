/*
 * Takes copies of the whole database before commands that delete or overwrite data, lists them,
 * and replaces the ten tables' content with one of them. On SQLite a copy is a file written by
 * VACUUM INTO into the folder under the local directory. On the server a copy is a schema holding
 * a CREATE TABLE AS copy of each table. A copy's name is a time stamp, the reason's slug and, if
 * needed, a number; describe() reads the time and reason back from it. take() ends with prune(),
 * which keeps the newest kKept copies. Going back checks the copy's columns, takes a GoBack copy
 * of the current state, then deletes child tables first and refills parent tables first under one
 * savepoint.
 */
#include "db/Snapshots.h"

#include "common/Errors.h"
#include "db/Database.h"
#include "db/TableDefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>

namespace rq::db {
namespace {

// Every snapshot file ends in this suffix: list() selects files by it and goBackTo() refuses other
// names. Server snapshot names carry no suffix.
const QString kSuffix = QStringLiteral(".sqlite");
// The stamp is 15 characters and sorts as text in time order, to the second. describe() parses the
// first 15 characters and reads the slug from the 17th character on, after the separating '-'.
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");

// Each reason's slug goes into snapshot names, and its readable text is shown in the list.
struct ReasonName
{
    SnapshotReason reason;
    const char *slug;
    const char *text;
};

// describe() matches a name's slug by prefix against every entry in turn, so a later entry whose
// slug also matches wins.
const ReasonName kReasons[] = {
    {SnapshotReason::RemoveImports, "importe-loeschen", "Importe löschen"},
    {SnapshotReason::Restore, "wiederherstellen", "Daten wiederherstellen"},
    {SnapshotReason::ListImport, "rangliste-importieren", "Rangliste importieren"},
    {SnapshotReason::TableImport, "textdatei-einlesen", "Textdatei in Tabelle einlesen"},
    {SnapshotReason::Generation, "rangliste-erzeugen", "Rangliste erzeugen"},
    {SnapshotReason::SqlWindow, "sql-anweisung", "SQL-Anweisung"},
    {SnapshotReason::GoBack, "vor-zuruecksetzen", "Vor dem Zurücksetzen"},
};

const ReasonName &nameOf(SnapshotReason reason)
{
    for (const ReasonName &r : kReasons) {
        if (r.reason == reason)
            return r;
    }
    // A reason missing from the table gets the first entry's slug and text.
    return kReasons[0];
}

// Children before parents, so that no referential rule stands in the way.
const QStringList &deletionOrder()
{
    static const QStringList order = {QStringLiteral("PERSVEREIN"),  QStringLiteral("VEREIN"),
                                      QStringLiteral("DETAILLINE"),  QStringLiteral("DETAIL"),
                                      QStringLiteral("DETAILBLOCK"), QStringLiteral("RANGPOS"),
                                      QStringLiteral("RANGLISTE"),   QStringLiteral("LEISTUNG"),
                                      QStringLiteral("PERSON"),      QStringLiteral("IMPORT")};
    return order;
}

bool inMemory(const Database &db)
{
    // Either an empty path or ":memory:" means an SQLite database with no file, so there is
    // nothing to copy beside it.
    return db.engine() == Engine::Sqlite && (db.filePath().isEmpty() || db.filePath() == QStringLiteral(":memory:"));
}

// On a server the snapshots are schemas of its database, shared by every
// station, each with a copy of the ten tables.
const QString kSchemaPrefix = QStringLiteral("sicherung-");

// The snapshot's schema as a quoted name (a name listed from the server may
// hold any character).
QString schemaOf(const QString &name)
{
    QString schema = kSchemaPrefix + name;
    // Inner double quotes are doubled, so a listed name a"b becomes "sicherung-a""b" and stays one
    // identifier.
    return u'"' + schema.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The time and reason a snapshot's name gives, as `info` for the list; false
// for a name that is none of ours.
bool describe(const QString &name, SnapshotInfo &info)
{
    info.name = name;
    // An unparsable stamp gives an invalid QDateTime, so names that are not snapshots are rejected
    // before any slug is read.
    info.taken = QDateTime::fromString(name.left(kStampFormat.size()), kStampFormat);
    if (!info.taken.isValid())
        return false;
    const QString slug = name.mid(kStampFormat.size() + 1);
    // With no matching slug, reason keeps its previous value and the name still counts as a
    // snapshot.
    for (const ReasonName &r : kReasons) {
        if (slug.startsWith(QLatin1String(r.slug)))
            info.reason = QString::fromUtf8(r.text);
    }
    return true;
}

}  // namespace

Snapshots::Snapshots(Database &db)
    : m_db(db)
{
}

QString Snapshots::directory() const
{
    return QDir(m_db.localDirectory()).filePath(QStringLiteral("Sicherungen"));
}

QString Snapshots::reasonText(SnapshotReason reason)
{
    return QString::fromUtf8(nameOf(reason).text);
}

QString Snapshots::take(SnapshotReason reason)
{
    // An in-memory database returns an empty name without throwing, so the calling command goes on
    // without a copy.
    if (inMemory(m_db))
        return {};
    const QString base =
        QDateTime::currentDateTime().toString(kStampFormat) + u'-' + QString::fromLatin1(nameOf(reason).slug);
    // The server branch prunes only after the new schema exists. A failure in takeOnServer throws
    // first, so no old snapshot is dropped.
    if (m_db.engine() == Engine::Postgres) {
        const QString name = takeOnServer(base);
        prune();
        return name;
    }
    const QDir dir(directory());
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dir.path()))
        throw Error(QStringLiteral("Vor dem Befehl kann kein Sicherungspunkt angelegt werden, der Befehl wird deshalb "
                                   "nicht ausgeführt: das Verzeichnis %1 kann nicht erstellt werden")
                        .arg(dir.path()));
    QString name = base + kSuffix;
    // Two snapshots in the same second with the same reason become base.sqlite, then
    // base-2.sqlite, base-3.sqlite, and so on.
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = base + u'-' + QString::number(n) + kSuffix;
    const QString path = dir.filePath(name);
    try {
        // The target path is bound as a value, not written into the statement text.
        m_db.exec(QStringLiteral("VACUUM INTO ?"), {path});
    } catch (const EngineError &e) {
        // A refused copy may leave a partial file, which would otherwise be listed as a snapshot.
        QFile::remove(path);
        throw Error(QStringLiteral("Vor dem Befehl kann kein Sicherungspunkt angelegt werden (%1), der Befehl wird "
                                   "deshalb nicht ausgeführt: %2")
                        .arg(path, e.message()));
    }
    // Pruning runs only after a successful copy, so the new file is counted and the oldest beyond
    // kKept are removed.
    prune();
    return name;
}

QString Snapshots::takeOnServer(const QString &base)
{
    QStringList taken;
    // Existing names are read once; the numbering below avoids them, as take() does for files.
    for (const SnapshotInfo &info : listOnServer())
        taken << info.name;
    QString name = base;
    int number = 1;
    // number starts at 1, so the first free name tried is base-2, matching the file numbering.
    const auto nextFreeName = [&] {
        do
            name = base + u'-' + QString::number(++number);
        while (taken.contains(name));
    };
    if (taken.contains(name))
        nextFreeName();
    try {
        // The server copies the tables itself, as they stand at one moment.
        Savepoint transaction(m_db, QStringLiteral("snapshot"));
        m_db.readOneState();
        // Another station may have taken a snapshot of that name in the same
        // second since the listing: then the next free number. Each attempt
        // under a savepoint of its own, as a refused statement spoils the transaction.
        for (int attempt = 1;; ++attempt) {
            Savepoint creation(m_db, QStringLiteral("snapshot_name"));
            // A StorageError is rethrown at once. Any other engine refusal counts as a name clash,
            // up to the tenth attempt, which rethrows.
            try {
                m_db.exec(QStringLiteral("CREATE SCHEMA ") + schemaOf(name));
                creation.release();
                break;
            } catch (const StorageError &) {
                throw;
            } catch (const EngineError &) {
                if (attempt == 10)
                    throw;  // not a name taken meanwhile
            }
            nextFreeName();
        }
        // CREATE TABLE AS copies rows and the listed columns only; keys, indexes and triggers are
        // not copied into the snapshot schema.
        for (const TableDef &table : tableDefs())
            m_db.exec(QStringLiteral("CREATE TABLE %1.%2 AS SELECT %3 FROM %2")
                          .arg(schemaOf(name), table.name, table.fieldNames().join(u',')));
        transaction.release();
    } catch (const EngineError &e) {
        throw Error(QStringLiteral("Vor dem Befehl kann kein Sicherungspunkt angelegt werden (%1), der Befehl wird "
                                   "deshalb nicht ausgeführt: %2")
                        .arg(name, e.message()));
    }
    return name;
}

QList<SnapshotInfo> Snapshots::list() const
{
    if (inMemory(m_db))
        return {};
    if (m_db.engine() == Engine::Postgres)
        return listOnServer();
    QList<SnapshotInfo> snapshots;
    const QFileInfoList files =
        QDir(directory()).entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QFileInfo &file : files) {
        SnapshotInfo info;
        if (!describe(file.fileName(), info))
            continue;  // not one of ours
        info.path = file.absoluteFilePath();
        info.bytes = file.size();
        snapshots << info;
    }
    return snapshots;
}

QList<SnapshotInfo> Snapshots::listOnServer() const
{
    QList<SnapshotInfo> snapshots;
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT n.nspname, coalesce(sum(pg_total_relation_size(c.oid)), 0) FROM pg_namespace n LEFT "
                       "JOIN pg_class c ON c.relnamespace = n.oid AND c.relkind = 'r' WHERE n.nspname LIKE ? "
                       "GROUP BY n.nspname ORDER BY n.nspname DESC"),
        {kSchemaPrefix + u'%'});
    while (q.next()) {
        SnapshotInfo info;
        // The prefix is cut off before parsing, so names and describe() match the form used for
        // files, without a suffix.
        if (!describe(q.value(0).toString().mid(kSchemaPrefix.size()), info))
            continue;
        // path keeps the full schema name, prefix included.
        info.path = q.value(0).toString();
        info.bytes = q.value(1).toLongLong();
        snapshots << info;
    }
    return snapshots;
}

void Snapshots::prune()
{
    const QList<SnapshotInfo> snapshots = list();
    // The list is newest first, so with 23 snapshots and kKept 20, indexes 20 to 22 (the three
    // oldest) are removed.
    for (qsizetype i = kKept; i < snapshots.size(); ++i) {
        if (m_db.engine() == Engine::Postgres)
            m_db.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schemaOf(snapshots.at(i).name)));
        else
            QFile::remove(snapshots.at(i).path);
    }
}

void Snapshots::goBackTo(const QString &name)
{
    if (m_db.engine() == Engine::Postgres) {
        goBackOnServer(name);
        return;
    }
    const QString path = QDir(directory()).filePath(name);
    // A name with '/' could point outside the folder; the suffix and file checks turn an unknown
    // name into Error before anything is attached.
    if (name.contains(u'/') || !name.endsWith(kSuffix) || !QFileInfo(path).isFile())
        throw Error(QStringLiteral("Sicherungspunkt %1 gibt es nicht").arg(name));
    // It must be a complete database of the program before anything changes.
    const auto attach = [&] { m_db.exec(QStringLiteral("ATTACH DATABASE ? AS snapshot"), {path}); };
    const auto detach = [&] { m_db.exec(QStringLiteral("DETACH DATABASE snapshot")); };
    attach();
    try {
        // LIMIT 0 reads no rows. It fails only if a table or one of the program's columns is
        // missing from the snapshot.
        for (const TableDef &table : tableDefs())
            m_db.exec(
                QStringLiteral("SELECT %1 FROM snapshot.%2 LIMIT 0").arg(table.fieldNames().join(u','), table.name));
    } catch (const EngineError &e) {
        detach();
        throw Error(QStringLiteral("Sicherungspunkt %1 ist keine vollständige Datenbank des Programms: %2")
                        .arg(name, e.message()));
    }
    // The check happens first, then the snapshot is detached while take() copies the current
    // state, then attached again for the copy back.
    detach();
    take(SnapshotReason::GoBack);
    attach();
    try {
        Savepoint transaction(m_db, QStringLiteral("go_back"));
        // Deleting children first and inserting parents first (the reversed order) keeps
        // LEISTUNG's reference to PERSON satisfied at every step.
        for (const QString &table : deletionOrder())
            m_db.exec(QStringLiteral("DELETE FROM main.%1").arg(table));
        for (auto it = deletionOrder().crbegin(); it != deletionOrder().crend(); ++it) {
            const QString columns = findTable(*it)->fieldNames().join(u',');
            // Columns are named on both sides, so the copy does not depend on the snapshot's
            // column order.
            m_db.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM snapshot.%1").arg(*it, columns));
        }
        // The import numbering goes on where the snapshot's did.
        m_db.exec(QStringLiteral("DELETE FROM main.sqlite_sequence WHERE name = 'IMPORT'"));
        m_db.exec(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT name, seq FROM "
                                 "snapshot.sqlite_sequence WHERE name = 'IMPORT'"));
        transaction.release();
    } catch (...) {
        // The savepoint is already gone when this runs, because it was scoped inside the try, so
        // the snapshot is detached after the rollback.
        detach();
        throw;
    }
    detach();
}

void Snapshots::goBackOnServer(const QString &name)
{
    // Only a name the server lists goes into a statement.
    const QList<SnapshotInfo> snapshots = listOnServer();
    // An unlisted name is refused here, before schemaOf() puts it into any statement.
    if (std::none_of(snapshots.cbegin(), snapshots.cend(), [&name](const SnapshotInfo &s) { return s.name == name; }))
        throw Error(QStringLiteral("Sicherungspunkt %1 gibt es nicht").arg(name));
    try {
        for (const TableDef &table : tableDefs())
            m_db.exec(QStringLiteral("SELECT %1 FROM %2.%3 LIMIT 0")
                          .arg(table.fieldNames().join(u','), schemaOf(name), table.name));
    } catch (const EngineError &e) {
        throw Error(QStringLiteral("Sicherungspunkt %1 ist keine vollständige Datenbank des Programms: %2")
                        .arg(name, e.message()));
    }
    // As on SQLite, the snapshot is checked first and the current state is kept before anything is
    // deleted.
    take(SnapshotReason::GoBack);
    Savepoint transaction(m_db, QStringLiteral("go_back"));
    for (const QString &table : deletionOrder())
        m_db.exec(QStringLiteral("DELETE FROM %1").arg(table));
    for (auto it = deletionOrder().crbegin(); it != deletionOrder().crend(); ++it) {
        const QString columns = findTable(*it)->fieldNames().join(u',');
        m_db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3.%1").arg(*it, columns, schemaOf(name)));
    }
    // On the server the IMPORT numbering is left to continueNumbering instead of copying a
    // sequence row.
    m_db.continueNumbering(QStringLiteral("IMPORT"));
    transaction.release();
}

}  // namespace rq::db
