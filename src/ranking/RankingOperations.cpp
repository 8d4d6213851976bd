/*
 * Runs whole-list operations on one ranking list: ranks, renumbering, moving a row, awards and
 * points totals. Every statement goes through the list's statement runner and is narrowed to the
 * list's class and category. Most operations open a savepoint, register a RefusalEndsWork guard
 * and lock the list, then read the positions afresh in the given sort order before writing. They
 * release the savepoint only after all writes and then call changed() to announce the list.
 * positionAsRank and clearAwards each run a single statement without a savepoint.
 */
#include "ranking/RankingOperations.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "common/Operator.h"
#include "db/Database.h"

#include <functional>

namespace rq::ranking {
namespace {

// The tables that carry a position number in their key, parent first.
const char *const kPositionTables[] = {"RANGPOS", "DETAILBLOCK", "DETAIL"};

// Converts one of the Latin-1 table names used below into a QString.
QString table(const char *name)
{
    return QString::fromLatin1(name);
}

// How the statements find a position: its class, category and number.
QStringList positionKeys()
{
    return {QStringLiteral("KLASSE_NR"), QStringLiteral("KAT_NR"), QStringLiteral("RANGPOS_NR")};
}

}  // namespace

// The runner and key are taken once; m_kl and m_kat are bound in the order the WHERE clauses name
// KLASSE_NR and KAT_NR.
RankingOperations::RankingOperations(RankingList list)
    : m_list(std::move(list))
    , m_runner(m_list.runner())
    , m_kat(m_list.key().kat)
    , m_kl(m_list.key().klasse)
{
}

void RankingOperations::changed() const
{
    m_list.database().listChanged(m_list.key().kat, m_list.key().klasse);
}

// Deletes blocks and details whose position number is above maxPosition. These rows have no
// RANGPOS parent, because no position is numbered that high.
void RankingOperations::cleanUp(int maxPosition)
{
    for (const char *name : {"DetailBlock", "Detail"}) {
        m_runner.run({QStringLiteral("delete from ") + table(name), QStringLiteral("WHERE KLASSE_NR = ?"),
                      QStringLiteral("AND KAT_NR = ?"), QStringLiteral("AND RANGPOS_NR > ?")},
                     {m_kl, m_kat, maxPosition});
    }
}

// Returns the number under which the position given as reselect is found after renumbering, or -1
// if reselect was -1. Ranks are written first from the fresh order, then positions and their
// children are renumbered in two passes through a temporary range above the highest number m.
int RankingOperations::rankAndRenumber(const SortSettings &sort, int reselect)
{
    db::Savepoint transaction(m_list.database(), QStringLiteral("rank_and_renumber"));
    const db::RefusalEndsWork refusalEndsWork(m_list.database());
    m_list.database().lockList(m_list.key().kat, m_list.key().klasse);
    // The list is read afresh, so the ranks follow the current order (also right after a move).
    const QList<Position> ordered = m_list.positions(sort);
    const QStringList ranks = competitionRanks(ordered);
    db::KeyedUpdate rankUpdate(m_runner, QStringLiteral("RANGPOS"), QStringLiteral("RANG"), positionKeys());
    for (qsizetype i = 0; i < ordered.size(); ++i)
        rankUpdate.add(ranks.at(i), {m_kl, m_kat, ordered.at(i).number});
    rankUpdate.flush();
    // The cleanup uses the highest existing number, so the lifted range old + m starts above every
    // stored position.
    int m = m_list.maxPosition();
    cleanUp(m);
    // Only positions whose number changes move: each is lifted above m first, so
    // that the renumbering never meets a number still in use (a position that
    // keeps its number keeps one no other position gets).
    QList<std::pair<int, int>> moves = renumbering(ordered);
    moves.removeIf([](const std::pair<int, int> &move) { return move.first == move.second; });
    // Each pass moves the positions of all three tables before the next pass begins.
    const auto movePass = [this](const std::function<void(db::KeyedUpdate &)> &each) {
        // Follows kPositionTables, parent first, with one KeyedUpdate per table flushed before the
        // next table starts.
        for (const char *name : kPositionTables) {
            db::KeyedUpdate move(m_runner, table(name), QStringLiteral("RANGPOS_NR"), positionKeys(), true);
            each(move);
            move.flush();
        }
    };
    movePass([&](db::KeyedUpdate &move) {
        for (const auto &[old, n] : moves)
            move.add(old + m, {m_kl, m_kat, old});
    });
    // The new number goes in as text, as the statement has always shown it.
    movePass([&](db::KeyedUpdate &move) {
        for (const auto &[old, n] : moves)
            move.add(QString::number(n), {m_kl, m_kat, old + m});
    });
    // Only the first move whose old number matches changes reselect; reselected also stops the
    // adjustment below from applying to a number already mapped.
    bool reselected = reselect == -1;
    for (const auto &[old, n] : moves) {
        if (old == reselect && !reselected) {
            reselect = n;
            reselected = true;
        }
    }
    // A position that keeps its number is found where it was; one that is gone, above the list.
    if (!reselected &&
        !std::any_of(ordered.cbegin(), ordered.cend(), [reselect](const Position &p) { return p.number == reselect; }))
        reselect += m;
    // With no moves the numbers are unchanged and the earlier cleanup still holds.
    if (!moves.isEmpty()) {
        m = m_list.maxPosition();
        cleanUp(m);
    }
    transaction.release();
    changed();
    return reselect;
}

bool RankingOperations::positionAsRank()
{
    if (!m_list.op().confirm(
            QStringLiteral("Wollen Sie wirklich alle Positionen dieser Rangliste in die Rang-Spalte kopieren?")))
        return false;
    // Copies each position's number into RANG as text for every position of the list in one
    // statement.
    m_runner.run({QStringLiteral("UPDATE RANGPOS SET RANG = CAST(RANGPOS_NR as VARCHAR(20))"),
                  QStringLiteral("WHERE KLASSE_NR = ?"), QStringLiteral("AND KAT_NR = ?")},
                 {m_kl, m_kat});
    changed();
    return true;
}

bool RankingOperations::sameRanks(const SortSettings &sort)
{
    if (!m_list.op().confirm(QStringLiteral("Wollen Sie wirklich alle leeren Ränge mit Vorgängerrang befüllen?")))
        return false;
    const auto wait = m_list.op().waitCursor();
    db::Savepoint transaction(m_list.database(), QStringLiteral("same_ranks"));
    const db::RefusalEndsWork refusalEndsWork(m_list.database());
    m_list.database().lockList(m_list.key().kat, m_list.key().klasse);
    const QList<Position> ordered = m_list.positions(sort);
    // One entry per ordered position; an empty entry means that position's rank is left as it is.
    const QList<std::optional<QString>> filled = ranking::sameRanks(ordered);
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (!filled.at(i))
            continue;
        m_runner.run({QStringLiteral("UPDATE RANGPOS SET Rang = ?"), QStringLiteral("WHERE KLASSE_NR = ?"),
                      QStringLiteral("AND KAT_NR = ?"), QStringLiteral("AND RANGPOS_NR = ?")},
                     {*filled.at(i), m_kl, m_kat, ordered.at(i).number});
    }
    transaction.release();
    changed();
    return true;
}

