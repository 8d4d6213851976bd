/*
 * Runs the command-line program as a child process on a temporary data directory, with its own
 * config home and runtime directory, and checks exit codes, output and files. The tests expect
 * exit code 0 for success, 1 for a failed command, 2 for a usage error and 3 when another copy
 * holds the lock. cli() builds each run's environment and arguments. It can send standard output
 * to a file, run a shell line before the program, and add server options when the tests run
 * against a server. The helpers write input files as code page 1252 lines, with participant and
 * performance records in tab-separated form. The tests cover import, capture, generation and
 * printing, list and table exchange, usage errors, damaged databases, failing inputs and outputs,
 * snapshots, a process killed midway, and the published site.
 */
#include "common/CodePage1252.h"
#include "common/SingleInstance.h"
#include "db/Database.h"
#include "db/DatabaseSetup.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

struct Result
{
    // -1 stays as the exit code only when the result is not filled from a finished process.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the real ranquill-cli on a data directory of its own.
class CliTest : public ::testing::Test
{
protected:
    // How a run differs from the plain one.
    struct Setting
    {
        QString stdoutFile;  // standard output goes there
        QString runtimeDir;  // another user runtime directory
        QString shell;  // a shell line run before the command ("ulimit -f 1")
    };

    // The runtime directory decides where the single-instance lock is taken. The config home lies
    // inside the test directory, so a test can check that no config was created. The working
    // directory is the test directory, so relative file names resolve there.
    Result cli(const QStringList &arguments, bool withData = true, const Setting &setting = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                   setting.runtimeDir.isEmpty() ? runtime.path() : setting.runtimeDir);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        if (!setting.stdoutFile.isEmpty())
            process.setStandardOutputFile(setting.stdoutFile);
        QStringList args;
        if (withData)
            args << QStringLiteral("--data") << dataDir() << QStringLiteral("--ini") << ini;
        // On a server the connection options are added to every run that uses data, so each run
        // works on the test's own server database.
        if (withData && server.isSet())
            args << QStringLiteral("--server") << QStringLiteral("%1:%2").arg(server.host).arg(server.port)
                 << QStringLiteral("--database") << server.database << QStringLiteral("--user") << server.user;
        if (setting.shell.isEmpty()) {
            process.start(QStringLiteral(RANQUILL_CLI), args + arguments);
        } else {
            // bash runs the shell line, for example a file size limit, and then exec replaces bash
            // with the program, which gets $0 as its path and the remaining arguments. The limit
            // then applies to the program, and the exit code is the program's own.
            process.start(QStringLiteral("bash"),
                          QStringList{QStringLiteral("-c"), setting.shell + QStringLiteral("; exec \"$0\" \"$@\""),
                                      QStringLiteral(RANQUILL_CLI)} +
                              args + arguments);
        }
        // A run may take up to 60 seconds before the wait gives up.
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }
    QString dataDir() const { return dir.filePath(QStringLiteral("Daten")); }
    QString file(const QString &name, const QStringList &lines)
    {
        const QString path = dir.filePath(name);
        rq::cp1252::writeLines(path, lines);
        return path;
    }
    QString participant(int nr) const
    {
        // A participant record: row type 2, category 12 and start number nr, followed by the name
        // fields. Without a status value it imports cleanly.
        return QStringLiteral("2\t12\t%1\t\t\t0\t\t\t\t\tMeier%1\tHans\t1990\tTV\tBern\tLA\tAktive").arg(nr);
    }
    QString performance(int nr, int disz, int unit) const
    {
        // A performance record: row type 1 for participant nr, with discipline id disz, unit and
        // the discipline name WeitN.
        return QStringLiteral("1\t12\t%1\t%2\t%3\t0\t\t\tMeter\tWeit%2\tMeier%1\tHans\t1990\tTV\tBern\tLA\tAktive")
            .arg(nr)
            .arg(disz)
            .arg(unit);
    }

    ~CliTest() override
    {
        // The server database created for this test is dropped when the test ends.
        if (server.isSet())
            rq::test::dropServerDatabase(server);
    }

    QTemporaryDir dir;
    QTemporaryDir runtime;
    QString ini = dir.filePath(QStringLiteral("Ranquill.ini"));
    // On the test server every run works on a database of the test's own.
    rq::db::ServerSettings server = rq::test::onServer() ? rq::test::createServerDatabase() : rq::db::ServerSettings();
};

}  // namespace

