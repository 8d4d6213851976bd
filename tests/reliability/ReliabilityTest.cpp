/*
 * Tests that imports, restore and the SQL window hold up. A storage fault or a lost server
 * connection takes the whole operation back and tells the operator in German. Whole numbers beyond
 * 32 bits are refused on each write path. Snapshots are taken before destructive commands and lead
 * back, and a snapshot name read from the server is handled only as a name. The fixture gives a
 * temporary database, a scripted operator, a recording error list and a helper that writes code
 * page 1252 files. everything() dumps all rows, so a test can compare states before and after.
 */
#include "common/CodePage1252.h"
#include "common/Errors.h"
#include "db/Database.h"
#include "db/Snapshots.h"
#include "db/TableDefs.h"
#include "interchange/ImportRemoval.h"
#include "interchange/InterchangeImport.h"
#include "interchange/RankingListImport.h"
#include "interchange/TextTableImport.h"
#include "reports/ReportRow.h"
#include "support/ScriptedOperator.h"
#include "support/TestSupport.h"
#include "tools/QueryRunner.h"
#include "tools/SqlBackup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using namespace rq;

namespace {

// The ten tables every comparison covers. The snapshot test expects the database to have exactly
// this many tables.
const char *const kTables[] = {"IMPORT",      "PERSON", "LEISTUNG",   "RANGLISTE", "RANGPOS",
                               "DETAILBLOCK", "DETAIL", "DETAILLINE", "VEREIN",    "PERSVEREIN"};

// Every row of every table, for "nothing changed".
QStringList everything(db::Database &db)
{
    // One text line per row, prefixed by its table's name, so two dumps compare with a single
    // equality.
    QStringList rows;
    for (const char *table : kTables) {
        // Ordering by the first three columns makes the dump independent of the order in which
        // rows are stored.
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2, 3").arg(QLatin1String(table)), {});
        while (q.next()) {
            QStringList fields{QLatin1String(table)};
            for (int i = 0; i < q.record().count(); ++i)
                fields << (q.isNull(i) ? QStringLiteral("<NULL>") : q.value(i).toString());
            rows << fields.join(u'|');
        }
    }
    return rows;
}

// One tab-separated V2E participant line. nr appears in the third field and in the family name
// (Meier1, Meier2, …), so every line is its own participant.
QString participant(int nr)
{
    return QStringLiteral("2\t12\t%1\t\t\t0\t\t\t\t\tMeier%1\tHans\t1990\tTV\tBern\tLA\tAktive").arg(nr);
}

class ReliabilityTest : public ::testing::Test
{
protected:
    // Writes the lines in code page 1252 into the temporary directory and returns the path, so
    // tests build import files in a single step.
    QString file(const QString &name, const QStringList &lines)
    {
        const QString path = temp.dir.filePath(name);
        cp1252::writeLines(path, lines);
        return path;
    }

    // temp must be declared before db, because members are initialized in declaration order and db
    // binds to temp.db.
    test::TempDatabase temp;
    db::Database &db = *temp.db;
    test::ScriptedOperator op;
    test::RecordingErrorList errors;
};

}  // namespace

