/*
 * Keeps the table of ranking lists and four linked table models (title, positions, blocks,
 * details), and links each level to the row selected one level above. The lists come from a query
 * model over RANGLISTE that is fully fetched and tracked by m_currentRow. While editing, choosing
 * a list links the title and positions, setCurrentPosition links the blocks, and setCurrentBlock
 * links the details. Each model's key columns are its parent's key plus the parent's number
 * column. Renumbering a position or block is carried down to its child tables by follow-up
 * UPDATEs. Every insert, update or delete reports the affected list to the database before it is
 * stored.
 */
#include "ranking/RankingListModels.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "common/Operator.h"
#include "db/Database.h"
#include "ranking/LinkedTableModel.h"
#include "ranking/OrderedListModel.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace rq::ranking {
namespace {

// Rows are ordered by category, then class, so rowOf and findCategory scan in that order and
// findCategory stops at the first class of a category.
const QString kListQuery =
    QStringLiteral("SELECT KAT_NR, SPARTE_D, KATEGORIE_D, KLASSE_D, VERSION, DATUM, HERKUNFT, KLASSE_NR FROM RANGLISTE "
                   "ORDER BY KAT_NR, KLASSE_NR");
const QString kKat = QStringLiteral("KAT_NR");
const QString kKlasse = QStringLiteral("KLASSE_NR");
const QString kPosition = QStringLiteral("RANGPOS_NR");
const QString kBlock = QStringLiteral("DETAILBLOCK_NR");

// A field counts as changed only if the values record has it, marks it as generated (to be
// written) and holds a value different from the stored one; a field left ungenerated counts as
// unchanged.
bool changed(const QSqlRecord &stored, const QSqlRecord &values, const QString &field)
{
    return values.contains(field) && values.isGenerated(field) && values.value(field) != stored.value(field);
}

}  // namespace

RankingListModels::RankingListModels(db::Database &db, Operator &op)
    : m_db(db)
    , m_op(op)
    , m_lists(std::make_unique<QSqlQueryModel>())
    , m_order(std::make_unique<OrderedListModel>())
{
    const QSqlDatabase connection = db.connection();
    // The title model has no numbering column. Each lower model's key list repeats the parent's
    // key and adds the parent's number column, so it links to exactly one row of the level above.
    m_title = std::make_unique<LinkedTableModel>(nullptr, connection, QStringLiteral("RANGLISTE"),
                                                 QStringList{kKat, kKlasse}, QString());
    m_positions = std::make_unique<LinkedTableModel>(nullptr, connection, QStringLiteral("RANGPOS"),
                                                     QStringList{kKat, kKlasse}, kPosition);
    m_blocks = std::make_unique<LinkedTableModel>(nullptr, connection, QStringLiteral("DETAILBLOCK"),
                                                  QStringList{kKat, kKlasse, kPosition}, kBlock);
    m_details = std::make_unique<LinkedTableModel>(nullptr, connection, QStringLiteral("DETAIL"),
                                                   QStringList{kKat, kKlasse, kPosition, kBlock},
                                                   QStringLiteral("DETAILPOS_NR"));
    // Only positions and blocks get follow-ups, because only their numbers appear in the keys of
    // child tables; details have no children.
    const db::StatementRunner runner(db, op);
    m_positions->setFollowUps([this](const QSqlRecord &s, const QSqlRecord &v) { return positionFollowUps(s, v); },
                              runner);
    m_blocks->setFollowUps([this](const QSqlRecord &s, const QSqlRecord &v) { return blockFollowUps(s, v); }, runner);
    // Every model starts with empty link values, the state closeEditing returns them to; only
    // setCurrentRow, while editing, gives the title and positions a key.
    for (LinkedTableModel *m : {m_title.get(), m_positions.get(), m_blocks.get(), m_details.get()})
        m->link({});
    // A posted edit changes what its list prints; the listener acts once the edit is stored.
    for (LinkedTableModel *m : {m_title.get(), m_positions.get(), m_blocks.get(), m_details.get()}) {
        // Kat and klasse are read from the record, so the notice names the list the edited row
        // belongs to.
        const auto tell = [this](const QSqlRecord &r) {
            m_db.listChanged(r.value(kKat).toInt(), r.value(kKlasse).toInt());
        };
        QObject::connect(m, &QSqlTableModel::beforeInsert, m, [tell](QSqlRecord &r) { tell(r); });
        // For updates and deletes the key is taken from the row as the model holds it, not from
        // the record passed with the signal.
        QObject::connect(m, &QSqlTableModel::beforeUpdate, m,
                         [m, tell](int row, QSqlRecord &) { tell(m->record(row)); });
        QObject::connect(m, &QSqlTableModel::beforeDelete, m, [m, tell](int row) { tell(m->record(row)); });
    }
    // Runs after the models are wired up, so the first selection already goes through
    // setCurrentRow.
    refreshLists();
}

