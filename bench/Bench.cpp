// ranquill-bench: builds a synthetic event, runs the main operations on it
// through the same logic classes the windows use, and prints one TSV table:
// operation, rows, seconds, peak memory, ratio to a raw SQLite baseline.
#include "capture/FormulaParser.h"
#include "capture/ListGeneration.h"
#include "capture/ResultEntry.h"
#include "common/CodePage1252.h"
#include "common/ConsoleOperator.h"
#include "common/Errors.h"
#include "common/IniFile.h"
#include "common/Operator.h"
#include "common/QuietOperator.h"
#include "common/SafeFile.h"
#include "db/Database.h"
#include "db/DatabaseSetup.h"
#include "db/Snapshots.h"
#include "interchange/E2vExport.h"
#include "interchange/InterchangeImport.h"
#include "interchange/RankingListExport.h"
#include "interchange/RankingListImport.h"
#include "interchange/TextTableImport.h"
#include "ranking/PrintPreStage.h"
#include "ranking/RankingList.h"
#include "ranking/RankingOperations.h"
#include "reports/Report.h"
#include "reports/ReportDispatch.h"
#include "reports/ResultsSite.h"
#include "tools/SqlBackup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <thread>

#include "GuiBench.h"

namespace {

// Error list that only counts the lines appended to it, so the import and restore checks can
// compare that count with the expected number of refused lines; showing and hiding do nothing.
class CountingErrorList : public rq::ErrorList
{
public:
    void clearLines() override { lines = 0; }
    void appendLine(const QString &) override { ++lines; }
    void showList() override { }
    void hideList() override { }
    int lines = 0;
};

// Peak resident set size of the whole process so far, with ru_maxrss taken as kilobytes. Being a
// peak, it never goes down, so a later row never shows less than an earlier one.
double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Command-line settings; the defaults give 10,000 participants spread over 10 categories, each
// with 8 disciplines.
struct Options
{
    int participants = 10000;
    int disciplines = 8;
    int categories = 10;
    // When not empty, the work directory used instead of a temporary one, so the event, databases
    // and reports remain after the run.
    QString keep;
    bool gui = false;
    rq::db::ServerSettings server;  // set: the same table once more on this server
};

// Deterministic event: names with umlauts, one refused line per 1000 participants.
// Written line by line into `path`, so that the benchmark's own memory stays flat;
// returns the number of lines.
qint64 syntheticV2e(const Options &o, const QString &path, int *refused)
{
    static const char *surnames[] = {"Müller", "Meier", "Schnyder", "Brändli", "Zürcher", "Käser", "Roth", "Weiß"};
    static const char *firstNames[] = {"Hans", "Jürg", "Anna", "Chloé", "René", "Ursula", "Beat", "Zoë"};
    static const char *units[] = {"Punkte", "cm", "Meter", "Sekunden", "Minuten", "Anzahl"};
    rq::files::OutputFile file(path);
    qint64 lines = 0;
    const auto add = [&](const QString &line) {
        file.write(rq::cp1252::encode(line) + "\r\n");
        ++lines;
    };
    *refused = 0;
    // Participants per category, rounded up: 10,000 over 10 gives 1,000, so participant 1,234 gets
    // category 2, number 235. With 10 participants over 3 categories it is 4, giving categories of
    // 4, 4 and 2.
    const int perCategory = (o.participants + o.categories - 1) / o.categories;
    for (int p = 0; p < o.participants; ++p) {
        const int kat = p / perCategory + 1;
        const int nr = p % perCategory + 1;
        // The index is appended to the surname, so every name is unique although only eight
        // surnames are cycled.
        const QString name = QString::fromUtf8(surnames[p % 8]) + QString::number(p);
        const QString first = QString::fromUtf8(firstNames[(p / 8) % 8]);
        // Indices 999, 1999, ... are the bad participants: their person line carries 4 where the
        // others carry 0, and that line and each of their discipline lines are counted as refused.
        const bool bad = p % 1000 == 999;
        *refused += bad ? 1 : 0;
        // The person line, record type 2; %1 appears twice and both take the category. The year
        // cycles over 1950 to 2009, the place over Ort0 to Ort96.
        add(QStringLiteral("2\t%1\t%2\t\t\t%3\t\t\t\t\t%4\t%5\t%6\tTV\tOrt%7\tLeichtathletik\tKategorie %1")
                .arg(kat)
                .arg(nr)
                .arg(bad ? 4 : 0)
                .arg(name, first)
                .arg(1950 + p % 60)
                .arg(p % 97));
        // One record type 1 line per discipline; unit = d % 6 picks the unit name, so disciplines
        // repeat units beyond six, and discipline 6 gets index 0, "Punkte".
        for (int d = 1; d <= o.disciplines; ++d) {
            const int unit = d % 6;
            add(QStringLiteral("1\t%1\t%2\t%3\t%4\t0\t\t\t%5\tDisziplin %3\t%6\t%7\t%8\tTV\tOrt%9\tLeichtathletik\t"
                               "Kategorie %1")
                    .arg(kat)
                    .arg(nr)
                    .arg(d)
                    .arg(unit)
                    .arg(QString::fromLatin1(units[unit]), name, first)
                    .arg(1950 + p % 60)
                    .arg(p % 97));
            *refused += bad ? 1 : 0;  // its participant was refused
        }
    }
    file.commit();
    // With the defaults, 10,000 × (1 + 8) = 90,000 lines.
    return lines;
}

// One line of the printed table; ratio is text so that rows without a baseline can show "-".
struct Row
{
    QString operation;
    qint64 rows;
    double seconds;
    double peak;
    QString ratio;
    double budget = 0;  // seconds this operation may take; 0 when it has no budget
};

std::atomic<bool> g_failed = false;  // stations set it from their threads

// Reports a failed check and marks the run as failed without stopping it, so later operations are
// still measured; the exit code becomes 1 at the end.
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "FEHLER: %s\n", what);
        g_failed = true;
    }
}

