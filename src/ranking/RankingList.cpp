/*
 * Holds one ranking list, named by its category and class key. load reads the list's RANGLISTE row
 * into m_header, and the text accessors read fields of that record as it was at the last reload.
 * positions reads the list's RANGPOS rows, adds their numeric values and sorts them; maxPosition
 * queries the highest position number.
 */
#include "ranking/RankingList.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "db/Database.h"
#include "ranking/RankingRules.h"

#include <QSqlQuery>

namespace rq::ranking {
namespace {

std::optional<double> realOrMissing(const QString &text)
{
    // A null text, a NULL in the table, gives no value; an empty but non-null text still goes to
    // leadingReal.
    if (text.isNull())
        return std::nullopt;
    return num::leadingReal(text);
}

}  // namespace

RankingList::RankingList(db::Database &db, Operator &op, ListKey key)
    : m_db(&db)
    , m_op(&op)
    , m_key(key)
{
}

RankingList RankingList::load(db::Database &db, Operator &op, ListKey key)
{
    // Throws the same Error as reload when the list has no RANGLISTE row.
    RankingList list(db, op, key);
    list.reload();
    return list;
}

void RankingList::reload()
{
    QSqlQuery q = m_db->exec(QStringLiteral("SELECT * FROM RANGLISTE WHERE KAT_NR = ? AND KLASSE_NR = ?"),
                             {m_key.kat, m_key.klasse});
    if (!q.next())
        throw Error(
            QStringLiteral("Rangliste mit Kat. %1 und Klasse %2 nicht vorhanden").arg(m_key.kat).arg(m_key.klasse));
    // Only the first matching row is kept.
    m_header = q.record();
}

QString RankingList::text(const QString &field) const
{
    // A field the record lacks, or a NULL one, gives empty text.
    return m_header.value(field).toString();
}

QString RankingList::layout() const
{
    return text(QStringLiteral("LAYOUT"));
}

QString RankingList::detailsPerLine() const
{
    return text(QStringLiteral("DETAILS_PRO_ZEILE"));
}

QString RankingList::captionLine() const
{
    // trimmed only drops outer spaces: kat 3 with SPARTE_D "Turnen" and the rest empty gives
    // "Kategorie 3 - Turnen", while an empty middle part leaves a double space inside.
    return (QStringLiteral("Kategorie ") + QString::number(m_key.kat) + QStringLiteral(" - ") +
            text(QStringLiteral("SPARTE_D")) + u' ' + text(QStringLiteral("KATEGORIE_D")) + u' ' +
            text(QStringLiteral("KLASSE_D")))
        .trimmed();
}

QList<Position> RankingList::positions(const SortSettings &sort) const
{
    // Follows the column order of the SELECT below.
    enum Column { Number, Rank, Name1, Name2, Jahrgang, Verein, Kanton, Points, Award };
    QList<Position> rows;
    m_db->forEachRow(QStringLiteral("SELECT RANGPOS_NR, RANG, NAME1, NAME2, JAHRGANG, VEREIN, KANTON, PUNKTE, "
                                    "AUSZEICHNUNG FROM RANGPOS WHERE KAT_NR = ? AND KLASSE_NR = ?"),
                     {m_key.kat, m_key.klasse}, [&rows](const db::PreparedStatement::Row &row) {
                         Position p;
                         p.number = row.text(Number).toInt();
                         p.rank = row.text(Rank);
                         p.name1 = row.text(Name1);
                         p.name2 = row.text(Name2);
                         p.jahrgang = row.text(Jahrgang);
                         p.verein = row.text(Verein);
                         p.kanton = row.text(Kanton);
                         p.points = row.text(Points);
                         p.award = row.text(Award);
                         p.pointsValue = realOrMissing(p.points);
                         p.ageValue = realOrMissing(p.jahrgang);
                         // rankValue is left unset for a NULL rank.
                         if (!p.rank.isNull())
                             p.rankValue = num::leadingInteger(p.rank);
                         rows.append(p);
                     });
    // The query has no ORDER BY; the order comes from sortPositions alone.
    sortPositions(rows, sort);
    return rows;
}

int RankingList::maxPosition() const
{
    // MAX over no rows is NULL, and toInt turns that into 0 for a list without positions.
    return m_db
        ->scalar(QStringLiteral("SELECT MAX(RANGPOS_NR) as MAXPOS FROM RANGPOS WHERE KAT_NR = ? AND KLASSE_NR = ?"),
                 {m_key.kat, m_key.klasse})
        .toInt();
}

}  // namespace rq::ranking