// Each of the four write operations is run under each of three SQLite faults. The test requires a
// German message naming the fault, no row changed and no entry in the error list.
TEST_F(ReliabilityTest, AStorageFaultEndsTheWholeOperationAndTakesItBack)
{
    if (test::onServer())
        GTEST_SKIP() << "The faults are those of the SQLite file (full, read-only)";
    // A list that is there before, for the imports that replace or append.
    db.exec(QStringLiteral("INSERT INTO RANGLISTE (KAT_NR, KLASSE_NR) VALUES (12, 0)"));
    // Club 1 exists beforehand, for the restore lines that refer to VEREIN_ID 1.
    db.exec(QStringLiteral("INSERT INTO VEREIN (VEREIN_ID, ORT) VALUES (1, 'Bern')"));
    QStringList v2e;
    QStringList backup;
    QStringList clubs{QStringLiteral("VEREIN_ID\tPREFIX\tORT\tKANTON")};
    QStringList positions{QStringLiteral("KAT_NR\tKLASSE_NR\tRANGPOS_NR\tNAME1\tVEREIN")};
    // 3000 rows per input make each operation write far more than the two spare pages or the 16
    // KiB the faults leave.
    for (int i = 1; i <= 3000; ++i) {
        v2e << participant(i);
        backup
            << QStringLiteral("INSERT INTO PERSVEREIN (KAT_ID,PERS_ID,VEREIN_ID)  VALUES (\"%1\",\"1\",\"1\");").arg(i);
        // Club ids start at 2, so the text table never repeats the existing club 1.
        clubs << QStringLiteral("%1\tTV\tOrt %1\tBE").arg(i + 1);
        // Every position belongs to list 12/0, which already exists, with single-quoted values.
        positions << QStringLiteral("'12'\t'0'\t'%1'\t'Name %1'\t'Turnverein %1'").arg(i);
    }
    const QString v2ePath = file(QStringLiteral("event.v2e"), v2e);
    // The ranking import is given only the POS file. The LST, BLK and DET files with the same
    // suffix are written beside it, the last two holding only a header.
    file(QStringLiteral("LST_x.txt"), {QStringLiteral("KAT_NR\tKLASSE_NR"), QStringLiteral("'12'\t'0'")});
    file(QStringLiteral("POS_x.txt"), positions);
    file(QStringLiteral("BLK_x.txt"), {QStringLiteral("KAT_NR")});
    file(QStringLiteral("DET_x.txt"), {QStringLiteral("KAT_NR")});
    const QString clubPath = file(QStringLiteral("VEREIN.txt"), clubs);

    // Each entry runs one complete operation against the same database.
    const std::pair<const char *, std::function<void()>> operations[] = {
        {"V2E import",
         [&] { interchange::InterchangeImport(db, errors).importFile(v2ePath, interchange::Format::V2E); }},
        {"restore", [&] { tools::SqlRestore(db, errors).restoreLines(backup); }},
        {"text table", [&] { interchange::TextTableImport(db, op).importFile(clubPath); }},
        {"ranking list", [&] { interchange::RankingListImport(db, op).importFiles({temp.dir.filePath("POS_x.txt")}); }},
    };
    // The file's size before any fault, as the base for the write limit below.
    const qint64 dbSize = QFileInfo(db.filePath()).size();
    const struct
    {
        const char *fault;
        const char *says;
        // Calling make sets the fault up now; the function it returns lifts the fault again.
        std::function<std::function<void()>()> make;  // sets the fault up, returns what lifts it
    } faults[] = {
        {"full disk", "Der Datenträger ist voll",
         [&] {
             // max_page_count caps the file at two pages above its current size, so the operation
             // runs out of room partway through.
             const int pages = db.scalar(QStringLiteral("PRAGMA page_count")).toInt();
             db.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2));
             return std::function<void()>([&] { db.exec(QStringLiteral("PRAGMA max_page_count = 1073741823")); });
         }},
        {"read-only database", "Die Datenbank ist schreibgeschützt",
         [&] {
             // query_only makes the connection refuse every write while reads still work.
             db.exec(QStringLiteral("PRAGMA query_only = 1"));
             return std::function<void()>([&] { db.exec(QStringLiteral("PRAGMA query_only = 0")); });
         }},
        {"write error", "Lese- oder Schreibfehler",
         [&] {
             // The file-size limit lasts as long as the object lives. For a 200 KiB file, writes
             // past 216 KiB fail. It is held by a shared pointer because std::function needs a
             // copyable callable, and the mutable lambda resets its copy to lift the limit.
             auto limit = std::make_shared<test::FileSizeLimit>(dbSize + 16 * 1024);
             return std::function<void()>([limit]() mutable { limit.reset(); });
         }},
    };
    // Where the fault already stops the snapshot before a destructive command,
    // the command does not start; either way nothing changes and the operator
    // is told what happened.
    const QStringList before = everything(db);
    // Four operations times three faults gives twelve runs. Each one starts from the state the
    // previous run left.
    for (const auto &[operation, run] : operations) {
        for (const auto &f : faults) {
            const auto lift = f.make();
            // If nothing is thrown, this placeholder ends up in the failure output instead of an
            // empty text.
            QString message = QStringLiteral("<kein Fehler>");
            try {
                run();
            } catch (const Error &e) {
                message = e.message();
            }
            // The fault is lifted before the checks, so the next combination starts without it.
            lift();
            EXPECT_TRUE(message.contains(QString::fromUtf8(f.says)))
                << operation << ", " << f.fault << ": " << message.toStdString();
            // An identical dump shows that everything the operation wrote was rolled back.
            EXPECT_EQ(everything(db), before) << operation << ", " << f.fault;
            // A fault must end the operation, not be filed as a line error and skipped.
            EXPECT_TRUE(errors.lines.isEmpty()) << operation << ", " << f.fault;
        }
    }
}