// Wall-clock seconds of `work`. An rq::Error thrown inside is reported and fails the run, and the
// time up to the throw is still returned; other exceptions pass on to main.
double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    try {
        work();
    } catch (const rq::Error &e) {
        std::fprintf(stderr, "FEHLER: %s\n", qPrintable(e.message()));
        g_failed = true;
    }
    return t.nsecsElapsed() / 1e9;
}

// Where the benchmark's databases live: new SQLite files in the work
// directory, or new databases on a PostgreSQL server, dropped again at the end.
class Target
{
public:
    // Default settings that are not set mean SQLite files in the work directory.
    explicit Target(rq::db::ServerSettings server = {})
        : m_server(std::move(server))
    {
    }
    // Drops each server database fresh() made, FORCE ending connections still open to it; on
    // SQLite nothing was recorded, so nothing happens.
    ~Target()
    {
        for (const QString &name : std::as_const(m_created))
            administer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    }
    // Copying is deleted, since every copy's destructor would drop the same databases again.
    Target(const Target &) = delete;
    Target &operator=(const Target &) = delete;

    bool onServer() const { return m_server.isSet(); }

    // A new database of the program; its station's own files go into `dir`.
    std::unique_ptr<rq::db::Database> fresh(const QString &dir, rq::ConsoleOperator &op, CountingErrorList &errors)
    {
        QDir().mkpath(dir);
        rq::db::DatabaseSetup setup(op, errors);
        if (onServer()) {
            rq::db::ServerSettings server = m_server;
            // The name carries the process id and the number of databases made so far, e.g.
            // ranquill_bench_4711_0, then _1, so successive calls and runs at the same time on one
            // server get distinct databases.
            server.database =
                QStringLiteral("ranquill_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(m_created.size());
            administer(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(server.database));
            m_created << server.database;
            setup.useServer(server);
        }
        auto db = setup.run(dir, 0, {});
        // Without a database nothing can be measured, so the whole program ends with exit code 1.
        if (!db) {
            std::fprintf(stderr, "FEHLER: Datenbank in %s kann nicht angelegt werden\n", qPrintable(dir));
            std::exit(1);
        }
        return db;
    }

    // Another station's connection to `db`.
    static std::unique_ptr<rq::db::Database> connect(const rq::db::Database &db)
    {
        // A separate connection to the same database: the same server settings on PostgreSQL, the
        // same file on SQLite, with the same local directory.
        auto other = db.engine() == rq::db::Engine::Postgres ? std::make_unique<rq::db::Database>(db.server())
                                                             : std::make_unique<rq::db::Database>(db.filePath());
        other->setLocalDirectory(db.localDirectory());
        other->open();
        return other;
    }

private:
    // Runs `sql` on the server's maintenance database "postgres".
    void administer(const QString &sql) const
    {
        // A database cannot be created or dropped through a connection to itself, hence a
        // short-lived connection of its own to another one for each call.
        rq::db::ServerSettings admin = m_server;
        admin.database = QStringLiteral("postgres");
        rq::db::Database db(admin);
        db.open();
        db.exec(sql);
    }

    rq::db::ServerSettings m_server;
    // Names of the server databases fresh() has made, dropped in the destructor.
    QStringList m_created;
};

qint64 count(rq::db::Database &db, const char *table)
{
    // The table name is pasted into the SQL, so only the fixed names of this file are passed.
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + QString::fromLatin1(table)).toLongLong();
}

// The same rows inserted into a bare SQLite table with one prepared statement in
// one transaction, read from the file line by line as the import reads them.
double baseline(const QString &dir, const QString &v2ePath)
{
    rq::db::Database db(dir + QStringLiteral("/baseline.sqlite"));
    db.open();
    // Seventeen untyped columns, one per tab field of a V2E line; value(i) gives a default string
    // for a missing field, and fields past the seventeenth are dropped.
    db.exec(QStringLiteral("CREATE TABLE T (A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q)"));
    // Only the inserts are timed; the table creation before them is not.
    return timed([&] {
        db.exec(QStringLiteral("BEGIN"));
        QSqlQuery q(db.connection());
        q.prepare(QStringLiteral("INSERT INTO T VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        rq::cp1252::forEachLine(v2ePath, [&](const QString &line) {
            const QStringList f = line.split(u'\t');
            for (int i = 0; i < 17; ++i)
                q.addBindValue(f.value(i));
            q.exec();
        });
        db.exec(QStringLiteral("COMMIT"));
    });
}

