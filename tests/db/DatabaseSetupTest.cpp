/*
 * Checks that DatabaseSetup, driven through the fixture's start helper, finds or makes the data
 * directory from the alias file, creates only missing tables, sets damaged tables and files aside,
 * lists referential rules on a maintenance start and brings older tables up to the current form.
 * Each test gets a fresh temporary home, and on the server run a separate database that the
 * destructor drops. The scripted operator collects messages, the recording error list collects
 * listed lines, and restoreOffers counts calls of the callback passed to run. Tests that start
 * twice open the first database in an inner block so it is closed before the second start.
 */
#include "common/Errors.h"
#include "common/IniFile.h"
#include "db/Database.h"
#include "db/DatabaseSetup.h"
#include "db/TableDefs.h"
#include "support/ScriptedOperator.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rq;
using rq::db::Database;
using rq::db::DatabaseSetup;

// In the server's run of the suite the tables live in a database of their
// own on the test server; the data directory keeps the station's files.
class DatabaseSetupTest : public ::testing::Test
{
protected:
    // Drops the server database only when one was created; on the file run server stays unset and
    // nothing is dropped.
    ~DatabaseSetupTest() override
    {
        if (server.isSet())
            test::dropServerDatabase(server);
    }

    // A default ServerSettings is unset, so start never calls useServer and the setup works on the
    // database file in the data directory.
    db::ServerSettings server = test::onServer() ? test::createServerDatabase() : db::ServerSettings();
    QTemporaryDir home;
    QString aliasFile = home.filePath(QStringLiteral("config/RANBASE.cfg"));
    // The trailing slash matters: the first test expects the alias file to store exactly this
    // string.
    QString dataDir = home.filePath(QStringLiteral("prog/Daten/"));
    test::ScriptedOperator op;
    test::RecordingErrorList errors;
    // Counts calls of the callback passed to run, so tests can tell on which starts the setup
    // offered it.
    int restoreOffers = 0;

    // Builds a new DatabaseSetup on every call, so nothing carries over between starts except what
    // is on disk or on the server; a nonzero rebuildId asks for the maintenance run.
    std::unique_ptr<Database> start(int rebuildId = 0)
    {
        DatabaseSetup setup(op, errors);
        if (server.isSet())
            setup.useServer(server);
        // Resolves the directory from the alias file, falling back to dataDir and creating it,
        // before run opens the database there.
        const QString dir = DatabaseSetup::locateDataDirectory(aliasFile, dataDir);
        return setup.run(dir, rebuildId, [this](Database &) { ++restoreOffers; });
    }
};

TEST_F(DatabaseSetupTest, FirstStartCreatesEverythingSecondStartNothing)
{
    {
        auto db = start();
        ASSERT_TRUE(db);
        EXPECT_TRUE(QFileInfo(dataDir).isDir());
        for (const db::TableDef &t : db::tableDefs())
            EXPECT_TRUE(db->tableExists(t.name)) << t.name.toStdString();
        // The one rule, LEISTUNG_PERSON, in its ten lines.
        EXPECT_EQ(DatabaseSetup::constraintListing(*db, *db::findTable(QStringLiteral("LEISTUNG"))).size(), 10);
    }
    // The callback fired once, on the start that had to create the tables.
    EXPECT_EQ(restoreOffers, 1);
    // The first start records the chosen directory in the alias file under RANBASE/PATH.
    EXPECT_EQ(IniFile(aliasFile).readString(QStringLiteral("RANBASE"), QStringLiteral("PATH")), dataDir);

    auto again = start();
    // A second start with every table present neither calls the callback again nor sends the
    // operator any message.
    EXPECT_EQ(restoreOffers, 1);
    EXPECT_TRUE(op.messages.isEmpty()) << op.messages.join(u'\n').toStdString();
}

