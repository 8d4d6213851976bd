/*
 * Generates the ranking list of one category in class 0 from the captured data. After confirmation
 * it reads the header row, takes a snapshot if positions already exist, and inside one savepoint
 * deletes the old DETAIL, DETAILBLOCK and RANGPOS rows. Clubs and performances of the category are
 * loaded into hashes, then each person with STATUS_ID 1, in ranking order, gets a RANGPOS row, and
 * their performances get DETAILBLOCK and DETAIL rows placed by placeDetails. The batches are
 * flushed before the savepoint is released and the list is reported as changed.
 */
#include "capture/ListGeneration.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "common/Operator.h"
#include "common/Text.h"
#include "db/Database.h"
#include "db/InsertBatch.h"
#include "db/Snapshots.h"
#include "db/StatementRunner.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace rq::capture {
namespace {

// A missing part leaves no stray blank: joined("", "Bern") gives "Bern".
QString joined(const QString &a, const QString &b)
{
    return (a + u' ' + b).trimmed();
}

}  // namespace

// Ids of six or more digits drop their last five: 1200345 gives 12, while 345 stays 345.
qint64 blockPosition(qint64 disziplinId)
{
    const QString text = QString::number(disziplinId);
    if (text.size() >= 6)
        return text.left(text.size() - 5).toLongLong();
    return disziplinId;
}

// Splits a person's disciplines into numbered blocks of perLine positions, with a new block opened
// when a position passes the current block's end. With perLine 3 and positions 1, 2, 4, 5 the
// places are block 1 at 1 and 2, then block 2 opening at 1 and going on at 2. With perLine 0 only
// the first id opens block 1 and every position stays unchanged.
QList<DetailPlace> placeDetails(const QList<qint64> &disziplinIds, int perLine)
{
    QList<DetailPlace> places;
    int block = 0;
    for (const qint64 id : disziplinIds) {
        const qint64 p = blockPosition(id);
        DetailPlace place;
        // Each id advances the block by at most one; the block == 0 case lets the first id open
        // block 1 even when perLine is 0.
        if ((perLine > 0 || block == 0) && p > qint64(block) * perLine) {
            ++block;
            place.opensBlock = true;
        }
        place.block = block;
        // The position is counted from the start of the current block, which begins after (block -
        // 1) * perLine.
        place.position = int(p - qint64(block - 1) * perLine);
        places.append(place);
    }
    return places;
}

ListGeneration::ListGeneration(db::Database &db, Operator &op)
    : m_db(db)
    , m_op(op)
{
}