// A station whose server connection breaks in the middle of an import: the
// import ends with a German message and leaves nothing behind, and the
// station's next operation connects anew and hears the other stations again.
TEST_F(ReliabilityTest, ALostServerConnectionEndsTheOperationAndTheNextOneConnectsAgain)
{
    if (!test::onServer())
        GTEST_SKIP() << "A database file has no connection to lose";
    // Notifications from other stations arrive through the event loop, so a QCoreApplication is
    // created if none exists yet. It is destroyed when the test ends.
    int argc = 0;
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, nullptr);
    int told = 0;
    // Counts each notice that another station changed data.
    ASSERT_TRUE(db.watchOtherStations([&told] { ++told; }));
    // A second connection installs the trigger and checks the tables from outside this station.
    const auto other = temp.connect();
    // The server ends this station's connection at its 1,500th participant.
    other->exec(QStringLiteral("CREATE FUNCTION lose_connection() RETURNS trigger AS $$ BEGIN IF NEW.PERS_ID = 1500 "
                               "THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN NEW; END $$ "
                               "LANGUAGE plpgsql"));
    other->exec(QStringLiteral(
        "CREATE TRIGGER lose_connection BEFORE INSERT ON PERSON FOR EACH ROW EXECUTE FUNCTION lose_connection()"));
    // With 3000 participants, number 1500 falls in the middle of the import.
    QStringList v2e;
    for (int i = 1; i <= 3000; ++i)
        v2e << participant(i);
    const QString path = file(QStringLiteral("event.v2e"), v2e);

    // Stays empty unless a StorageError is thrown, so the startsWith check fails if nothing is
    // thrown.
    QString message;
    try {
        interchange::InterchangeImport(db, errors).importFile(path, interchange::Format::V2E);
    } catch (const db::StorageError &e) {
        message = e.message();
    }
    EXPECT_TRUE(message.startsWith(QStringLiteral("Der Datenbankserver ist nicht verfügbar. Der Vorgang wurde "
                                                  "abgebrochen, seine Änderungen wurden zurückgenommen")))
        << message.toStdString();
    // Counted through the other connection: no IMPORT and no PERSON row remain, so the import's
    // own IMPORT row was taken back as well.
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM IMPORT")).toInt(), 0);
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM PERSON")).toInt(), 0);

    // Without the trigger, the retry can run through.
    other->exec(QStringLiteral("DROP TRIGGER lose_connection ON PERSON"));
    // The next operation connects anew, whichever way it starts: here a report's reading.
    const QList<reports::ReportRow> counted =
        reports::ReportRow::readAll(db, QStringLiteral("SELECT count(*) AS N FROM PERSON"), {});
    // A report's reading is the first thing after the loss. It must reconnect and return the
    // single count row, with 0 as text.
    ASSERT_EQ(counted.size(), 1);
    EXPECT_EQ(counted.first().value(QStringLiteral("N")), QStringLiteral("0"));
    interchange::InterchangeImport again(db, errors);
    // The same file, imported again on the reconnected station, now stores every one of the 3000
    // participants.
    again.importFile(path, interchange::Format::V2E);
    EXPECT_EQ(again.storedParticipants(), 3000);
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM PERSON")).toInt(), 3000);
    // told is reset, so only notices caused by the insert below count.
    told = 0;
    other->exec(QStringLiteral("INSERT INTO VEREIN (VEREIN_ID, ORT) VALUES (1, 'Bern')"));
    // Events are processed in 50 ms slices until a notice arrives or 5 seconds pass.
    for (QDeadlineTimer deadline(5000); told == 0 && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GE(told, 1);
}