// The rows of a backup file inserted into a bare SQLite table, one prepared
// statement with the values as written, in one transaction: what a restore of
// the same rows costs at the least.
double restoreBaseline(const QString &dir, const QString &backupPath)
{
    constexpr int kColumns = 40;  // more than any table of the backup has
    rq::db::Database db(dir + QStringLiteral("/baseline-restore.sqlite"));
    db.open();
    QStringList columns;
    for (int i = 0; i < kColumns; ++i)
        columns << QStringLiteral("C%1").arg(i);
    db.exec(QStringLiteral("CREATE TABLE T (%1)").arg(columns.join(u',')));
    return timed([&] {
        db.exec(QStringLiteral("BEGIN"));
        // One prepared statement per number of values, as the restore has one per table.
        QHash<qsizetype, QSqlQuery> inserts;
        rq::cp1252::forEachLine(backupPath, [&](const QString &line) {
            // Only lines holding "VALUES (" count as rows. For "INSERT INTO X VALUES (1,'a')" the
            // text between it and the last ')' is "1,'a'", split at commas into "1" and "'a'",
            // bound as written, quotes included.
            const qsizetype open = line.indexOf(QStringLiteral("VALUES ("));
            if (open < 0)
                return;
            const QStringList values = line.mid(open + 8, line.lastIndexOf(u')') - open - 8).split(u',');
            // At most 40 values are bound; a longer row's extra values are left out.
            const qsizetype n = std::min<qsizetype>(values.size(), kColumns);
            // A 12-value row prepares INSERT INTO T (C0,…,C11) VALUES (?,…,?) once; every later
            // 12-value row reuses that statement.
            auto it = inserts.find(n);
            if (it == inserts.end()) {
                it = inserts.insert(n, QSqlQuery(db.connection()));
                it->prepare(QStringLiteral("INSERT INTO T (%1) VALUES (%2)")
                                .arg(columns.mid(0, n).join(u','), QStringList(n, QStringLiteral("?")).join(u',')));
            }
            for (qsizetype i = 0; i < n; ++i)
                it->bindValue(int(i), values.at(i));
            it->exec();
        });
        inserts.clear();
        db.exec(QStringLiteral("COMMIT"));
    });
}

constexpr int kStations = 4;  // capture desks at once on a server

// Captures the participants `keys` (category, number) as result entry does,
// one save per participant; returns how many were saved.
qint64 capture(rq::db::Database &db, const QList<std::pair<int, int>> &keys, const QString &iniPath)
{
    // Performances are chosen by unit % 6, matching the six units of the synthetic disciplines.
    static const char *performances[] = {"12.5", "512", "5.5", "12.34", "3.4512", "7"};
    // Each call makes its own operator, ini and parser, so stations on threads share only the key
    // list and the ini path.
    rq::QuietOperator op;
    rq::IniFile ini(iniPath);
    rq::capture::FormulaParser parser(op);
    rq::capture::ResultEntry entry(db, op, ini, parser);
    qint64 saved = 0;
    for (const auto &[kat, nr] : keys) {
        // Every row of the participant gets a performance by its unit and an additional value (nr
        // + r) % 7, from 0 to 6, and is recalculated before the total is saved.
        entry.load(kat, nr, 2);
        for (int r = 0; r < entry.rows().size(); ++r) {
            entry.setPerformance(r, QString::fromLatin1(performances[entry.rows().at(r).unit % 6]));
            entry.setAdditional(r, QString::number((nr + r) % 7));
            entry.recalculate(r, 2);
        }
        rq::capture::PersonFields fields = entry.person();
        // Only saves answered with Saved::Yes are counted; runTable expects that count to equal
        // the number of persons.
        if (entry.save(fields, entry.total(false, 2)) == rq::capture::ResultEntry::Saved::Yes)
            ++saved;
    }
    return saved;
}

// Prints the reason, if any, and the call syntax, then exits with code 2, apart from the 1 used
// for failed checks.
[[noreturn]] void usage(const char *why)
{
    if (why)
        std::fprintf(stderr, "FEHLER: %s\n", why);
    std::fprintf(stderr, "Aufruf: ranquill-bench [--participants N] [--disciplines D] [--categories C] "
                         "[--keep DIR] [--gui] [--server HOST[:PORT] [--user NAME]]\n");
    std::exit(2);
}

// Accepts only whole numbers from 1 to 1,000,000; "0", "-3" or "abc" end the program through
// usage.
int positive(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1 || n > 1000000)
        usage("eine Zahl von 1 bis 1000000 erwartet");
    return n;
}