bool ListGeneration::run(int kat, const QString &award, const QStringList &titles)
{
    if (m_op.askKeeping(QStringLiteral("Manuell erfasste Ranglistendaten werden durch diese Operation überschrieben"),
                        {Button::Ok, Button::Cancel}, Button::Cancel) != Button::Ok)
        return false;
    // Cleared first, so the header category is empty when no header row is found.
    m_headerCategory = QString();

    QSqlQuery header = m_db.exec(QStringLiteral("select * from RANGLISTE where KAT_NR = ? and KLASSE_NR = 0"), {kat});
    if (!header.next()) {
        m_op.showMessage(MessageKind::Plain,
                         QStringLiteral("Keine Kopfdaten für Rangliste der Kategorie <%1> mit Klasse <0> "
                                        "vorhanden")
                             .arg(kat));
        return false;
    }
    const int headerKat = header.value(QStringLiteral("KAT_NR")).toInt();
    m_headerCategory = QString::number(headerKat);
    // A missing or non-numeric value gives 0, which puts all of a person's details into one block.
    const int perLine =
        int(num::parseInteger(header.value(QStringLiteral("DETAILS_PRO_ZEILE")).toString()).value_or(0));
    header.finish();

    // Positions typed or edited by hand are replaced; the state before can be had back.
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM RANGPOS WHERE KAT_NR = ? AND KLASSE_NR = 0"), {headerKat})
            .toInt() > 0)
        db::Snapshots(m_db).take(db::SnapshotReason::Generation);
    // Everything from here to release belongs to the savepoint; the snapshot above was taken
    // before it.
    db::Savepoint transaction(m_db, QStringLiteral("generate_list"));
    // The list shows one state of the participants, also while stations capture.
    m_db.readOneState();
    m_db.lockList(headerKat, 0);
    const db::StatementRunner runner(m_db, m_op);
    for (const char *table : {"DETAIL", "DETAILBLOCK", "RANGPOS"}) {
        runner.run({QStringLiteral("DELETE FROM %1 WHERE").arg(QLatin1String(table)), QStringLiteral("KAT_NR = ? AND"),
                    QStringLiteral("KLASSE_NR = 0")},
                   {headerKat});
    }

    // The enumerators index the columns of the select below and must follow its column order.
    enum PersonColumn { KatId, PersId, Rang, Name, Vorname, Jahrgang, Total, AwardId, Remark, Prefix, Ort };
    // The order by points, rank and award sets the sequence in which counter numbers the
    // positions.
    QSqlQuery people = m_db.exec(
        QStringLiteral(
            "select KAT_ID, PERS_ID, RANG, NAME, VORNAME, JAHRGANG, ZUSATZ1, AUSZEICHNUNG_ID, BEMERKUNG, PREFIX, ORT "
            "from PERSON where KAT_ID = ? AND STATUS_ID = 1 order by PKT_VAL desc, RANG asc, AUSZEICHNUNG_ID asc"),
        {kat});
    // Clubs and performances of the whole category are read once, not per participant.
    struct Club
    {
        QVariant id, prefix, ort, verband, kanton;
    };
    QHash<qint64, Club> clubs;
    QSqlQuery clubQuery = m_db.exec(
        QStringLiteral("select p.PERS_ID, v.VEREIN_ID, v.PREFIX, v.ORT, v.VERBAND_ID, v.KANTON from PERSVEREIN p, "
                       "VEREIN v where v.VEREIN_ID = p.VEREIN_ID AND KAT_ID = ?"),
        {kat});
    // Keyed by PERS_ID; if a person has several club rows, insert keeps the last one read.
    while (clubQuery.next())
        clubs.insert(clubQuery.value(0).toLongLong(), {clubQuery.value(1).toString(), clubQuery.value(2),
                                                       clubQuery.value(3), clubQuery.value(4), clubQuery.value(5)});
    clubQuery.finish();
    struct Performance
    {
        qint64 diszId;
        QVariant disziplin, performance, extra, points;
    };
    QHash<qint64, QList<Performance>> performances;
    QSqlQuery performanceQuery =
        m_db.exec(QStringLiteral("select PERS_ID, DISZ_ID, DISZIPLIN, ZUSATZ1, ZUSATZ2, ZUSATZ3 from LEISTUNG where "
                                 "KAT_ID = ? AND STATUS_ID = 1 order by PERS_ID, DISZ_ID"),
                  {kat});
    // Rows arrive ordered by person and DISZ_ID, so each person's list is in discipline order when
    // placed.
    while (performanceQuery.next())
        performances[performanceQuery.value(0).toLongLong()].append(
            {performanceQuery.value(1).toLongLong(), performanceQuery.value(2), performanceQuery.value(3),
             performanceQuery.value(4), performanceQuery.value(5)});
    performanceQuery.finish();

    // A refused row ends the generation and takes all of it back.
    const db::RefusalEndsWork refusalEndsWork(m_db);
    db::InsertBatch positions(m_db, QStringLiteral("RANGPOS"),
                              {QStringLiteral("KAT_NR"), QStringLiteral("KLASSE_NR"), QStringLiteral("RANGPOS_NR"),
                               QStringLiteral("RANG"), QStringLiteral("NAME1"), QStringLiteral("NAME2"),
                               QStringLiteral("JAHRGANG"), QStringLiteral("PUNKTE"), QStringLiteral("AUSZEICHNUNG"),
                               QStringLiteral("BEMERKUNGEN"), QStringLiteral("VEREIN"), QStringLiteral("PREFIX"),
                               QStringLiteral("ORT"), QStringLiteral("VEREIN_ID"), QStringLiteral("VERBAND_NR"),
                               QStringLiteral("KANTON")});
    db::InsertBatch blocks(m_db, QStringLiteral("DETAILBLOCK"),
                           {QStringLiteral("KAT_NR"), QStringLiteral("KLASSE_NR"), QStringLiteral("RANGPOS_NR"),
                            QStringLiteral("DETAILBLOCK_NR"), QStringLiteral("NAME1")});
    db::InsertBatch details(m_db, QStringLiteral("DETAIL"),
                            {QStringLiteral("KAT_NR"), QStringLiteral("KLASSE_NR"), QStringLiteral("RANGPOS_NR"),
                             QStringLiteral("DETAILBLOCK_NR"), QStringLiteral("DETAILPOS_NR"),
                             QStringLiteral("DISZIPLIN"), QStringLiteral("LEISTUNG"), QStringLiteral("ZUSATZWERT"),
                             QStringLiteral("PUNKTE"), QStringLiteral("DETAILTEXT")});

    // The count is used only as the progress total.
    const qint64 total =
        m_db.scalar(QStringLiteral("select count(*) from PERSON where KAT_ID = ? AND STATUS_ID = 1"), {kat})
            .toLongLong();
    const auto progress = m_op.progress(QStringLiteral("Rangliste der Kategorie %1 wird erzeugt …").arg(headerKat));
    int counter = 1;
    // A person without performances uses this shared empty list, giving no blocks or details.
    static const QList<Performance> none;
    while (people.next()) {
        progress->advance(counter - 1, total);
        const QVariant katId = people.value(KatId);
        const qint64 persId = people.value(PersId).toLongLong();
        const QString awardId = people.value(AwardId).toString().trimmed();
        QVariant prefix = people.value(Prefix);
        QVariant ort = people.value(Ort);
        QVariant vereinId, verband, kanton;
        // A club row overrides the PERSON row's PREFIX and ORT; without one the club id,
        // association and canton stay null.
        if (const auto club = clubs.constFind(persId); club != clubs.constEnd()) {
            vereinId = club->id;
            prefix = club->prefix;
            ort = club->ort;
            verband = club->verband;
            kanton = club->kanton;
        }
        const QString verein = joined(prefix.toString(), ort.toString());
        // The award text is written only when AUSZEICHNUNG_ID is neither empty nor "0"; otherwise
        // the column is null.
        positions.add({katId, 0, counter, db::textOf(people, Rang), people.value(Name), people.value(Vorname),
                       people.value(Jahrgang), people.value(Total),
                       awardId.isEmpty() || awardId == QStringLiteral("0") ? QVariant() : QVariant(award),
                       people.value(Remark), verein, prefix, ort, vereinId, verband, kanton},
                      counter);

        const auto found = performances.constFind(persId);
        const QList<Performance> &rows = found == performances.constEnd() ? none : *found;
        QList<qint64> ids;
        for (const Performance &d : rows)
            ids << d.diszId;
        // The places run parallel to rows, one per performance and in the same order.
        const QList<DetailPlace> places = placeDetails(ids, perLine);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const DetailPlace &place = places.at(i);
            // Blocks 1 to 4 take their title from titles, empty when the list is shorter; later
            // blocks get no title.
            if (place.opensBlock)
                blocks.add(
                    {katId, 0, counter, place.block, place.block <= 4 ? titles.value(place.block - 1) : QString()},
                    counter);
            const Performance &d = rows.at(i);
            const QString performance = d.performance.toString().trimmed();
            const QString extra = d.extra.toString().trimmed();
            const QString points = d.points.toString().trimmed();
            // The detail text reads like "100m: 12.3 [w] (850)"; the bracketed part is left out
            // when the extra value is empty.
            QString text = d.disziplin.toString() + QStringLiteral(": ") + performance;
            if (!extra.isEmpty())
                text += QStringLiteral(" [") + extra + u']';
            text += QStringLiteral(" (") + points + u')';
            details.add(
                {katId, 0, counter, place.block, place.position, d.disziplin, d.performance, d.extra, d.points, text},
                counter);
        }
        ++counter;
    }
    // Rows still held by the batches are written before the savepoint is released.
    positions.flush();
    blocks.flush();
    details.flush();
    transaction.release();
    // Only after the release is the list reported as changed.
    m_db.listChanged(headerKat, 0);
    m_op.report(QStringLiteral("Rangliste %1-0: %2 erzeugt")
                    .arg(headerKat)
                    .arg(counted(counter - 1, QStringLiteral("Position"), QStringLiteral("Positionen"))));
    return true;
}

}  // namespace rq::capture