RankingListModels::~RankingListModels() = default;

void RankingListModels::refreshLists()
{
    m_db.reconnectIfLost();
    m_lists->setQuery(kListQuery, m_db.connection());
    if (m_lists->lastError().isValid())
        db::throwFailure(m_lists->lastError(), kListQuery);
    // QSqlQueryModel fetches lazily; fetching everything makes rowCount the true count that rowOf,
    // findCategory and the clamp below rely on.
    while (m_lists->canFetchMore())
        m_lists->fetchMore();
    const int rows = m_lists->rowCount();
    // Keeps the selection in range: with a current row of 5 and 3 rows it becomes 2, -1 becomes 0,
    // and with no rows it becomes -1.
    setCurrentRow(rows == 0 ? -1 : std::clamp(m_currentRow, 0, rows - 1));
}

void RankingListModels::setCurrentRow(int row)
{
    // Any row outside the list, including -1, leaves no list selected.
    m_currentRow = row >= 0 && row < m_lists->rowCount() ? row : -1;
    // Outside editing only the index moves. Clearing the position before relinking the positions
    // also clears the blocks and details, so none stay linked to the previous list.
    if (m_editing) {
        const auto key = currentKey();
        m_title->link(key ? QVariantList{key->kat, key->klasse} : QVariantList{});
        setCurrentPosition(-1);
        m_positions->link(key ? QVariantList{key->kat, key->klasse} : QVariantList{});
    }
}

std::optional<ListKey> RankingListModels::currentKey() const
{
    if (m_currentRow < 0)
        return std::nullopt;
    const QSqlRecord r = m_lists->record(m_currentRow);
    return ListKey{r.value(kKat).toInt(), r.value(kKlasse).toInt()};
}

std::optional<RankingList> RankingListModels::selectedList() const
{
    const auto key = currentKey();
    if (!key)
        return std::nullopt;
    // Loaded from the database on each call, so the result reflects stored data and not pending
    // edits.
    return RankingList::load(m_db, m_op, *key);
}

RankingList RankingListModels::requireSelectedList() const
{
    const auto list = selectedList();
    if (!list)
        throw Error(QStringLiteral("Keine Rangliste gewählt"));
    return *list;
}

int RankingListModels::rowOf(const ListKey &key) const
{
    for (int r = 0; r < m_lists->rowCount(); ++r) {
        const QSqlRecord rec = m_lists->record(r);
        if (rec.value(kKat).toInt() == key.kat && rec.value(kKlasse).toInt() == key.klasse)
            return r;
    }
    return -1;
}

LinkedTableModel *RankingListModels::model(Level level) const
{
    switch (level) {
    case Level::Title:
        return m_title.get();
    case Level::Position:
        return m_positions.get();
    case Level::Block:
        return m_blocks.get();
    case Level::Detail:
        return m_details.get();
    }
    // Reached only by a value outside the enum; callers dereference the result without checking.
    return nullptr;
}