TEST_F(ReliabilityTest, WholeNumbersBeyond32BitsAreRefusedOnEveryWritePath)
{
    db.exec(QStringLiteral(
        "INSERT INTO PERSON (KAT_ID, PERS_ID, STATUS_ID, IMPORT_ID, ZEILENTYP_ID) VALUES (1, 1, 0, 0, 2)"));
    db.exec(QStringLiteral("INSERT INTO RANGLISTE (KAT_NR, KLASSE_NR) VALUES (12, 0)"));
    // 2147483648 is one more than the largest signed 32-bit number.
    const QString big = QStringLiteral("2147483648");
    file(QStringLiteral("LST_b.txt"), {QStringLiteral("KAT_NR\tKLASSE_NR"), QStringLiteral("'12'\t'0'")});
    file(QStringLiteral("POS_b.txt"),
         {QStringLiteral("KAT_NR\tKLASSE_NR\tRANGPOS_NR"), QStringLiteral("'12'\t'0'\t'%1'").arg(big)});
    file(QStringLiteral("BLK_b.txt"), {QStringLiteral("KAT_NR")});
    file(QStringLiteral("DET_b.txt"), {QStringLiteral("KAT_NR")});
    // Each path runs its own write with an over-large number and returns true if it was refused in
    // that path's way.
    const std::pair<const char *, std::function<bool()>> paths[] = {
        {"restore",
         [&] {
             tools::SqlRestore restore(db, errors);
             restore.restoreLines({QStringLiteral("INSERT INTO VEREIN (VEREIN_ID)  VALUES (\"%1\");").arg(big)});
             // The restore reports the statement as failed instead of throwing.
             return restore.failedStatements() == 1;
         }},
        {"text table",
         [&] {
             // The scripted answer lets the import go on past the refused line and record it.
             op.answer(Button::Ignore);
             interchange::TextTableImport import(db, op);
             import.importFile(file(QStringLiteral("VEREIN.txt"), {QStringLiteral("VEREIN_ID"), big}));
             return import.refusedLines().size() == 1;
         }},
        {"ranking list",
         [&] {
             op.answer(Button::Ignore);
             interchange::RankingListImport import(db, op);
             import.importFiles({temp.dir.filePath(QStringLiteral("POS_b.txt"))});
             // The ranking import refuses the whole POS file holding the big position number.
             return import.refusedFiles() == 1;
         }},
        {"SQL window",
         [&] {
             try {
                 // 4294967297 is 2^32 + 1, too big for the 32-bit KAT_ID.
                 tools::QueryRunner(db, op).run(QStringLiteral("UPDATE PERSON SET KAT_ID = 4294967297"));
             } catch (const EngineError &e) {
                 // SQLite names the rule; on the server the column's type itself refuses.
                 return e.message().contains(test::onServer() ? QStringLiteral("Eine Zahl ist zu gross")
                                                              : QStringLiteral("PERSON_KAT_ID_32BIT"));
             }
             return false;
         }},
        {"negative",
         [&] {
             try {
                 // -2147483649 is one below the smallest signed 32-bit number.
                 tools::QueryRunner(db, op).run(QStringLiteral("UPDATE RANGLISTE SET KLASSE_NR = -2147483649"));
             } catch (const EngineError &) {
                 return true;
             }
             return false;
         }},
    };
    const QStringList before = everything(db);
    for (const auto &[path, refused] : paths) {
        // Each path must refuse and leave every table as it was.
        EXPECT_TRUE(refused()) << path;
        EXPECT_EQ(everything(db), before) << path;
    }
    // The limits themselves are whole numbers of 32 bits.
    tools::QueryRunner(db, op).run(QStringLiteral("UPDATE RANGLISTE SET KAT_NR = 2147483647, KLASSE_NR = -2147483648"));
    // The two 32-bit limits themselves are accepted and read back unchanged.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT KAT_NR FROM RANGLISTE")).toLongLong(), 2147483647);

    // The last import number restored: the next import is refused, not numbered negative.
    tools::SqlRestore(db, errors)
        .restoreLines({QStringLiteral(
            "-2147483647-INSERT INTO IMPORT (QUELLE,PFAD,FILENAME,STATUS)  VALUES (\"FILE\",\"a\",\"a\",\"I\");")});
    // After the restore the highest import number stands at the 32-bit maximum, so the next import
    // has no number left.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT max(IMPORT_ID) FROM IMPORT")).toLongLong(), 2147483647);
    const QString v2e = file(QStringLiteral("next.v2e"), {participant(5)});
    EXPECT_THROW(interchange::InterchangeImport(db, errors).importFile(v2e, interchange::Format::V2E), EngineError);
    // No participant may carry an import number outside 0 to 2147483647.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT count(*) FROM PERSON WHERE IMPORT_ID < 0 OR IMPORT_ID > 2147483647")).toInt(),
        0);
}