int RankingOperations::moveToEndOfRank(const SortSettings &sort, int position, bool ask)
{
    // Returns -1 when the operator does not answer Ok; with ask false the move runs without a
    // prompt.
    if (ask && m_list.op().ask(QStringLiteral("Zeile wird an die letzte Position innerhalb des Ranges verschoben"),
                               {Button::Ok, Button::Abort}) != Button::Ok)
        return -1;
    const auto wait = m_list.op().waitCursor();
    db::Savepoint transaction(m_list.database(), QStringLiteral("move_row"));
    const db::RefusalEndsWork refusalEndsWork(m_list.database());
    m_list.database().lockList(m_list.key().kat, m_list.key().klasse);
    // The position and its blocks and details get a number one above the highest, so it cannot
    // collide with any other position.
    const int target = m_list.maxPosition() + 1;
    m_runner.run({QStringLiteral("UPDATE RANGPOS SET RANGPOS_NR = ?"), QStringLiteral("WHERE KLASSE_NR = ?"),
                  QStringLiteral("AND KAT_NR = ?"), QStringLiteral("AND RANGPOS_NR = ?")},
                 {target, m_kl, m_kat, position});
    for (const char *name : {"DETAILBLOCK", "DETAIL"}) {
        m_runner.run({QStringLiteral("UPDATE %1 SET RANGPOS_NR = ?").arg(table(name)),
                      QStringLiteral("WHERE RANGPOS_NR = ?"), QStringLiteral("AND KLASSE_NR = ?"),
                      QStringLiteral("AND KAT_NR = ?")},
                     {target, position, m_kl, m_kat});
    }
    // Passing target as reselect makes the return value the moved row's final number; the inner
    // savepoint of rankAndRenumber nests inside this one.
    const int moved = rankAndRenumber(sort, target);
    transaction.release();
    return moved;
}

bool RankingOperations::distributeAwards(const SortSettings &sort, const QString &quantity, AwardMode mode,
                                         const QString &award)
{
    // Unparsable input becomes -1. The negated test also rejects zero and NaN, so only a positive
    // quantity goes on.
    const double q = num::parseDecimal(quantity).value_or(-1.0);
    if (!(q > 0)) {
        m_list.op().warn(QStringLiteral("Es wurde keine gültige Menge angegeben"));
        return false;
    }
    const auto wait = m_list.op().waitCursor();
    db::Savepoint transaction(m_list.database(), QStringLiteral("awards"));
    const db::RefusalEndsWork refusalEndsWork(m_list.database());
    m_list.database().lockList(m_list.key().kat, m_list.key().klasse);
    const QList<Position> ordered = m_list.positions(sort);
    const qsizetype awarded = awardedRows(ordered, awardLimit(ordered.size(), q, mode));
    db::KeyedUpdate awardUpdate(m_runner, QStringLiteral("RANGPOS"), QStringLiteral("AUSZEICHNUNG"), positionKeys());
    // Only the first awarded positions of the sorted order are written; positions after them keep
    // whatever award they already had.
    for (qsizetype i = 0; i < awarded; ++i)
        awardUpdate.add(award, {m_kl, m_kat, ordered.at(i).number});
    awardUpdate.flush();
    transaction.release();
    changed();
    return true;
}

