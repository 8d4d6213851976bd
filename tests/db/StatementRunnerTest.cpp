/*
 * Tests how statements are run, shown and reported. db::withValuesWrittenIn puts each bound value
 * into the statement text for display. StatementRunner shows a refused statement that way to the
 * operator and then throws. KeyedUpdate gathers values for one column, keyed by several columns,
 * and writes them on flush. The engine-message helpers turn engine texts into German operator
 * texts, and turn storage or connection faults into errors that end the operation.
 * ScriptedOperator records every message the operator is shown, so a test can check it afterwards.
 */
#include "common/Errors.h"
#include "db/Database.h"
#include "db/StatementRunner.h"
#include "support/ScriptedOperator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace rq;

// Each case pairs a statement and its values with the text an operator sees. Texts are quoted,
// with inner quotes doubled ('O''Brien'). A null is written as NULL and numbers are written bare.
// A '?' inside a quoted literal is no placeholder and is left alone.
TEST(StatementRunner, ValuesWrittenIn)
{
    // sql holds '?' placeholders, values fills them in order, and shown is the expected display
    // text.
    const struct
    {
        const char *sql;
        QVariantList values;
        const char *shown;
    } cases[] = {
        {"UPDATE RANGPOS SET RANG = ?\nWHERE KAT_NR = ?",
         {QStringLiteral("1"), 12},
         "UPDATE RANGPOS SET RANG = '1'\nWHERE KAT_NR = 12"},
        {"SET A = ?, B = ?, C = ?",
         {QStringLiteral("O'Brien"), QVariant(), 412.5},
         "SET A = 'O''Brien', B = NULL, C = 412.5"},
        {"WHERE X = '?' AND Y = ?", {7}, "WHERE X = '?' AND Y = 7"},
        // A number with a fraction exactly, so that the statement stores the value itself.
        {"SET D = ?, E = ?, F = ?",
         {0.1 + 0.2, 1e-300, QStringLiteral("C:\\Daten")},
         "SET D = 0.30000000000000004, E = 1e-300, F = 'C:\\Daten'"},
        {"SET A = ?", {}, "SET A = ?"},
    };
    // In the last case there are no values, so its placeholder stays a bare '?'. In the fourth
    // case backslashes in a text are kept as they are, not escaped. The case's SQL is streamed on
    // failure to name the case.
    for (const auto &c : cases)
        EXPECT_EQ(db::withValuesWrittenIn(QString::fromUtf8(c.sql), c.values), QString::fromUtf8(c.shown)) << c.sql;
}

// The statement is passed as a list of lines. On a refusal those lines are joined with a newline
// and shown with the values written in, prefixed by "Fehler: ".
TEST(StatementRunner, ARefusedStatementIsShownWithItsValuesThenThrown)
{
    test::TempDatabase temp;
    test::ScriptedOperator op;
    // The runner holds the database and the operator; run returns the number of changed rows.
    const db::StatementRunner runner(*temp.db, op);
    // The first insert stores the list (3, 0) and reports one changed row.
    EXPECT_EQ(runner.run({QStringLiteral("INSERT INTO RANGLISTE (KAT_NR, KLASSE_NR)"), QStringLiteral("VALUES (?, ?)")},
                         {3, 0}),
              1);
    // The same (3, 0) again is refused by the engine, so run throws EngineError after showing it.
    EXPECT_THROW(
        runner.run({QStringLiteral("INSERT INTO RANGLISTE (KAT_NR, KLASSE_NR)"), QStringLiteral("VALUES (?, ?)")},
                   {3, 0}),
        EngineError);
    // Exactly one message is expected: the successful first run showed the operator nothing.
    EXPECT_EQ(op.messages,
              QStringList{QStringLiteral("Fehler: INSERT INTO RANGLISTE (KAT_NR, KLASSE_NR)\nVALUES (3, 0)")});
}