Options parse(const QStringList &args)
{
    Options o;
    QString server;
    QString user;
    // Starts at 1 to skip the program name. Every option but --gui takes the next argument as its
    // value; an option without one at the end, or an unknown option, ends in usage.
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QStringLiteral("--gui")) {
            o.gui = true;
            continue;
        }
        if (i + 1 >= args.size())
            usage(nullptr);
        const QString v = args.at(++i);
        if (a == QStringLiteral("--participants"))
            o.participants = positive(v);
        else if (a == QStringLiteral("--disciplines"))
            o.disciplines = positive(v);
        else if (a == QStringLiteral("--categories"))
            o.categories = positive(v);
        else if (a == QStringLiteral("--keep"))
            o.keep = v;
        else if (a == QStringLiteral("--server"))
            server = v;
        else if (a == QStringLiteral("--user"))
            user = v;
        else
            usage(nullptr);
    }
    // The server text is parsed only after all arguments are read, so --user may come before or
    // after --server.
    if (!server.isEmpty())
        o.server = rq::db::ServerSettings::parse(server, QStringLiteral("postgres"), user);
    else if (!user.isEmpty())
        usage("--user gilt nur mit --server");
    // The kept event goes into a directory that is there; none is made up.
    if (!o.keep.isNull() && !QFileInfo(o.keep).isDir())
        usage(qPrintable(QStringLiteral("das Verzeichnis %1 gibt es nicht").arg(o.keep)));
    // An empty --keep value is not null and names no directory, so it is refused above instead of
    // falling back to the temporary directory.
    return o;
}