void RankingListModels::setCurrentPosition(int row)
{
    QVariantList link;
    // An out-of-range row or a row whose position number is still null yields an empty link, which
    // unlinks blocks and details.
    if (row >= 0 && row < m_positions->rowCount()) {
        const QSqlRecord r = m_positions->record(row);
        if (!r.isNull(kPosition))
            link = {r.value(kKat), r.value(kKlasse), r.value(kPosition)};
    }
    if (!link.isEmpty() && link == m_blocks->linkValues())
        return;  // the same position again: its blocks and their details stay as shown
    // The details belong to a block of the previous position, so they are unlinked before the
    // blocks are relinked.
    m_details->link({});
    m_blocks->link(link);
}

void RankingListModels::setCurrentBlock(int row)
{
    QVariantList link;
    // Unlike setCurrentPosition there is no early return: the details are relinked even when the
    // same block is chosen again.
    if (row >= 0 && row < m_blocks->rowCount()) {
        const QSqlRecord r = m_blocks->record(row);
        if (!r.isNull(kBlock))
            link = {r.value(kKat), r.value(kKlasse), r.value(kPosition), r.value(kBlock)};
    }
    m_details->link(link);
}

void RankingListModels::openEditing()
{
    m_editing = true;
    // Replaying the current row gives the title and positions the key of the selected list now
    // that editing is on.
    setCurrentRow(m_currentRow);
}

void RankingListModels::closeEditing(bool keep)
{
    // Children are posted before parents. When keep is true, an EngineError while posting one
    // level reverts only that level and the loop goes on; any other exception leaves editing open.
    for (Level level : {Level::Detail, Level::Block, Level::Position, Level::Title}) {
        LinkedTableModel *m = model(level);
        if (keep) {
            try {
                m->post();
            } catch (const EngineError &) {
                m->revertAll();
            }
        } else {
            m->revertAll();
        }
    }
    m_editing = false;
    for (LinkedTableModel *m : {m_title.get(), m_positions.get(), m_blocks.get(), m_details.get()})
        m->link({});
}

void RankingListModels::postAll()
{
    // Parents are posted first; an exception stops the levels after it, which keep their pending
    // changes.
    for (Level level : {Level::Title, Level::Position, Level::Block, Level::Detail})
        model(level)->post();
}

void RankingListModels::discardAll()
{
    for (Level level : {Level::Title, Level::Position, Level::Block, Level::Detail})
        model(level)->revertAll();
}

bool RankingListModels::hasPendingChanges() const
{
    for (Level level : {Level::Title, Level::Position, Level::Block, Level::Detail}) {
        if (model(level)->hasPendingChanges())
            return true;
    }
    return false;
}

void RankingListModels::refreshOrdered(const SortSettings &sort)
{
    const auto list = selectedList();
    // With no list selected the ordered view is emptied.
    m_order->setPositions(list ? list->positions(sort) : QList<Position>());
}

QList<std::pair<QStringList, QVariantList>> RankingListModels::positionFollowUps(const QSqlRecord &stored,
                                                                                 const QSqlRecord &values) const
{
    // Follow-ups are only produced when the position number is really changed to a non-null value.
    // For example, position 3 renumbered to 7 in category 10, class 0 binds 7, 3, 0, 10 in each
    // UPDATE, moving that position's blocks and details along with it.
    if (!changed(stored, values, kPosition) || values.isNull(kPosition))
        return {};
    QList<std::pair<QStringList, QVariantList>> statements;
    for (const char *table : {"DETAILBLOCK", "DETAIL"}) {
        // Each statement is passed as a list of fragments, with one value per placeholder in
        // fragment order.
        statements.append({{QStringLiteral("UPDATE %1 SET RANGPOS_NR = ?").arg(QLatin1String(table)),
                            QStringLiteral("WHERE RANGPOS_NR = ?"), QStringLiteral("AND KLASSE_NR = ?"),
                            QStringLiteral("AND KAT_NR = ?")},
                           {values.value(kPosition).toInt(), stored.value(kPosition).toInt(),
                            stored.value(kKlasse).toInt(), stored.value(kKat).toInt()}});
    }
    return statements;
}