TEST_F(DatabaseSetupTest, OnlyTheMissingTableIsCreated)
{
    {
        auto db = start();
        // A row in RANGLISTE shows that tables which still exist keep their data while the dropped
        // VEREIN is made anew.
        db->exec(QStringLiteral("INSERT INTO RANGLISTE (KAT_NR, KLASSE_NR) VALUES (1, 0)"));
        db->exec(QStringLiteral("DROP TABLE VEREIN"));
    }
    auto db = start();
    // The missing table makes the second start call the callback too, bringing the count to 2.
    EXPECT_EQ(restoreOffers, 2);
    EXPECT_TRUE(db->tableExists(QStringLiteral("VEREIN")));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM RANGLISTE")).toInt(), 1);
    EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(DatabaseSetupTest, QuotedAliasPathIsUsedWithoutQuotes)
{
    // The space in the name is why the alias value is written with quotes.
    const QString elsewhere = home.filePath(QStringLiteral("anders wo"));
    QDir().mkpath(QFileInfo(aliasFile).absolutePath());
    IniFile(aliasFile).writeString(QStringLiteral("RANBASE"), QStringLiteral("PATH"), u'"' + elsewhere + u'"');
    // The quotes are stripped and a trailing slash appended; the directory is created there and
    // the default dataDir is never made.
    EXPECT_EQ(DatabaseSetup::locateDataDirectory(aliasFile, dataDir), elsewhere + u'/');
    EXPECT_TRUE(QFileInfo(elsewhere).isDir());
    EXPECT_FALSE(QFileInfo::exists(dataDir));
}

TEST_F(DatabaseSetupTest, DirectoryThatCannotBeCreatedIsReported)
{
    // A plain file named datei makes datei/Daten impossible to create as a directory.
    test::writeBytes(home.filePath(QStringLiteral("datei")), "x");
    const QString bad = home.filePath(QStringLiteral("datei/Daten/"));
    try {
        DatabaseSetup::locateDataDirectory(aliasFile, bad);
        // Reached only if locateDataDirectory returns instead of throwing.
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Verzeichnis ") + bad + QStringLiteral(" kann nicht erstellt werden"));
    }
}

TEST_F(DatabaseSetupTest, MaintenanceListsTheRulesWithoutShowingTheList)
{
    start();
    // Set before the maintenance start; the check below shows that listing the rules leaves the
    // list hidden.
    errors.visible = false;
    auto db = start(1);
    const QStringList leistung = DatabaseSetup::constraintListing(*db, *db::findTable(QStringLiteral("LEISTUNG")));
    // One rule gives nine lines followed by an empty string as separator.
    EXPECT_EQ(leistung,
              QStringList({QStringLiteral("RI Number: 1"), QStringLiteral("RI Name: LEISTUNG_PERSON"),
                           QStringLiteral("RI Type: DEPENDENT"), QStringLiteral("RI Other Table Name: PERSON.db"),
                           QStringLiteral("RI Modify Qualifier: CASCADE"), QStringLiteral(", rintRESTRICT"),
                           QStringLiteral("RI Fields in Linking Key: 2"),
                           QStringLiteral("RI Key Field Numbers in Table: 1, 2"),
                           QStringLiteral("RI Key Field Numbers in Other Table: 1, 2"), QString()}));
    // PERSON lists the same rule as its master; the other tables list nothing.
    EXPECT_EQ(errors.lines.size(), 20);
    // Index 2 is the third line of the first block, PERSON's, seen from the master side; index 12
    // is the same line in the second block, LEISTUNG's.
    EXPECT_EQ(errors.lines.at(2), QStringLiteral("RI Type: MASTER"));
    EXPECT_EQ(errors.lines.at(12), QStringLiteral("RI Type: DEPENDENT"));
    EXPECT_FALSE(errors.visible);
    // The maintenance start does not call the callback; only the first start counted.
    EXPECT_EQ(restoreOffers, 1);
}

TEST_F(DatabaseSetupTest, DamagedTableIsKeptAsideNotOverwritten)
{
    {
        auto db = start();
        // LEISTUNG is dropped first because it refers to PERSON; its absence also makes the second
        // start call the callback.
        db->exec(QStringLiteral("DROP TABLE LEISTUNG"));
        db->exec(QStringLiteral("DROP TABLE PERSON"));
        // PERSON comes back with too few columns, so the setup finds it does not fit the
        // definition.
        db->exec(QStringLiteral("CREATE TABLE PERSON (KAT_ID INTEGER, PERS_ID INTEGER, NAME TEXT)"));
        db->exec(QStringLiteral("INSERT INTO PERSON VALUES (1, 2, 'Alt')"));
    }
    auto db = start();
    ASSERT_TRUE(db);
    EXPECT_EQ(restoreOffers, 2);
    // Exactly one warning, the one about the damaged data set aside.
    ASSERT_EQ(op.messages.size(), 1);
    EXPECT_TRUE(op.messages.first().startsWith(QStringLiteral("Warnung: Beschädigte Daten")));
    // The old table is kept under a name starting with PERSON_ALT_ and still holds its row.
    const QStringList aside = db->tableNames().filter(QStringLiteral("PERSON_ALT_"));
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT NAME FROM %1").arg(aside.first())).toString(), QStringLiteral("Alt"));
    // After setup both the rebuilt PERSON and the recreated LEISTUNG match their definitions.
    EXPECT_EQ(DatabaseSetup::inspect(*db, *db::findTable(QStringLiteral("PERSON"))), db::TableState::Fits);
    EXPECT_EQ(DatabaseSetup::inspect(*db, *db::findTable(QStringLiteral("LEISTUNG"))), db::TableState::Fits);
}

TEST_F(DatabaseSetupTest, WhereDamagedDataWentIsToldAlsoWhenALaterStepFails)
{
    if (test::onServer())
        GTEST_SKIP() << "Damaged files are a matter of the database file";
    {
        auto db = start();
        db->exec(QStringLiteral("DROP TABLE VEREIN"));
        // VEREIN with a single TEXT column does not fit the definition and will be set aside.
        db->exec(QStringLiteral("CREATE TABLE VEREIN (VEREIN_ID TEXT)"));
        // A performance without its participant makes the rule LEISTUNG_PERSON fail later on.
        db->exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        // PERS_ID 1 has no row in PERSON, which is what breaks LEISTUNG_PERSON.
        db->exec(QStringLiteral("INSERT INTO LEISTUNG (KAT_ID, PERS_ID, DISZ_ID, STATUS_ID, IMPORT_ID, ZEILENTYP_ID) "
                                "VALUES (1, 1, 1, 0, 1, 1)"));
    }
    auto db = start();
    // The rule failure comes first, yet the warning naming the VEREIN_ALT_ table still follows it.
    ASSERT_EQ(op.messages.size(), 2) << op.messages.join(u'\n').toStdString();
    EXPECT_TRUE(op.messages.at(0).startsWith(QStringLiteral("Ranquill: Die Regel LEISTUNG_PERSON")));
    EXPECT_TRUE(op.messages.at(1).startsWith(QStringLiteral("Warnung: Beschädigte Daten")));
    EXPECT_TRUE(op.messages.at(1).contains(QStringLiteral("VEREIN_ALT_")));
    // No table is missing here, so the second start makes no further call of the callback.
    EXPECT_EQ(restoreOffers, 1);
}

TEST_F(DatabaseSetupTest, CorruptFileIsKeptAsideAndANewDatabaseMade)
{
    if (test::onServer())
        GTEST_SKIP() << "Damaged files are a matter of the database file";
    QDir().mkpath(dataDir);
    // 8192 bytes of one letter are not a usable database file.
    const QByteArray garbage(8192, 'x');
    test::writeBytes(Database::fileIn(dataDir), garbage);
    auto db = start();
    ASSERT_TRUE(db && db->isOpen());
    EXPECT_TRUE(db->tableExists(QStringLiteral("PERSON")));
    // The broken file is renamed to match *.defekt-* rather than overwritten, its bytes unchanged,
    // and the operator's message names it.
    const QStringList kept = QDir(dataDir).entryList({QStringLiteral("*.defekt-*")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(test::readBytes(dataDir + kept.first()), garbage);
    ASSERT_EQ(op.messages.size(), 1);
    EXPECT_TRUE(op.messages.first().contains(kept.first()));
}

TEST_F(DatabaseSetupTest, TablesOfAnOlderVersionGetTheWholeNumberRuleAndKeepTheirRows)
{
    if (test::onServer())
        GTEST_SKIP() << "Only database files of older versions exist";
    {
        auto db = start();
        // Import 3 is the one the PERSON and LEISTUNG rows below refer to.
        db->exec(QStringLiteral("INSERT INTO IMPORT (IMPORT_ID, QUELLE) VALUES (3, 'FILE')"));
        db->exec(QStringLiteral("INSERT INTO PERSON (KAT_ID, PERS_ID, STATUS_ID, IMPORT_ID, ZEILENTYP_ID) "
                                "VALUES (1, 1, 0, 3, 2)"));
        db->exec(QStringLiteral("INSERT INTO LEISTUNG (KAT_ID, PERS_ID, DISZ_ID, STATUS_ID, IMPORT_ID, ZEILENTYP_ID) "
                                "VALUES (1, 1, 1, 0, 3, 1)"));
        // Tables as an older version made them: without the rule, one holding a number beyond 32 bits.
        for (const char *table : {"IMPORT", "PERSON", "VEREIN"}) {
            const db::TableDef *def = db::findTable(QString::fromLatin1(table));
            // The first statement from createTableSql is the CREATE TABLE; removing the _32BIT
            // CHECK clauses gives the older form.
            QString sql = db::createTableSql(*def).first();
            sql.replace(QRegularExpression(QStringLiteral(" CONSTRAINT \\w+_32BIT CHECK \\([^)]*\\)")), QString());
            sql.replace(QStringLiteral("CREATE TABLE %1 ").arg(def->name), QStringLiteral("CREATE TABLE ALT "));
            // Foreign key checks are off during the copy, drop and rename so dropping the original
            // does not act on the rows that refer to it.
            db->exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
            db->exec(sql);
            db->exec(QStringLiteral("INSERT INTO ALT SELECT * FROM %1").arg(def->name));
            db->exec(QStringLiteral("DROP TABLE %1").arg(def->name));
            db->exec(QStringLiteral("ALTER TABLE ALT RENAME TO %1").arg(def->name));
            db->exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        }
        // Imports up to 7 were numbered; 4 to 7 are deleted.
        db->exec(QStringLiteral("UPDATE sqlite_sequence SET seq = 7 WHERE name = 'IMPORT'"));
        // 4294967296 is 2^32, a value the 32-bit rule would reject, so VEREIN cannot take the
        // rule.
        db->exec(QStringLiteral("INSERT INTO VEREIN (VEREIN_ID) VALUES (4294967296)"));
    }
    auto db = start();
    ASSERT_TRUE(db);
    // Looks in the stored CREATE statement of a table for a _32BIT constraint.
    const auto rule = [&](const char *table) {
        return db->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {QLatin1String(table)})
            .toString()
            .contains(QStringLiteral("_32BIT"));
    };
    EXPECT_TRUE(rule("IMPORT"));
    EXPECT_TRUE(rule("PERSON"));
    // VEREIN keeps its old form, and that is the only line reported.
    EXPECT_FALSE(rule("VEREIN"));
    EXPECT_EQ(errors.lines.size(), 1);
    EXPECT_TRUE(errors.lines.value(0).startsWith(QStringLiteral("Tabelle VEREIN behält ihre alte Form: ")));
    // Rows, the reference of LEISTUNG and the import numbering are as before.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM PERSON")).toInt(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT \"table\" FROM pragma_foreign_key_list('LEISTUNG')")).toString(),
              QStringLiteral("PERSON"));
    // An empty foreign key check means no row lost its referenced row in the rebuild.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM pragma_foreign_key_check")).toInt(), 0);
    db->exec(QStringLiteral("INSERT INTO IMPORT (QUELLE) VALUES ('FILE')"));
    // The new import gets 8, one past the kept sequence of 7, not 4 after the highest remaining
    // row 3.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT max(IMPORT_ID) FROM IMPORT")).toInt(), 8);
    // 2147483648 is one past the largest signed 32-bit value, so the new rule rejects it.
    EXPECT_THROW(db->exec(QStringLiteral("UPDATE PERSON SET KAT_ID = 2147483648")), EngineError);
}

// A server database set up by an earlier version gets the rule functions of
// this one at the next start.
TEST_F(DatabaseSetupTest, ARuleFunctionOfAnEarlierVersionIsMadeAnew)
{
    if (!test::onServer())
        GTEST_SKIP() << "The rules of a database file are triggers of their own";
    // Puts in place a rule function that handles only NAME, standing for one left by an earlier
    // version.
    start()->exec(QStringLiteral("CREATE OR REPLACE FUNCTION PERSON_TEXT_RULES() RETURNS trigger LANGUAGE plpgsql AS "
                                 "$$ BEGIN NEW.NAME := NULLIF(substr(NEW.NAME, 1, 40), ''); RETURN NEW; END $$"));
    auto db = start();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT prosrc FROM pg_proc WHERE proname = 'person_text_rules'")).toString(),
              db::ruleFunctionBodyPostgres(*db::findTable(QStringLiteral("PERSON"))));
    // An empty VORNAME becoming NULL shows the current function is the one running, since the
    // replaced one left VORNAME alone.
    db->exec(QStringLiteral("INSERT INTO PERSON (KAT_ID, PERS_ID, STATUS_ID, IMPORT_ID, ZEILENTYP_ID, VORNAME) "
                            "VALUES (1, 1, 0, 1, 2, '')"));
    EXPECT_TRUE(db->scalar(QStringLiteral("SELECT VORNAME IS NULL FROM PERSON")).toBool());
}