// Many rows to a statement: every text arrives as it was given, whatever
// characters it holds; empty text and no text are stored as NULL. Each text
// goes to two rows in a statement of its own, so that a text the statement
// garbles is not mended by the row-by-row retry of a refused statement.
TEST(StatementRunner, AKeyedUpdateStoresEveryTextAsGiven)
{
    test::TempDatabase temp;
    db::Database &db = *temp.db;
    test::ScriptedOperator op;
    // The texts hold backslashes, double and single quotes, braces, the word NULL and a non-ASCII
    // letter. The last two, QString() and "", are the empty cases that must end up as NULL.
    const QStringList texts = {QStringLiteral("Kranz"),
                               QStringLiteral("C:\\Daten"),
                               QStringLiteral("Daten\\"),
                               QStringLiteral("\"gold\""),
                               QStringLiteral("O'Brien, {1}"),
                               QStringLiteral("NULL"),
                               QStringLiteral("Zürich"),
                               QString(),
                               QStringLiteral("")};
    const db::StatementRunner runner(db, op);
    // The named savepoint holds all updates in one transaction, and release at the end commits
    // them.
    db::Savepoint transaction(db, QStringLiteral("test"));
    for (int nr = 1; nr <= texts.size(); ++nr) {
        // Each text gets two fresh rows, at positions nr and 100 + nr, both holding 'alt'. A row
        // the update misses keeps 'alt' and fails the comparison.
        for (const int position : {nr, 100 + nr})
            db.exec(QStringLiteral(
                        "INSERT INTO RANGPOS (KAT_NR, KLASSE_NR, RANGPOS_NR, AUSZEICHNUNG) VALUES (1, 0, ?, 'alt')"),
                    {position});
        // The update sets AUSZEICHNUNG on RANGPOS, picking rows by the key columns in this order.
        // A fresh KeyedUpdate per text keeps each text in a statement of its own.
        db::KeyedUpdate update(runner, QStringLiteral("RANGPOS"), QStringLiteral("AUSZEICHNUNG"),
                               {QStringLiteral("KLASSE_NR"), QStringLiteral("KAT_NR"), QStringLiteral("RANGPOS_NR")});
        // The key values follow the column order above: KLASSE_NR 0, KAT_NR 1, RANGPOS_NR nr.
        update.add(texts.at(nr - 1), {0, 1, nr});
        update.add(texts.at(nr - 1), {0, 1, 100 + nr});
        // flush writes both added rows.
        update.flush();
    }
    transaction.release();
    for (int nr = 1; nr <= texts.size(); ++nr) {
        for (const int position : {nr, 100 + nr}) {
            const QVariant stored =
                db.scalar(QStringLiteral("SELECT AUSZEICHNUNG FROM RANGPOS WHERE RANGPOS_NR = ?"), {position});
            // isEmpty is true for both QString() and "", so both must read back as NULL.
            if (texts.at(nr - 1).isEmpty())
                EXPECT_TRUE(stored.isNull()) << position;
            else
                EXPECT_EQ(stored.toString().toStdString(), texts.at(nr - 1).toStdString());
        }
    }
    // No operator message means no statement was refused. So no text reached the table through the
    // row-by-row retry.
    EXPECT_TRUE(op.messages.isEmpty()) << op.messages.join(u'\n').toStdString();
}

TEST(EngineMessages, CommonFailuresAreSaidInGermanWithTheEngineTextAfter)
{
    // Each common failure of the engine, as the engine writes it, and how the
    // operator's text starts; the engine's text follows in brackets.
    const struct
    {
        // The engine's text, as SQLite or the server writes it.
        const char *engine;
        const char *german;  // nullptr: no common failure, the text stays as it is
    } cases[] = {
        {"UNIQUE constraint failed: LEISTUNG.KAT_ID, LEISTUNG.PERS_ID", "Ein Datensatz mit diesem Schlüssel ist schon"},
        {"NOT NULL constraint failed: PERSON.KAT_ID", "Ein Pflichtfeld ist leer"},
        {"FOREIGN KEY constraint failed", "Der Datensatz verweist auf einen fehlenden Datensatz"},
        {"near \"selec\": syntax error", "Die SQL-Anweisung ist fehlerhaft"},
        {"no such table: CLUBS", "Diese Tabelle gibt es nicht"},
        {"no such column: NAMEN", "Dieses Feld gibt es nicht"},
        {"database is locked", "Die Datenbank ist von einem anderen Programm gesperrt"},
        {"database or disk is full", "Der Datenträger ist voll"},
        {"Ganzzahl ausserhalb des Bereichs", nullptr},
        {"near \"x\": something else", nullptr},
    };
    // For texts the table does not know, germanEngineText returns the text unchanged. For known
    // ones it returns the German start and then " (" + engine text + ")".
    for (const auto &c : cases) {
        const QString engine = QString::fromUtf8(c.engine);
        const QString shown = db::germanEngineText(engine);
        if (!c.german) {
            EXPECT_EQ(shown, engine);
            continue;
        }
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.german))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral(" (") + engine + u')')) << shown.toStdString();
    }

    // The real engine's texts are the ones the table knows.
    test::TempDatabase temp;
    // This stored (3, 0) makes the repeated insert below collide on its key.
    temp.db->exec(QStringLiteral("INSERT INTO RANGLISTE (KAT_NR, KLASSE_NR) VALUES (3, 0)"));
    // failureOf returns the thrown message, or a null QString when nothing was thrown, so the
    // startsWith checks below then fail.
    const auto failureOf = [&](const QString &sql) {
        try {
            temp.db->exec(sql);
        } catch (const EngineError &e) {
            return e.message();
        }
        return QString();
    };
    // The German text, then the engine's own.
    const bool server = test::onServer();
    // On the server the engine's text begins with "dup…" and on SQLite with "UNIQUE…". The German
    // start is the same on both engines.
    EXPECT_TRUE(
        failureOf(QStringLiteral("INSERT INTO RANGLISTE (KAT_NR, KLASSE_NR) VALUES (3, 0)"))
            .startsWith(server ? QStringLiteral("Ein Datensatz mit diesem Schlüssel ist schon vorhanden (dup")
                               : QStringLiteral("Ein Datensatz mit diesem Schlüssel ist schon vorhanden (UNIQUE")));
    EXPECT_TRUE(
        failureOf(QStringLiteral("selec * from RANGLISTE"))
            .startsWith(server ? QStringLiteral("Die SQL-Anweisung ist fehlerhaft (syntax error at or near")
                               : QStringLiteral("Die SQL-Anweisung ist fehlerhaft (near \"selec\": syntax error")));
    // The LEISTUNG row names ids 9 that no stored row has, so both engines refuse it as a missing
    // reference.
    EXPECT_TRUE(
        failureOf(QStringLiteral("INSERT INTO LEISTUNG (KAT_ID, PERS_ID, DISZ_ID, STATUS_ID, IMPORT_ID, ZEILENTYP_ID) "
                                 "VALUES (9, 9, 1, 0, 1, 1)"))
            .startsWith(QStringLiteral("Der Datensatz verweist")));
}