TEST_F(CliTest, ImportSqlCaptureAndPdf)
{
    const QString v2e =
        file(QStringLiteral("event.v2e"), {participant(1), participant(2), QStringLiteral("2\t12\t3\t\t\t7"),
                                           performance(1, 1, 2), performance(2, 1, 2)});
    Result r = cli({QStringLiteral("import-v2e"), v2e});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("Fehler in Zeile 3: Status ID ungültig\n"));

    r = cli({QStringLiteral("sql"), QStringLiteral("select PERS_ID, NAME, RANG from PERSON order by 1")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("PERS_ID\tNAME\tRANG\n1\tMeier1\t\n2\tMeier2\t\n"));

    // The formula for discipline 1 turns the performance 5.5 into 550.0 points, as the capture
    // output shows.
    rq::cp1252::writeLines(ini, {QStringLiteral("[Formulas]"), QStringLiteral("1-Weit1=L 100 *")});
    // capture takes the category, the start number and discipline=performance pairs. A negative
    // performance fails with exit code 1 and the validation message.
    r = cli({QStringLiteral("capture"), QStringLiteral("12"), QStringLiteral("1"), QStringLiteral("1=5.5"),
             QStringLiteral("--format"), QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("1\t5.50\t550.0\nTOTAL\t550.0\n"));
    r = cli({QStringLiteral("capture"), QStringLiteral("12"), QStringLiteral("2"), QStringLiteral("1=-3")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Fehler: Negative Leistung nicht erlaubt")));

    // A new list is created, its layout and category text are set by SQL, and then generation,
    // ranking and PDF printing follow, each expected to succeed.
    EXPECT_EQ(cli({QStringLiteral("new-list"), QStringLiteral("12"), QStringLiteral("0")}).exitCode, 0);
    EXPECT_EQ(
        cli({QStringLiteral("sql"), QStringLiteral("update RANGLISTE set LAYOUT = 'EINZEL', KATEGORIE_D = 'Aktive'")})
            .exitCode,
        0);
    EXPECT_EQ(
        cli({QStringLiteral("generate"), QStringLiteral("12"), QStringLiteral("--award"), QStringLiteral("Kranz")})
            .exitCode,
        0);
    EXPECT_EQ(cli({QStringLiteral("rank"), QStringLiteral("12"), QStringLiteral("0")}).exitCode, 0);
    const QString pdf = dir.filePath(QStringLiteral("List12.pdf"));
    r = cli({QStringLiteral("print-pdf"), QStringLiteral("12"), QStringLiteral("0"), pdf});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    EXPECT_TRUE(rq::test::readBytes(pdf).startsWith("%PDF"));

    const QString text = dir.filePath(QStringLiteral("EINZEL-12-0.txt"));
    EXPECT_EQ(cli({QStringLiteral("prestage-txt"), QStringLiteral("12"), QStringLiteral("0"), text}).exitCode, 0);
    // The second line of the text export is the first position, with the participant's name, year
    // and club.
    EXPECT_TRUE(rq::cp1252::readLines(text).value(1).startsWith(QStringLiteral("1\t1\tMeier1 Hans\t1990\tTV Bern")));
}

TEST_F(CliTest, AnImportNamedRelativelyStoresItsFullPath)
{
    file(QStringLiteral("event.v2e"), {participant(1)});
    // The relative name is resolved against the working directory, and both PFAD and FILENAME hold
    // the absolute path.
    EXPECT_EQ(cli({QStringLiteral("import-v2e"), QStringLiteral("event.v2e")}).exitCode, 0);
    const QString full = QFileInfo(dir.filePath(QStringLiteral("event.v2e"))).absoluteFilePath();
    EXPECT_EQ(cli({QStringLiteral("sql"), QStringLiteral("select PFAD, FILENAME from IMPORT")}).out,
              QStringLiteral("PFAD\tFILENAME\n") + full + u'\t' + full + u'\n');
}

TEST_F(CliTest, UsageAndLock)
{
    // No command, a category that is not a number, and an unknown command are all usage errors
    // with exit code 2.
    EXPECT_EQ(cli({}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("rank"), QStringLiteral("x")}).exitCode, 2);
    const Result r = cli({QStringLiteral("bogus")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Aufruf: ranquill-cli")));

    // While another copy holds the lock, the command line refuses.
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    holder.setProcessEnvironment(env);
    // flock holds the lock file in the same runtime directory for 30 seconds. The loop waits up to
    // 50 times 20 ms for the file to appear, and the extra 200 ms give flock time to take the
    // lock.
    holder.start(QStringLiteral("flock"),
                 {runtime.filePath(QStringLiteral("RANQUILL.lock")), QStringLiteral("sleep"), QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForStarted());
    for (int i = 0; i < 50 && !QFileInfo::exists(runtime.filePath(QStringLiteral("RANQUILL.lock"))); ++i)
        QThread::msleep(20);
    QThread::msleep(200);
    const Result locked = cli({QStringLiteral("sql"), QStringLiteral("select 1")});
    // The holder is killed before the checks, so the lock is not kept after this test.
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(locked.exitCode, 3);
    EXPECT_TRUE(locked.err.contains(QStringLiteral("Ranquill wird bereits ausgeführt.")));
}

TEST_F(CliTest, ListExchangeFilesAndTextTables)
{
    const auto sql = [&](const QString &statement) { return cli({QStringLiteral("sql"), statement}); };
    // The list header starts at version 7, and the position's club contains a quote, to check that
    // quoting survives export and import.
    ASSERT_EQ(sql(QStringLiteral("insert into RANGLISTE (KAT_NR, KLASSE_NR, VERSION) values (12, 0, '7')")).exitCode,
              0);
    ASSERT_EQ(sql(QStringLiteral("insert into RANGPOS (KAT_NR, KLASSE_NR, RANGPOS_NR, VEREIN) values (12, 0, 1, "
                                 "'O''Brien')"))
                  .exitCode,
              0);
    Result r = cli({QStringLiteral("export-list"), QStringLiteral("12"), QStringLiteral("0"),
                    dir.filePath(QStringLiteral("12_0_Vers8.txt")), QStringLiteral("--dev")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("DET_12_0_Vers8.txt\n")));
    EXPECT_EQ(sql(QStringLiteral("select VERSION from RANGLISTE")).out, QStringLiteral("VERSION\n8\n"));

    // One good list and one name that is none: the good one is loaded, the exit says not all.
    ASSERT_EQ(sql(QStringLiteral("delete from RANGPOS")).exitCode, 0);
    // The POS file is a good list, while xy_z.txt names no list table. The good one is loaded, and
    // the exit code 1 says not all were.
    r = cli({QStringLiteral("import-list"), dir.filePath(QStringLiteral("POS_12_0_Vers8.txt")),
             file(QStringLiteral("xy_z.txt"), {QStringLiteral("KAT_NR")})});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Fehler: Keine Ranglistentabelle gefunden"))) << r.err.toStdString();
    EXPECT_EQ(sql(QStringLiteral("select VERSION, VEREIN from RANGLISTE join RANGPOS using (KAT_NR)")).out,
              QStringLiteral("VERSION\tVEREIN\n0\tO'Brien\n"));

    // A text table: without the flag the first refused line ends it with the engine's error.
    const QString clubs =
        file(QStringLiteral("VEREIN.txt"), {QStringLiteral("VEREIN_ID\tORT"), QStringLiteral("1\tBern"),
                                            QStringLiteral("x\tThun"), QStringLiteral("3\tZug")});
    r = cli({QStringLiteral("import-table"), clubs});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Zeile  2 konnten nicht eingefügt werden!"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Fehler: Ein Wert passt nicht zum Typ seines Felds")))
        << r.err.toStdString();
    EXPECT_EQ(sql(QStringLiteral("select count(*) as N from VEREIN")).out, QStringLiteral("N\n1\n"));
    r = cli({QStringLiteral("import-table"), clubs, QStringLiteral("--ignore-errors")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Zeile 1: ")) && r.out.contains(QStringLiteral("\nZeile 2: ")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("1 Zeile(n) eingefügt\n"))) << r.out.toStdString();
    // A file whose name has more after the table name imports without error.
    EXPECT_EQ(cli({QStringLiteral("import-table"),
                   file(QStringLiteral("VEREIN.neu.txt"), {QStringLiteral("VEREIN_ID"), QStringLiteral("4")})})
                  .exitCode,
              0);
}

TEST_F(CliTest, UsageErrorsTouchNothing)
{
    // Each case is a usage error, except --help. None may create the config directory or the data
    // directory. The cases cover an empty --data value, a category too large for a number, an
    // unknown option, an empty output path, a capture pair without =, and a missing file list.
    const struct
    {
        QStringList words;
        bool withData;
        int exitCode;
    } cases[] = {
        {{QStringLiteral("--help")}, false, 0},
        {{QStringLiteral("--data"), QString(), QStringLiteral("backup"), QStringLiteral("x.sql")}, false, 2},
        {{QStringLiteral("rank"), QStringLiteral("99999999999"), QStringLiteral("0")}, false, 2},
        {{QStringLiteral("rank"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("--bogus")}, true, 2},
        {{QStringLiteral("print-pdf"), QStringLiteral("1"), QStringLiteral("0"), QString()}, true, 2},
        {{QStringLiteral("capture"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("x")}, true, 2},
        {{QStringLiteral("import-list")}, true, 2},
    };
    for (const auto &c : cases) {
        const Result r = cli(c.words, c.withData);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.words.join(u' ').toStdString() << r.err.toStdString();
        // --help prints the usage to standard output and exits with 0. Usage errors print it to
        // standard error.
        EXPECT_TRUE((c.exitCode == 0 ? r.out : r.err).startsWith(QStringLiteral("Aufruf: ranquill-cli")));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("config")))) << c.words.join(u' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(dataDir())) << c.words.join(u' ').toStdString();
    }
}

TEST_F(CliTest, CommandsThatReadNeedADatabaseAndLeaveADamagedOneAlone)
{
    const QString out = dir.filePath(QStringLiteral("out"));
    const QList<QStringList> readers = {
        {QStringLiteral("backup"), out},
        {QStringLiteral("export-e2v"), out},
        {QStringLiteral("sql"), QStringLiteral("select count(*) from PERSON")},
        {QStringLiteral("print-pdf"), QStringLiteral("1"), QStringLiteral("0"), out},
        {QStringLiteral("snapshots")},
    };
    // Without a database, each reading command fails with exit code 1 and creates neither the data
    // directory nor its output file.
    for (const QStringList &words : readers) {
        const Result r = cli(words);
        EXPECT_EQ(r.exitCode, 1) << words.first().toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Keine Datenbank"))) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dataDir())) << words.first().toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    if (rq::test::onServer())
        GTEST_SKIP() << "A damaged database file is a matter of the file";
    // A damaged database stays as it is, whatever the command; the last good backup too.
    ASSERT_TRUE(QDir().mkpath(dataDir()));
    const QString damaged = dataDir() + QStringLiteral("/ranbase.sqlite");
    rq::test::writeBytes(damaged, QByteArray(8192, 'x'));
    rq::test::writeBytes(out, "gute Sicherung");
    // import-v2e is added, reading out as its input, so a write command is also checked against
    // the damaged file.
    for (const QStringList &words : readers + QList<QStringList>{{QStringLiteral("import-v2e"), out}}) {
        const Result r = cli(words);
        EXPECT_EQ(r.exitCode, 1) << words.first().toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("beschädigt"))) << r.err.toStdString();
    }
    EXPECT_EQ(rq::test::readBytes(damaged), QByteArray(8192, 'x'));
    // The data directory still holds only the damaged file and its lock file, so no command made a
    // copy or backup there.
    EXPECT_EQ(QDir(dataDir()).entryList(QDir::Files),
              QStringList({QStringLiteral("ranbase.sqlite"), QStringLiteral("ranbase.sqlite.lock")}));
    EXPECT_EQ(rq::test::readBytes(out), QByteArray("gute Sicherung"));
    // A database without rows does not replace the backup either.
    QFile::remove(damaged);
    // The new database has a table but no rows, and backing it up is refused without touching the
    // old backup.
    EXPECT_EQ(cli({QStringLiteral("sql"), QStringLiteral("create table T (a)")}).exitCode, 0);
    const Result empty = cli({QStringLiteral("backup"), out});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(empty.err.contains(QStringLiteral("keine Daten"))) << empty.err.toStdString();
    EXPECT_EQ(rq::test::readBytes(out), QByteArray("gute Sicherung"));
}

TEST_F(CliTest, FailuresOfInputsAndOutputsAreNeverASuccess)
{
    QStringList participants;
    // 2000 participants make the export larger than the file size limit used below.
    for (int i = 1; i <= 2000; ++i)
        participants << participant(i);
    ASSERT_EQ(cli({QStringLiteral("import-v2e"), file(QStringLiteral("event.v2e"), participants)}).exitCode, 0);
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // A named pipe is not a regular file, so it serves both as an input and as an output that must
    // be refused.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString e2v = dir.filePath(QStringLiteral("Export.e2v"));
    // The old export holds "alt", which must survive the failed export under the size limit.
    rq::test::writeBytes(e2v, "alt");
    const struct
    {
        const char *kind;
        QStringList words;
        Setting setting;
        const char *says;
    } cases[] = {
        {"pipe as input", {QStringLiteral("import-v2e"), pipe}, {}, "keine gewöhnliche Datei"},
        {"read error", {QStringLiteral("restore"), QStringLiteral("/proc/self/mem")}, {}, "kann nicht gelesen werden"},
        {"pipe as output", {QStringLiteral("export-e2v"), pipe}, {}, "wird nicht ersetzt"},
        // The export (150 KB) is larger than files may grow (64 KB, room for the database's own).
        {"full disk under an export",
         {QStringLiteral("export-e2v"), e2v},
         {QString(), QString(), QStringLiteral("ulimit -f 64")},
         "kann nicht geschrieben werden"},
        {"full disk under standard output",
         {QStringLiteral("sql"), QStringLiteral("select * from PERSON")},
         {QStringLiteral("/dev/full"), QString(), QString()},
         "Ausgabe kann nicht vollständig geschrieben werden"},
    };
    for (const auto &c : cases) {
        const Result r = cli(c.words, true, c.setting);
        EXPECT_EQ(r.exitCode, 1) << c.kind;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.kind << ": " << r.err.toStdString();
    }
    // The export under the size limit left the existing file unchanged, and the failed import of
    // the pipe left all 2000 participants in place.
    EXPECT_EQ(rq::test::readBytes(e2v), QByteArray("alt"));
    EXPECT_EQ(cli({QStringLiteral("sql"), QStringLiteral("select count(*) as N from PERSON")}).out,
              QStringLiteral("N\n2000\n"));

    // A backup cut in the middle restores what it holds and says it was not all.
    const QString backup = dir.filePath(QStringLiteral("RanBase.sql"));
    ASSERT_EQ(cli({QStringLiteral("backup"), backup}).exitCode, 0);
    QByteArray cut = rq::test::readBytes(backup);
    // A third of the backup is cut off from its end.
    cut.chop(cut.size() / 3);
    rq::test::writeBytes(backup, cut);
    // remove-imports runs first, so the restore has the cut backup's rows to bring back.
    ASSERT_EQ(cli({QStringLiteral("remove-imports")}).exitCode, 0);
    const Result restored = cli({QStringLiteral("restore"), backup});
    // The restore loads what it can read, reports the line it could not import and exits with 1.
    EXPECT_EQ(restored.exitCode, 1);
    EXPECT_TRUE(restored.out.contains(QStringLiteral("Zeile konnte nicht importiert werden: ")))
        << restored.out.toStdString();
}

TEST_F(CliTest, TwoCopiesWithDifferentRuntimeDirectoriesShareNoDatabase)
{
    ASSERT_EQ(cli({QStringLiteral("sql"), QStringLiteral("create table T (a integer)")}).exitCode, 0);
    // Another copy, started with its own runtime directory, holds the database.
    rq::SingleInstance other(rq::db::DatabaseSetup::lockFile(dataDir()));
    ASSERT_TRUE(other.tryAcquire());
    QTemporaryDir ownRuntime;
    const Result r =
        cli({QStringLiteral("sql"), QStringLiteral("select 1")}, true, {QString(), ownRuntime.path(), QString()});
    // On a server several stations sharing the database are the point: the file's lock does not apply.
    if (rq::test::onServer()) {
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return;
    }
    // With a database file, the second copy is refused with exit code 3.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("wird bereits von einem anderen Ranquill benutzt")))
        << r.err.toStdString();
}

TEST_F(CliTest, SnapshotsListAndLeadBack)
{
    ASSERT_EQ(cli({QStringLiteral("import-v2e"), file(QStringLiteral("a.v2e"), {participant(1)})}).exitCode, 0);
    // Importing creates no snapshot, and the list stays empty.
    EXPECT_EQ(cli({QStringLiteral("snapshots")}).out, QString());
    ASSERT_EQ(cli({QStringLiteral("remove-imports")}).exitCode, 0);
    // remove-imports leaves one snapshot, listed as its name, a tab and the action "Importe
    // löschen".
    const QStringList listed = cli({QStringLiteral("snapshots")}).out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed.first().endsWith(QStringLiteral("\tImporte löschen"))) << listed.first().toStdString();
    const QString name = listed.first().section(u'\t', 0, 0);
    // Restoring that snapshot brings back the participant that remove-imports deleted.
    EXPECT_EQ(cli({QStringLiteral("snapshot-restore"), name}).exitCode, 0);
    EXPECT_EQ(cli({QStringLiteral("sql"), QStringLiteral("select NAME from PERSON")}).out,
              QStringLiteral("NAME\nMeier1\n"));
    // An unknown snapshot name fails with exit code 1.
    EXPECT_EQ(cli({QStringLiteral("snapshot-restore"), QStringLiteral("keiner.sqlite")}).exitCode, 1);
}

// Killed at any moment, the command line leaves a sound database holding all
// or none of the interrupted work.
TEST_F(CliTest, KilledMidwayTheDatabaseHoldsAllOrNoneOfTheWork)
{
    if (rq::test::onServer())
        GTEST_SKIP() << "The interrupted work is checked on copies of the database file";
    // 20000 participants make each piece of work take long enough to be killed at several moments.
    constexpr int kCount = 20000;
    QStringList participants;
    for (int i = 1; i <= kCount; ++i)
        participants << participant(i);
    const QString v2e = file(QStringLiteral("big.v2e"), participants);
    ASSERT_EQ(cli({QStringLiteral("import-v2e"), v2e}).exitCode, 0);
    // The same participants in another category, for the import that is interrupted.
    const QString more = file(QStringLiteral("more.v2e"),
                              participants.replaceInStrings(QStringLiteral("2\t12\t"), QStringLiteral("2\t13\t")));
    const QString backup = dir.filePath(QStringLiteral("big.sql"));
    ASSERT_EQ(cli({QStringLiteral("backup"), backup}).exitCode, 0);
    // The recursive query inserts 20000 positions for category 12, class 0, with the points x %
    // 97, which gives the ranking many ties to work through.
    ASSERT_EQ(cli({QStringLiteral("sql"),
                   QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                  "INSERT INTO RANGPOS (KAT_NR, KLASSE_NR, RANGPOS_NR, NAME1, PUNKTE) "
                                  "SELECT 12, 0, x, 'N' || x, x % 97 FROM c")
                       .arg(kCount)})
                  .exitCode,
              0);
    ASSERT_EQ(cli({QStringLiteral("sql"), QStringLiteral("INSERT INTO RANGLISTE (KAT_NR, KLASSE_NR) VALUES (12, 0)")})
                  .exitCode,
              0);
    // The prepared file is the starting point for the import and ranking cases. The restore case
    // starts from an empty directory.
    const QString prepared = dir.filePath(QStringLiteral("prepared.sqlite"));
    ASSERT_TRUE(QFile::copy(dataDir() + QStringLiteral("/ranbase.sqlite"), prepared));

    const struct
    {
        const char *work;
        QStringList words;
        bool startEmpty;  // on a new database, else on the prepared one
        QString measure;  // how much of the work is in the database
    } cases[] = {
        {"import", {QStringLiteral("import-v2e"), more}, false, QStringLiteral("SELECT count(*) FROM PERSON")},
        {"restore", {QStringLiteral("restore"), backup}, true, QStringLiteral("SELECT count(*) FROM PERSON")},
        {"Rangieren",
         {QStringLiteral("rank"), QStringLiteral("12"), QStringLiteral("0")},
         false,
         QStringLiteral("SELECT count(RANG) || '/' || total(RANGPOS_NR * length(RANG)) FROM RANGPOS")},
    };
    // Every run starts on a fresh data directory, empty or holding a copy of the prepared file.
    const auto start = [&](bool empty) {
        QDir(dataDir()).removeRecursively();
        QDir().mkpath(dataDir());
        if (!empty) {
            EXPECT_TRUE(QFile::copy(prepared, dataDir() + QStringLiteral("/ranbase.sqlite")));
        }
    };
    // Opening the file checks its integrity first. A database without a PERSON table counts as
    // "0", which covers the empty starting point of the restore.
    const auto measured = [&](const QString &sql, const char *work, int delay) {
        rq::db::Database db(dataDir() + QStringLiteral("/ranbase.sqlite"));
        db.open();
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"))
            << work << " after " << delay << " ms";
        return db.tableExists(QStringLiteral("PERSON")) ? db.scalar(sql).toString() : QStringLiteral("0");
    };
    // A complete run gives the measure of all the work and its duration. none must differ from
    // all, or the check would prove nothing.
    for (const auto &c : cases) {
        start(c.startEmpty);
        const QString none = measured(c.measure, c.work, 0);
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(cli(c.words).exitCode, 0) << c.work;
        const qint64 whole = timer.elapsed();
        const QString all = measured(c.measure, c.work, 0);
        ASSERT_NE(none, all) << c.work;
        // Killed at moments spread over the time the whole run takes.
        for (const double share : {0.2, 0.35, 0.5, 0.65, 0.8, 0.95}) {
            // The kill moments are shares of the complete run's duration, for example 0.35 of 2000
            // ms is 700 ms.
            const int delay = int(share * double(whole));
            start(c.startEmpty);
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
            process.setProcessEnvironment(env);
            // The program is started directly, not through cli(), so that it can be killed while
            // it works. It runs only on a database file, so no server options are needed.
            process.start(QStringLiteral(RANQUILL_CLI),
                          QStringList{QStringLiteral("--data"), dataDir(), QStringLiteral("--ini"), ini} + c.words);
            ASSERT_TRUE(process.waitForStarted());
            QThread::msleep(delay);
            process.kill();  // SIGKILL
            process.waitForFinished();
            const QString done = measured(c.measure, c.work, delay);
            // Whenever it is killed, the database must hold either none or all of the work, never
            // a part of it.
            EXPECT_TRUE(done == none || done == all) << c.work << " after " << delay << " ms: " << done.toStdString();
        }
    }
}

// "publish DIR" writes the whole site; with "Ergebnisse-Pfad" set, a command that
// changes a list rewrites its page when it is done.
TEST_F(CliTest, PublishAndTheSiteFollowingChanges)
{
    EXPECT_EQ(cli({QStringLiteral("import-v2e"),
                   file(QStringLiteral("event.v2e"),
                        {participant(1), participant(2), performance(1, 1, 2), performance(2, 1, 2)})})
                  .exitCode,
              0);
    EXPECT_EQ(cli({QStringLiteral("new-list"), QStringLiteral("12"), QStringLiteral("0")}).exitCode, 0);
    EXPECT_EQ(
        cli({QStringLiteral("sql"), QStringLiteral("update RANGLISTE set LAYOUT = 'EINZEL', KATEGORIE_D = 'Aktive'")})
            .exitCode,
        0);
    const QString site = dir.filePath(QStringLiteral("site"));
    // publish writes an index and one page per list. The new list has no positions yet, and its
    // page says so.
    Result r = cli({QStringLiteral("publish"), site});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(site + QStringLiteral("/index.html")));
    EXPECT_TRUE(rq::test::readBytes(site + QStringLiteral("/liste-12-0.html")).contains("noch keine Positionen"));

    // This replaces the whole ini file with only the results path, so later commands that change a
    // list rewrite its page.
    rq::cp1252::writeLines(ini, {QStringLiteral("[Options]"), QStringLiteral("Ergebnisse-Pfad=") + site});
    for (int nr : {1, 2})
        EXPECT_EQ(cli({QStringLiteral("capture"), QStringLiteral("12"), QString::number(nr),
                       QStringLiteral("1=%1").arg(nr * 2)})
                      .exitCode,
                  0);
    r = cli({QStringLiteral("generate"), QStringLiteral("12")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // After capture and generation, the list page shows both participants, and the index counts 2
    // positions.
    const QByteArray page = rq::test::readBytes(site + QStringLiteral("/liste-12-0.html"));
    EXPECT_TRUE(page.contains("Meier1 Hans") && page.contains("Meier2 Hans")) << page.constData();
    EXPECT_TRUE(rq::test::readBytes(site + QStringLiteral("/index.html")).contains("2 Positionen"));
}
