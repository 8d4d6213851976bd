#include "db/Database.h"
#include "db/InsertBatch.h"
#include "support/TestSupport.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace rq;

// Rows of an import go in batches on a server. Rows the engine refuses are
// told for themselves, in the order they were added, and every other row of
// their batch is stored with its values as given, on both engines.
TEST(InsertBatch, RefusedRowsAreToldOnTheirOwnAndTheRestIsStored)
{
    test::TempDatabase temp;
    db::Database &db = *temp.db;
    QList<qint64> stored;
    QList<qint64> refused;
    db::Savepoint transaction(db);
    db::InsertBatch batch(
        db, QStringLiteral("VEREIN"), {QStringLiteral("VEREIN_ID"), QStringLiteral("ORT"), QStringLiteral("VERBAND")},
        [&](qint64 tag) { stored << tag; },
        [&](qint64 tag, const QString &reason) {
            EXPECT_FALSE(reason.isEmpty());
            refused << tag;
            return true;
        });
    const QString odd = QStringLiteral("O'Brien \\n \"Zürich\" {NULL}, ; --\t\n\\.\r");
    // More rows than one batch holds; row 7 repeats a key, row 700 is no number,
    // row 1100 is beyond 32 bits.
    for (int i = 1; i <= 1200; ++i) {
        QVariant id = i;
        if (i == 7)
            id = 6;
        else if (i == 700)
            id = QStringLiteral("sieben");
        else if (i == 1100)
            id = qint64(1) << 31;
        const QString ort = i == 1 ? odd : i == 2 ? QString(50, u'x') : i == 3 ? QString() : QStringLiteral("Ort");
        batch.add({id, ort, i == 4 ? QStringLiteral("") : QStringLiteral("Verband")}, i);
    }
    batch.flush();
    EXPECT_EQ(batch.waiting(), 0);
    transaction.release();

    EXPECT_EQ(refused, (QList<qint64>{7, 700, 1100}));
    EXPECT_EQ(stored.size(), 1197);
    EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end()));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM VEREIN")).toInt(), 1197);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ORT FROM VEREIN WHERE VEREIN_ID = 1")).toString(), odd);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ORT FROM VEREIN WHERE VEREIN_ID = 2")).toString(), QString(40, u'x'));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM VEREIN WHERE VEREIN_ID = 3 AND ORT IS NULL")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM VEREIN WHERE VEREIN_ID = 4 AND VERBAND IS NULL")).toInt(),
              1);
}