// Runs every operation on databases of `target`, with its files in `work`.
QList<Row> runTable(const Options &o, Target &target, const QString &work)
{
    // The steps build on each other: the import fills the database that capture, generation,
    // ranking, reports, exports, backup and snapshot then work on, so their order must be kept.
    rq::ConsoleOperator op;
    CountingErrorList errors;
    QList<Row> table;

    int refused = 0;
    const QString v2ePath = work + QStringLiteral("/event.v2e");
    const qint64 v2eLines = syntheticV2e(o, v2ePath, &refused);

    auto db = target.fresh(work + QStringLiteral("/Daten"), op, errors);
    // The baseline always runs on a SQLite file in the work directory, also when the target is a
    // server, so ratios are against bare SQLite.
    const double base = baseline(work, v2ePath);
    table << Row{QStringLiteral("baseline insert"), v2eLines, base, peakRssMb(), QStringLiteral("1.00")};

    double seconds = timed(
        [&] { rq::interchange::InterchangeImport(*db, errors).importFile(v2ePath, rq::interchange::Format::V2E); });
    // Every line not refused should become one PERSON or LEISTUNG row: with the defaults 90,000
    // lines less 10 bad participants × 9 lines, 89,910 rows, and 90 error lines.
    const qint64 stored = count(*db, "PERSON") + count(*db, "LEISTUNG");
    check(stored == v2eLines - refused, "V2E-Import: falsche Zeilenzahl");
    check(errors.lines == refused, "V2E-Import: falsche Fehlerzahl");
    // E.g. an import of 1.8 s against a 0.6 s baseline prints 3.00.
    table << Row{QStringLiteral("import v2e"), v2eLines, seconds, peakRssMb(), QString::number(seconds / base, 'f', 2)};

    // Capture every participant as result entry does, one save per participant;
    // on a server by four stations at once, each with a quarter of them.
    QList<std::pair<int, int>> keys;
    // The keys are ordered, so every run hands each station the same share.
    QSqlQuery people = db->exec(QStringLiteral("SELECT KAT_ID, PERS_ID FROM PERSON ORDER BY 1, 2"), {});
    while (people.next())
        keys.append({people.value(0).toInt(), people.value(1).toInt()});
    const QString iniPath = work + QStringLiteral("/Ranquill.ini");
    // Atomic, since the stations add their counts from their threads.
    std::atomic<qint64> captured = 0;
    seconds = timed([&] {
        // On SQLite one capture on the main connection, with no threads.
        if (!target.onServer()) {
            captured = capture(*db, keys, iniPath);
            return;
        }
        std::vector<std::thread> stations;
        for (int station = 0; station < kStations; ++station) {
            stations.emplace_back([&, station] {
                QList<std::pair<int, int>> mine;
                // Station s takes keys s, s+4, s+8, …; with 9,990 persons the four stations get
                // 2,498, 2,498, 2,497 and 2,497.
                for (qsizetype i = station; i < keys.size(); i += kStations)
                    mine << keys.at(i);
                try {
                    // Each station works on its own connection, closed when capture returns.
                    // Errors are caught inside the thread, since an exception leaving a thread's
                    // function ends the program.
                    captured += capture(*Target::connect(*db), mine, iniPath);
                } catch (const rq::Error &e) {
                    std::fprintf(stderr, "FEHLER: Station %d: %s\n", station + 1, qPrintable(e.message()));
                    g_failed = true;
                }
            });
        }
        for (std::thread &t : stations)
            t.join();
    });
    // Every person must have been saved once and left with status 1.
    check(captured == count(*db, "PERSON"), "Erfassung: nicht alle Teilnehmer gespeichert");
    check(db->scalar(QStringLiteral("SELECT count(*) FROM PERSON WHERE STATUS_ID <> 1")).toInt() == 0,
          "Erfassung: Status nicht 1");
    table << Row{target.onServer() ? QStringLiteral("capture all (4 stations)") : QStringLiteral("capture all"),
                 captured,
                 seconds,
                 peakRssMb(),
                 QStringLiteral("-"),
                 10.0};

    // Header rows and generation of every category; the largest list is timed on its own too.
    QList<int> categories;
    QSqlQuery cats = db->exec(QStringLiteral("SELECT DISTINCT KAT_ID FROM PERSON ORDER BY 1"), {});
    while (cats.next())
        categories << cats.value(0).toInt();
    // One RANGLISTE header per category, class 0, layout EINZEL, which generation then fills with
    // positions.
    for (int kat : categories)
        db->exec(QStringLiteral("INSERT INTO RANGLISTE (KAT_NR, KLASSE_NR, SPARTE_D, KATEGORIE_D, LAYOUT, "
                                "DETAILS_PRO_ZEILE, RANG_TITEL, NAME1_TITEL, PUNKTE_TITEL) VALUES (?, 0, "
                                "'Leichtathletik', ?, 'EINZEL', '4', 'Rang', 'Name', 'Punkte')"),
                 {kat, QStringLiteral("Kategorie %1").arg(kat)});
    double slowestGeneration = 0;
    seconds = timed([&] {
        for (int kat : categories) {
            QElapsedTimer t;
            t.start();
            rq::capture::ListGeneration(*db, op).run(kat, QStringLiteral("Kranz"), {QStringLiteral("Disziplinen")});
            slowestGeneration = std::max(slowestGeneration, t.nsecsElapsed() / 1e9);
        }
    });
    // Generation must give exactly one position per captured participant.
    check(count(*db, "RANGPOS") == captured, "Generierung: falsche Positionszahl");
    table << Row{QStringLiteral("generate all lists"), count(*db, "RANGPOS"), seconds, peakRssMb(),
                 QStringLiteral("-")};
    // The rows figure is the positions divided by the number of categories, an average, while the
    // time is that of the slowest single list.
    table << Row{QStringLiteral("generate largest list"),
                 count(*db, "RANGPOS") / std::max<qint64>(1, categories.size()),
                 slowestGeneration,
                 peakRssMb(),
                 QStringLiteral("-"),
                 0.5};

    // Ranking, awards and totals on every list.
    double slowestRank = 0;
    double slowestAll = 0;
    seconds = timed([&] {
        for (int kat : categories) {
            QElapsedTimer all;
            all.start();
            // Loading lies inside `all` but outside `t`, so slowestRank covers only ranking and
            // renumbering, while slowestAll also covers loading, awards and totals.
            rq::ranking::RankingOperations ops(rq::ranking::RankingList::load(*db, op, {kat, 0}));
            QElapsedTimer t;
            t.start();
            ops.rankAndRenumber({}, -1);
            slowestRank = std::max(slowestRank, t.nsecsElapsed() / 1e9);
            ops.distributeAwards({}, QStringLiteral("30"), rq::ranking::AwardMode::Percent, QStringLiteral("Kranz"));
            ops.blockTotals(rq::ranking::PointsTotal::Sum, 2);
            ops.positionTotals(rq::ranking::PointsTotal::Sum, 2);
            slowestAll = std::max(slowestAll, all.nsecsElapsed() / 1e9);
        }
    });
    // With 30 percent of each list due a Kranz, at least one must have been given.
    check(db->scalar(QStringLiteral("SELECT count(*) FROM RANGPOS WHERE AUSZEICHNUNG = 'Kranz'")).toInt() > 0,
          "Auszeichnungen: keine verteilt");
    table << Row{QStringLiteral("rank, awards, totals"), count(*db, "RANGPOS"), seconds, peakRssMb(),
                 QStringLiteral("-")};
    const qint64 largestList = count(*db, "RANGPOS") / std::max<qint64>(1, categories.size());
    table << Row{QStringLiteral("rank largest list"), largestList, slowestRank, peakRssMb(), QStringLiteral("-"), 0.5};
    table << Row{QStringLiteral("rank, awards, totals largest list"),
                 largestList,
                 slowestAll,
                 peakRssMb(),
                 QStringLiteral("-"),
                 0.5};

    // Pre-stage and PDF of the first list, as its own layout, as a team list, and as its medal list.
    const auto pdfOf = [&](const QString &name, const QString &layout, bool medal) {
        db->exec(QStringLiteral("UPDATE RANGLISTE SET LAYOUT = ? WHERE KAT_NR = ? AND KLASSE_NR = 0"),
                 {layout, categories.value(0)});
        const QString path = work + u'/' + name;
        int pages = 0;
        const double seconds = timed([&] {
            const auto list = rq::ranking::RankingList::load(*db, op, {categories.value(0), 0});
            rq::reports::ReportOptions options;
            options.introMm = 30;
            const auto document = medal ? rq::reports::ReportDispatch::medalList(list, options)
                                        : rq::reports::ReportDispatch::rankingList(list, options);
            if (document) {
                rq::reports::writePdf(*document, path);
                pages = int(document->pages.size());
            }
        });
        check(pages > 0 && QFileInfo(path).size() > 0, "PDF: keine Datei");
        return std::pair{pages, seconds};
    };
    const auto [pages, pdfSeconds] = pdfOf(QStringLiteral("List.pdf"), QStringLiteral("EINZEL"), false);
    table << Row{QStringLiteral("pre-stage and pdf"), pages, pdfSeconds, peakRssMb(), QStringLiteral("-"), 1.5};
    const auto [teamPages, teamSeconds] = pdfOf(QStringLiteral("Team.pdf"), QStringLiteral("TEAM"), false);
    table << Row{QStringLiteral("team list pdf"), teamPages, teamSeconds, peakRssMb(), QStringLiteral("-")};
    const auto [medalPages, medalSeconds] = pdfOf(QStringLiteral("Kat.pdf"), QStringLiteral("TEAM"), true);
    table << Row{QStringLiteral("team medal list pdf"), medalPages, medalSeconds, peakRssMb(), QStringLiteral("-")};
    // The last call left the first list as TEAM; every list returns to EINZEL for the steps after.
    db->exec(QStringLiteral("UPDATE RANGLISTE SET LAYOUT = 'EINZEL'"));

    // The results site: all lists, then the largest list alone, as after a change of it.
    {
        rq::reports::ResultsSite site(*db, work + QStringLiteral("/Ergebnisse"));
        seconds = timed([&] { site.publishAll(); });
        check(QFileInfo::exists(work + QStringLiteral("/Ergebnisse/index.html")), "Ergebnisse: keine Startseite");
        // The site's budgets are for the default event (2 s) and a list of 1,000
        // positions (0.1 s); larger events and lists get theirs in proportion.
        const qint64 positions = count(*db, "RANGPOS");
        // The budget grows with the event beyond 10,000 positions: 50,000 positions give 2 × 5 =
        // 10 s, fewer than 10,000 keep 2 s.
        table << Row{QStringLiteral("publish site"),          positions, seconds, peakRssMb(), QStringLiteral("-"),
                     2.0 * std::max(1.0, positions / 10000.0)};
        // The median of five: one rewrite is short enough for a checkpoint of the WAL to dominate it.
        const auto rewrite = [&](const std::function<void(int)> &change) {
            // Each run applies its change first, untimed, then times only the publishing; the
            // third of the five sorted times is the median.
            QList<double> runs;
            for (int i = 0; i < 5; ++i) {
                change(i);
                runs << timed([&] { site.publishLists({{categories.value(0), 0}}); });
            }
            std::sort(runs.begin(), runs.end());
            return runs.at(2);
        };
        // As after a hand edit in the editor: one position's rank and remark change.
        seconds = rewrite([&](int i) {
            // Runs 0 to 4 change positions 1, 101, 201, 301 and 401, so each publish sees a new
            // change; a list shorter than that number matches no row.
            const QVariantList position = {categories.value(0), 1 + i * 100};
            db->exec(QStringLiteral("UPDATE RANGPOS SET RANG = RANG || '.' WHERE KAT_NR = ? AND KLASSE_NR = 0 AND "
                                    "RANGPOS_NR = ?"),
                     position);
            db->exec(QStringLiteral("UPDATE DETAILBLOCK SET BEMERKUNGEN = 'korrigiert' WHERE KAT_NR = ? AND "
                                    "KLASSE_NR = 0 AND RANGPOS_NR = ?"),
                     position);
        });
        // 0.1 s per 1,000 positions: 2,500 positions give 0.25 s, smaller lists keep 0.1 s.
        table << Row{QStringLiteral("publish largest list"),   largestList, seconds, peakRssMb(), QStringLiteral("-"),
                     0.1 * std::max(1.0, largestList / 1000.0)};
        // Every printed line new, as when a list's order changes from its top.
        seconds = rewrite([&](int) {
            db->exec(QStringLiteral("DELETE FROM DETAILLINE WHERE KAT_NR = ? AND KLASSE_NR = 0"),
                     {categories.value(0)});
        });
        table << Row{QStringLiteral("publish largest list, all lines new"), largestList, seconds, peakRssMb(),
                     QStringLiteral("-")};
    }

    const QString e2vPath = work + QStringLiteral("/Export.e2v");
    seconds = timed([&] { rq::interchange::E2vExport::writeFile(*db, e2vPath); });
    qint64 e2vLines = 0;
    rq::cp1252::forEachLine(e2vPath, [&](const QString &) { ++e2vLines; });
    // The export must write one line per stored PERSON or LEISTUNG row.
    check(e2vLines == stored, "E2V-Export: falsche Zeilenzahl");
    table << Row{QStringLiteral("export e2v"), stored, seconds, peakRssMb(), QStringLiteral("-")};

    const QString backupPath = work + QStringLiteral("/RanBase.sql");
    seconds = timed([&] { rq::tools::SqlBackup::writeFile(*db, backupPath); });
    qint64 backupLines = 0;
    rq::cp1252::forEachLine(backupPath, [&](const QString &) { ++backupLines; });
    qint64 allRows = 0;
    // The backup is expected to hold one line per row of these ten tables.
    for (const char *t : {"IMPORT", "PERSON", "LEISTUNG", "RANGLISTE", "RANGPOS", "DETAILBLOCK", "DETAIL", "DETAILLINE",
                          "VEREIN", "PERSVEREIN"})
        allRows += count(*db, t);
    check(backupLines == allRows, "Sicherung: falsche Zeilenzahl");
    table << Row{QStringLiteral("backup"), backupLines, seconds, peakRssMb(), QStringLiteral("-")};

    // The copy taken before every destructive command.
    QString snapshotName;
    // A name that is not empty means a snapshot was taken.
    seconds = timed([&] { snapshotName = rq::db::Snapshots(*db).take(rq::db::SnapshotReason::SqlWindow); });
    check(!snapshotName.isEmpty(), "Sicherungspunkt: keiner angelegt");
    table << Row{QStringLiteral("snapshot"), allRows, seconds, peakRssMb(), QStringLiteral("-"), 0.5};

    // Restored into a new database on the same target, with its own error list so the import's
    // counted lines are not mixed in.
    auto restored = target.fresh(work + QStringLiteral("/Restore"), op, errors);
    CountingErrorList restoreErrors;
    seconds = timed([&] { rq::tools::SqlRestore(*restored, restoreErrors).restoreFile(backupPath); });
    check(restoreErrors.lines == 0, "Wiederherstellung: Zeilen abgelehnt");
    check(count(*restored, "PERSON") + count(*restored, "LEISTUNG") == stored, "Wiederherstellung: falsche Zeilenzahl");
    check(count(*restored, "DETAIL") == count(*db, "DETAIL"), "Wiederherstellung: falsche Zahl Details");
    // The restore is compared with the bare insert of its own rows (a backup holds
    // more rows than the V2E file: lists, blocks, details).
    const double restoreBase = restoreBaseline(work, backupPath);
    table << Row{QStringLiteral("baseline restore insert"), backupLines, restoreBase, peakRssMb(),
                 QStringLiteral("1.00")};
    // The restore's ratio is against its own baseline, not the V2E one.
    table << Row{QStringLiteral("restore"), backupLines, seconds, peakRssMb(),
                 QString::number(seconds / restoreBase, 'f', 2)};

    // The largest list through its exchange files into another database.
    const int firstList = categories.value(0);
    const QString listBase = work + QStringLiteral("/Liste.txt");
    seconds = timed([&] {
        rq::interchange::RankingListExport(rq::ranking::RankingList::load(*db, op, {firstList, 0}))
            .write(listBase, rq::interchange::ExportKind::Release, 1, QDateTime::currentDateTime());
    });
    // Counts the details of the first category over all its classes.
    const qint64 listRows =
        db->scalar(QStringLiteral("SELECT count(*) FROM DETAIL WHERE KAT_NR = ?"), {firstList}).toLongLong();
    table << Row{QStringLiteral("export ranking list"), listRows, seconds, peakRssMb(), QStringLiteral("-")};
    // A new database on the same target receives the list, and later the club table too.
    auto exchange = target.fresh(work + QStringLiteral("/Austausch"), op, errors);
    seconds = timed([&] {
        rq::interchange::RankingListImport import(*exchange, op);
        import.importFiles({rq::interchange::RankingListExport::filesFor(listBase).constFirst()});
        // The check lies inside the timed part, so its cost counts in the time.
        check(import.loadedLists() == 1, "Ranglisten-Import: Liste nicht geladen");
    });
    check(count(*exchange, "DETAIL") == listRows, "Ranglisten-Import: falsche Zahl Details");
    table << Row{QStringLiteral("import ranking list"), listRows, seconds, peakRssMb(), QStringLiteral("-")};

    // A club list of 100,000 rows as a text table.
    constexpr int kClubs = 100000;
    const QString clubPath = work + QStringLiteral("/VEREIN.txt");
    {
        // A header line, then 100,000 club rows whose VERBAND_ID cycles over 0 to 39; the file is
        // committed before it is imported.
        rq::files::OutputFile clubs(clubPath);
        clubs.write("VEREIN_ID\tPREFIX\tORT\tKANTON\tVERBAND\tVERBAND_ID\r\n");
        for (int i = 1; i <= kClubs; ++i)
            clubs.write(
                rq::cp1252::encode(QStringLiteral("%1\tTV\tOrt %1\tBE\tVerband Zürich\t%2\r\n").arg(i).arg(i % 40)));
        clubs.commit();
    }
    seconds = timed([&] { rq::interchange::TextTableImport(*exchange, op).importFile(clubPath); });
    check(count(*exchange, "VEREIN") == kClubs, "Text-Tabelle: falsche Zeilenzahl");
    table << Row{QStringLiteral("import text table"), kClubs, seconds, peakRssMb(), QStringLiteral("-"), 2.0};

    // The windows on the same event, offscreen.
    if (o.gui) {
        bool failed = false;
        // The windows' rows join the table; their own failure flag is passed back through
        // `failed`.
        for (const GuiTiming &t : runGuiBenchmark(*db, work, firstList, failed))
            table << Row{t.operation, t.rows, t.seconds, peakRssMb(), QStringLiteral("-"), t.budget};
        // An earlier failure is kept even when the windows succeeded.
        g_failed = g_failed || failed;
    }

    return table;
}