TEST_F(ReliabilityTest, SnapshotsAreTakenBeforeDestructiveCommandsAndLeadBack)
{
    // Import a holds two participants and gets import number 1.
    interchange::InterchangeImport(db, errors)
        .importFile(file(QStringLiteral("a.v2e"), {participant(1), participant(2)}), interchange::Format::V2E);
    db.exec(QStringLiteral("INSERT INTO VEREIN (VEREIN_ID, ORT) VALUES (7, 'Zürich')"));
    const QStringList before = everything(db);
    // No destructive command has run yet, so there is no snapshot.
    db::Snapshots snapshots(db);
    EXPECT_TRUE(snapshots.list().isEmpty());

    // "Importe löschen" by mistake, then a new import on top.
    interchange::ImportRemoval::removeAll(db);
    interchange::InterchangeImport(db, errors)
        .importFile(file(QStringLiteral("b.v2e"), {participant(9)}), interchange::Format::V2E);
    ASSERT_EQ(snapshots.list().size(), 1);
    const db::SnapshotInfo taken = snapshots.list().first();
    EXPECT_EQ(taken.reason, QStringLiteral("Importe löschen"));
    if (test::onServer()) {
        // On the server the snapshots are the event's: every station lists them.
        auto other = temp.connect();
        // A second station's list starts with the same snapshot.
        EXPECT_EQ(db::Snapshots(*other).list().constFirst().name, taken.name);
    } else {
        // On SQLite the snapshot is a file in the Sicherungen folder under the station's local
        // directory.
        EXPECT_EQ(QFileInfo(taken.path).absolutePath(),
                  QDir(db.localDirectory()).filePath(QStringLiteral("Sicherungen")));
    }
    const QStringList afterMistake = everything(db);

    // Going back restores the state before the removal, and b's import is gone with it.
    snapshots.goBackTo(taken.name);
    EXPECT_EQ(everything(db), before);
    // The import numbers go on from where they were.
    interchange::InterchangeImport(db, errors)
        .importFile(file(QStringLiteral("c.v2e"), {participant(3)}), interchange::Format::V2E);
    // With only import 1 left, c's import gets number 2.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT max(IMPORT_ID) FROM IMPORT")).toInt(), 2);

    // Going back kept the state it replaced.
    ASSERT_EQ(snapshots.list().size(), 2);
    // goBackTo took its own snapshot first, and it is listed first, ahead of the older one.
    EXPECT_EQ(snapshots.list().first().reason, QStringLiteral("Vor dem Zurücksetzen"));
    snapshots.goBackTo(snapshots.list().first().name);
    EXPECT_EQ(everything(db), afterMistake);

    // The last 20 stay; a name that is none here is refused.
    for (int i = 0; i < 25; ++i)
        snapshots.take(db::SnapshotReason::SqlWindow);
    // After 25 more snapshots, only kKept of all snapshots remain.
    EXPECT_EQ(snapshots.list().size(), db::Snapshots::kKept);
    EXPECT_EQ(db.tableNames().size(), 10);  // the snapshots are none of the database's tables
    // A name with a path step and a name with no snapshot are both refused.
    EXPECT_THROW(snapshots.goBackTo(QStringLiteral("../ranbase.sqlite")), Error);
    EXPECT_THROW(snapshots.goBackTo(QStringLiteral("fehlt.sqlite")), Error);
}