QList<std::pair<QStringList, QVariantList>> RankingListModels::blockFollowUps(const QSqlRecord &stored,
                                                                              const QSqlRecord &values) const
{
    // Same rule one level down: only the DETAIL rows of the old block number, matched by the
    // stored position, class and category, move to the new number.
    if (!changed(stored, values, kBlock) || values.isNull(kBlock))
        return {};
    return {
        {{QStringLiteral("UPDATE DETAIL SET DETAILBLOCK_NR = ?"), QStringLiteral("WHERE DETAILBLOCK_NR = ?"),
          QStringLiteral("AND RANGPOS_NR = ?"), QStringLiteral("AND KLASSE_NR = ?"), QStringLiteral("AND KAT_NR = ?")},
         {values.value(kBlock).toInt(), stored.value(kBlock).toInt(), stored.value(kPosition).toInt(),
          stored.value(kKlasse).toInt(), stored.value(kKat).toInt()}}};
}

bool RankingListModels::createList(const QString &katText, const QString &klasseText)
{
    const auto kat = num::parseInteger(katText);
    const auto klasse = num::parseInteger(klasseText);
    // Both texts must parse as integers; otherwise no insert is attempted and the same warning is
    // shown as for a refused insert.
    bool ok = kat && klasse;
    if (ok) {
        try {
            // "EINZEL" is proposed, so that a new list prints at once; the operator changes it on "Erfassen".
            m_db.exec(QStringLiteral("INSERT INTO RANGLISTE (KAT_NR, KLASSE_NR, LAYOUT) VALUES (?, ?, 'EINZEL')"),
                      {*kat, *klasse});
        } catch (const EngineError &) {
            ok = false;
        }
    }
    // Refreshed on success and failure alike, so the new row is in the list before rowOf looks for
    // it.
    refreshLists();
    if (!ok) {
        m_op.warn(QStringLiteral("Rangliste mit Kat. ") + katText + QStringLiteral(" und Klasse ") + klasseText +
                  QStringLiteral(" kann nicht erzeugt werden"));
        return false;
    }
    setCurrentRow(rowOf({int(*kat), int(*klasse)}));
    return true;
}

bool RankingListModels::findCategory(const QString &text)
{
    const auto kat = num::parseInteger(text);
    if (!kat) {
        m_op.warn(QStringLiteral("Kat. Nr. ") + text + QStringLiteral(" ungültig"));
        return false;
    }
    for (int r = 0; r < m_lists->rowCount(); ++r) {
        // Only the category is compared, as a 64-bit value, so an input beyond int still compares
        // correctly and the first class of the category is selected.
        if (m_lists->record(r).value(kKat).toLongLong() == *kat) {
            setCurrentRow(r);
            return true;
        }
    }
    m_op.warn(QStringLiteral("Kategorie ") + text + QStringLiteral(" nicht gefunden"));
    return false;
}

void RankingListModels::askNewList()
{
    const QString title = QStringLiteral("Neue Rangliste erstellen");
    const auto kat = m_op.askText(title, QStringLiteral("Kategorie Nr."), QString());
    // Cancelling either prompt creates nothing; the class prompt proposes "0".
    if (!kat)
        return;
    const auto klasse = m_op.askText(title, QStringLiteral("Klasse Nr."), QStringLiteral("0"));
    if (!klasse)
        return;
    createList(*kat, *klasse);
}

void RankingListModels::askFindCategory()
{
    const auto text = m_op.askText(QStringLiteral("Kategorei nach Kat. Nr. suchen"), QStringLiteral("Kat. Nr:"),
                                   m_lastCategorySearch);
    if (!text)
        return;
    // The text is remembered as the next default only when the dialog is not cancelled, even if
    // the search then fails.
    m_lastCategorySearch = *text;
    findCategory(*text);
}

}  // namespace rq::ranking