// A failure of the storage or of the connection ends the whole operation,
// whatever shape the driver gives it; a refused row does not. The errors are
// built as QtSql's drivers build them.
TEST(EngineMessages, FaultsOfTheStorageAndTheConnectionEndTheOperation)
{
    // A broken connection's text as the driver builds it, spread over lines and ending in "()"
    // with no SQLSTATE. The expected message keeps only its first line.
    const QString lost = QStringLiteral("server closed the connection unexpectedly\n\tThis probably means the server "
                                        "terminated abnormally\n\tbefore or while processing the request.\n()");
    // Each case names the situation, the error as a driver builds it, and the exact message
    // expected.
    const struct
    {
        const char *what;
        QSqlError error;
        const char *says;  // nullptr: a refusal, no fault
    } cases[] = {
        {"full file",
         QSqlError(QStringLiteral("Unable to fetch row"), QStringLiteral("database or disk is full"),
                   QSqlError::StatementError, QStringLiteral("13")),
         "Der Datenträger ist voll. Der Vorgang wurde abgebrochen, seine Änderungen wurden zurückgenommen "
         "(Meldung der Datenbank: database or disk is full)"},
        {"duplicate key",
         QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                   QStringLiteral("ERROR:  duplicate key value violates unique constraint \"x\"\n"
                                  "DETAIL:  Key (kat_nr)=(3) already exists.\n(23505)"),
                   QSqlError::StatementError, QStringLiteral("23505")),
         nullptr},
        {"server shut down",
         QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                   QStringLiteral("FATAL:  terminating connection due to administrator command\n"
                                  "(57P01)"),
                   QSqlError::StatementError, QStringLiteral("57P01")),
         "Der Datenbankserver ist nicht verfügbar. Der Vorgang wurde abgebrochen, seine Änderungen wurden "
         "zurückgenommen (Meldung der Datenbank: terminating connection due to administrator command)"},
        {"connection broken",
         QSqlError(QStringLiteral("QPSQL: Unable to create query"), lost, QSqlError::StatementError, QString()),
         "Die Verbindung zum Datenbankserver ist unterbrochen. Der Vorgang wurde abgebrochen, seine Änderungen "
         "wurden zurückgenommen (Meldung der Datenbank: server closed the connection unexpectedly)"},
        {"connection closed since", QSqlError(),
         "Keine Verbindung zur Datenbank. Der Vorgang wurde abgebrochen, seine Änderungen wurden zurückgenommen"},
        {"no connection made",
         QSqlError(QStringLiteral("QPSQL: Unable to connect"),
                   QStringLiteral("connection to server failed: No such file or directory"), QSqlError::ConnectionError,
                   QString()),
         "Keine Verbindung zur Datenbank. Der Vorgang wurde abgebrochen, seine Änderungen wurden zurückgenommen "
         "(Meldung der Datenbank: connection to server failed: No such file or directory)"},
    };
    // A fault must be recognised, worded exactly as given, and make refusalReason throw
    // StorageError. In the server-shutdown case the "FATAL:  " prefix and the "(57P01)" line are
    // dropped from the bracket. A default QSqlError gives the no-connection message with no
    // bracket at all. The duplicate key is a refusal, and its reason is the German key text.
    for (const auto &c : cases) {
        EXPECT_EQ(db::isStorageFault(c.error), c.says != nullptr) << c.what;
        if (c.says) {
            EXPECT_EQ(db::storageFaultMessage(c.error), QString::fromUtf8(c.says)) << c.what;
            EXPECT_THROW(db::refusalReason(c.error), db::StorageError) << c.what;
        } else {
            // The one refusal case is the duplicate key, so its reason must start with the German
            // key text.
            EXPECT_TRUE(db::refusalReason(c.error).startsWith(QStringLiteral("Ein Datensatz mit diesem Schlüssel")))
                << c.what;
        }
    }
}