bool RankingOperations::clearAwards()
{
    if (!m_list.op().confirmDiscarding(QStringLiteral("Auszeichnungen der aktuellen Rangliste löschen?")))
        return false;
    const auto wait = m_list.op().waitCursor();
    // Blanks the award of every position of the list without reading it first.
    m_runner.run({QStringLiteral("UPDATE RANGPOS SET AUSZEICHNUNG = ''"), QStringLiteral("WHERE KLASSE_NR = ?"),
                  QStringLiteral("AND KAT_NR = ?")},
                 {m_kl, m_kat});
    changed();
    return true;
}

bool RankingOperations::blockTotals(PointsTotal total, int decimals)
{
    if (!m_list.op().confirm(QStringLiteral("Punktetotal pro Detailblock neu berchnen?")))
        return false;
    return totals(total, decimals, true);
}

bool RankingOperations::positionTotals(PointsTotal total, int decimals)
{
    if (!m_list.op().confirm(QStringLiteral("Punktetotal pro Rang aus Detailblöcken neu berchnen?")))
        return false;
    return totals(total, decimals, false);
}

// With blocks true, detail points are summed into DETAILBLOCK per position and block; otherwise
// block points are summed into RANGPOS per position.
bool RankingOperations::totals(PointsTotal total, int decimals, bool blocks)
{
    const auto wait = m_list.op().waitCursor();
    const QString sql = blocks
                            ? QStringLiteral("SELECT RANGPOS_NR, DETAILBLOCK_NR, PUNKTE FROM DETAIL WHERE KAT_NR = ? "
                                             "AND KLASSE_NR = ? AND PUNKTE IS NOT NULL ORDER BY RANGPOS_NR, "
                                             "DETAILBLOCK_NR, DETAILPOS_NR")
                            : QStringLiteral("SELECT RANGPOS_NR, PUNKTE FROM DETAILBLOCK WHERE KAT_NR = ? AND "
                                             "KLASSE_NR = ? AND PUNKTE IS NOT NULL ORDER BY RANGPOS_NR, "
                                             "DETAILBLOCK_NR");
    // The leading key columns of each row: position and block for details, position alone for
    // blocks. The points column follows them.
    const int keyColumns = blocks ? 2 : 1;
    // The points are read under the list's lock: the totals are those of one state of the list.
    db::Savepoint transaction(m_list.database(), QStringLiteral("totals"));
    const db::RefusalEndsWork refusalEndsWork(m_list.database());
    m_list.database().lockList(m_list.key().kat, m_list.key().klasse);
    QList<PointsEntry> entries;
    {
        const db::WholeListQueries wholeList(m_list.database());
        // The SQL binds category before class, unlike the runner statements, which bind class
        // first.
        m_list.database().forEachRow(sql, {m_kat, m_kl}, [&](const db::PreparedStatement::Row &row) {
            PointsEntry e;
            for (int i = 0; i < keyColumns; ++i)
                e.key << row.text(i).toInt();
            // Points are kept as the text read; ranking::totals does the conversion and rounding
            // to decimals.
            e.points = row.text(keyColumns);
            entries.append(e);
        });
    }
    const QList<Total> found = ranking::totals(entries, total, decimals);
    // With no points found nothing is written and false is returned, so the caller can tell an
    // empty list from a computed one.
    if (found.isEmpty()) {
        transaction.release();  // nothing changed; the other stations need not wait for the message
        m_list.op().inform(blocks ? QStringLiteral("Diese Rangliste enthält keine Punkte in den Details")
                                  : QStringLiteral("Diese Rangliste enthält keine Punkte in den Detailblöcken"));
        return false;
    }
    QStringList keys = positionKeys();
    if (blocks)
        keys << QStringLiteral("DETAILBLOCK_NR");
    db::KeyedUpdate update(m_runner, blocks ? table("DETAILBLOCK") : table("RANGPOS"), QStringLiteral("PUNKTE"), keys);
    for (const Total &t : found) {
        // The key values follow the order of keys: class, category, position and, for blocks, the
        // block number.
        QVariantList key = {m_kl, m_kat, t.key.at(0)};
        if (blocks)
            key << t.key.at(1);
        update.add(t.text, key);
    }
    update.flush();
    transaction.release();
    changed();
    return true;
}

}  // namespace rq::ranking