TEST_F(ReliabilityTest, TwoStationsTakingASnapshotInTheSameSecondKeepBoth)
{
    if (!test::onServer())
        GTEST_SKIP() << "A station's snapshot files are its own";
    // Another station is taking snapshots of the names this one will pick
    // (this second and the next two), not yet committed when this one lists them.
    std::mutex mutex;
    std::condition_variable changed;
    bool begun = false;
    std::string failure;
    std::thread other([&] {
        try {
            const auto station = temp.connect();
            db::Savepoint transaction(*station, QStringLiteral("other"));
            const QDateTime now = QDateTime::currentDateTime();
            for (int second = 0; second < 3; ++second)
                station->exec(QStringLiteral("CREATE SCHEMA \"sicherung-%1-sql-anweisung\"")
                                  .arg(now.addSecs(second).toString(QStringLiteral("yyyyMMdd-HHmmss"))));
            {
                const std::lock_guard lock(mutex);
                begun = true;
            }
            changed.notify_all();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            transaction.release();
        } catch (const std::exception &e) {
            failure = e.what();
            const std::lock_guard lock(mutex);
            begun = true;
            changed.notify_all();
        }
    });
    {
        std::unique_lock lock(mutex);
        // Waits until the other station's schemas exist but are not yet committed.
        changed.wait(lock, [&] { return begun; });
    }
    db::Snapshots snapshots(db);
    QString taken;
    // Taking a snapshot must not fail although the names it chose are being created at the same
    // time.
    EXPECT_NO_THROW(taken = snapshots.take(db::SnapshotReason::SqlWindow));
    // The join comes before failure is read, because the thread writes it.
    other.join();
    ASSERT_EQ(failure, std::string());
    // The other station's three snapshots plus this one.
    EXPECT_EQ(snapshots.list().size(), 4);
    // This one's name ends in "-sql-anweisung-2", so it stays apart from the other station's three
    // names.
    EXPECT_TRUE(taken.endsWith(QStringLiteral("-sql-anweisung-2"))) << taken.toStdString();
}

// A snapshot's name comes from the server's list of schemas, which anyone with
// access to the database can extend: it never becomes statement text.
TEST_F(ReliabilityTest, ASnapshotNameFromTheServerStaysAName)
{
    if (!test::onServer())
        GTEST_SKIP() << "A station's snapshot files are named by the program";
    // A complete snapshot: a schema holding a copy of every table.
    const QString complete = QStringLiteral("sicherung-20261213-120000");
    db.exec(QStringLiteral("INSERT INTO VEREIN (VEREIN_ID, ORT) VALUES (1, 'Bern')"));
    db.exec(QStringLiteral("CREATE SCHEMA \"%1\"").arg(complete));
    for (const char *table : kTables)
        db.exec(QStringLiteral("CREATE TABLE \"%1\".%2 AS SELECT * FROM %2").arg(complete, QLatin1String(table)));
    // Written into a statement as it stands, this name (63 bytes, the most a
    // server's name holds) would end the check's first statement and delete
    // the clubs in a second one.
    const QString crafted =
        QStringLiteral("20261213-120000\".%1 LIMIT 0;DELETE FROM VEREIN;--").arg(db::tableDefs().first().name);
    // Inner quotes are doubled, so the whole crafted text becomes a single schema name.
    db.exec(
        QStringLiteral("CREATE SCHEMA \"sicherung-%1\"").arg(QString(crafted).replace(u'"', QStringLiteral("\"\""))));
    db::Snapshots snapshots(db);
    // Both schemas are listed as snapshots.
    ASSERT_EQ(snapshots.list().size(), 2);
    EXPECT_THROW(snapshots.goBackTo(crafted), Error);
    // The one club is still there, so no part of the crafted name ran as a statement.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM VEREIN")).toInt(), 1);
}

TEST_F(ReliabilityTest, TheSqlWindowTakesASnapshotBeforeStatementsThatChangeData)
{
    // Each text with whether changesData must say it changes data. Comments, several statements
    // and a WITH before DELETE are among the cases.
    const std::pair<const char *, bool> texts[] = {
        {"select * from PERSON", false},
        {"  -- nur lesen\n  SELECT 1; pragma table_info(PERSON);", false},
        {"WITH x AS (SELECT 1) SELECT * FROM x", false},
        {"select 1; delete from VEREIN", true},
        {"/* weg */ UPDATE PERSON SET NAME = 'x'", true},
        {"WITH x AS (SELECT 1) DELETE FROM VEREIN", true},
        {"create table T (a)", true},
    };
    for (const auto &[text, changes] : texts)
        EXPECT_EQ(tools::QueryRunner::changesData(QString::fromUtf8(text)), changes) << text;
    db::Snapshots snapshots(db);
    // A reading statement takes no snapshot.
    tools::QueryRunner(db, op).run(QStringLiteral("select count(*) from PERSON"));
    EXPECT_TRUE(snapshots.list().isEmpty());
    // A delete takes one, with the reason "SQL-Anweisung".
    tools::QueryRunner(db, op).run(QStringLiteral("delete from VEREIN"));
    ASSERT_EQ(snapshots.list().size(), 1);
    EXPECT_EQ(snapshots.list().first().reason, QStringLiteral("SQL-Anweisung"));
}