// Over budget is reported, not failed: the figures depend on the machine.
void reportOverBudget(const QString &operation, double seconds, double budget)
{
    // A budget of 0 is never reported.
    if (budget > 0 && seconds > budget)
        std::fprintf(stderr, "ÜBER BUDGET: %s %.3f s > %.3g s\n", qPrintable(operation), seconds, budget);
}

// What an operation may take on the server: the V2E import three times, the
// four stations' capture once, everything else twice the time on SQLite.
double serverBudget(const QString &operation, double sqliteSeconds)
{
    // E.g. with 4 s on SQLite the import may take 12 s on the server, the capture 4 s, anything
    // else 8 s; baselines get none.
    if (operation.startsWith(QStringLiteral("baseline")))
        return 0;
    if (operation == QStringLiteral("import v2e"))
        return 3 * sqliteSeconds;
    if (operation.startsWith(QStringLiteral("capture all")))
        return sqliteSeconds;
    return 2 * sqliteSeconds;
}

int runBenchmark(const Options &o)
{
    // The temporary directory is removed when this function returns; with --keep the files stay in
    // that directory.
    QTemporaryDir temp;
    const QString work = o.keep.isEmpty() ? temp.path() : o.keep;
    // The SQLite run always comes first; a server run follows in its own subdirectory.
    Target local;
    const QList<Row> table = runTable(o, local, work);
    QTextStream out(stdout);
    if (!o.server.isSet()) {
        out << "operation\trows\tseconds\tpeak_rss_mb\tratio\tbudget_s\n";
        for (const Row &r : table) {
            out << r.operation << '\t' << r.rows << '\t' << QString::number(r.seconds, 'f', 3) << '\t'
                << QString::number(r.peak, 'f', 1) << '\t' << r.ratio << '\t'
                << (r.budget > 0 ? QString::number(r.budget, 'f', 1) : QStringLiteral("-")) << '\n';
            reportOverBudget(r.operation, r.seconds, r.budget);
        }
    } else {
        // The same table on the server, row by row beside SQLite's.
        Target server(o.server);
        const QString serverWork = work + QStringLiteral("/Server");
        QDir().mkpath(serverWork);
        const QList<Row> onServer = runTable(o, server, serverWork);
        out << "operation\trows\tsqlite_s\tserver_s\tserver_ratio\tserver_budget_s\n";
        // Rows are paired by position, since both runs add the same operations in the same order;
        // the names come from the server run.
        for (qsizetype i = 0; i < table.size() && i < onServer.size(); ++i) {
            const Row &r = table.at(i);
            const Row &s = onServer.at(i);
            const double budget = serverBudget(s.operation, r.seconds);
            out << s.operation << '\t' << s.rows << '\t' << QString::number(r.seconds, 'f', 3) << '\t'
                << QString::number(s.seconds, 'f', 3) << '\t'
                << QString::number(s.seconds / std::max(r.seconds, 1e-6), 'f', 2) << '\t'
                << (budget > 0 ? QString::number(budget, 'f', 3) : QStringLiteral("-")) << '\n';
            // The SQLite row is checked against its own budget, the server row against the budget
            // derived from SQLite's time.
            reportOverBudget(r.operation, r.seconds, r.budget);
            reportOverBudget(s.operation + QStringLiteral(" (Server)"), s.seconds, budget);
        }
    }
    // Peak memory is checked once, at the end, over both runs, and only reported.
    constexpr double kPeakBudgetMb = 150;
    if (peakRssMb() > kPeakBudgetMb)
        std::fprintf(stderr, "ÜBER BUDGET: Speicher %.1f MB > %.0f MB\n", peakRssMb(), kPeakBudgetMb);
    return g_failed ? 1 : 0;
}

}  // namespace

int main(int argc, char *argv[])
{
    // Set before the QApplication is made, so the windows can run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets only for the windows' part; QApplication serves the rest as well.
    QApplication app(argc, argv);
    // Wrong arguments end the program in parse with exit code 2, before anything is measured.
    const Options o = parse(app.arguments());
    try {
        return runBenchmark(o);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "FEHLER: %s\n", e.what());
        return 1;
    }
}
