/*
 * Loads one participant's person fields and disciplines, lets the window edit and recalculate
 * them, and saves them with a check against changes made by other stations. One joined query feeds
 * both the grid rows and a StoredState snapshot of the stored values in `m_loaded`. save() reads
 * that state again, locked, inside a transaction, and stores nothing when it differs from the
 * snapshot. Otherwise it writes every discipline in one UPDATE and the person through
 * StatementRunner, then takes a fresh snapshot before committing. After a conflict,
 * overwriteSeen() lets the next save replace exactly the state that was reported.
 */
#include "capture/ResultEntry.h"

#include "capture/FormulaParser.h"
#include "capture/Units.h"
#include "common/Errors.h"
#include "common/Numbers.h"
#include "common/Operator.h"
#include "db/Database.h"
#include "db/PreparedStatement.h"
#include "db/StatementRunner.h"

#include <QSqlQuery>

namespace rq::capture {
namespace {

// The columns of participantQuery() by position: a name would be looked up for every row.
namespace column {
// The order of these positions must match the SELECT list of participantQuery(); a column added
// there must be added here at the same place.
enum : int {
    Total,
    Status,
    Award,
    Rank,
    Name,
    Year,
    FirstName,
    Remark,
    DisciplineId,
    Discipline,
    Performance,
    Additional,
    Points,
    DisciplineStatus,
    Club,
    Sport,
    Category,
    Unit
};
}  // namespace column
// Positions 0 to 7 are the person's stored values that a save compares, so there are 8 of them.
constexpr int kPersonColumns = column::DisciplineId;
// 13 + 1 - 8 = 6 compared discipline columns (id, name, performance, additional, points, status);
// Club, Sport, Category and Unit are shown but never compared.
constexpr int kDisciplineColumns = column::DisciplineStatus + 1 - column::DisciplineId;

// One row per discipline of the participant, one row when he has none: first
// the stored values a save compares (see StoredState), then what only the
// window shows. One statement, so that they are one state. With `lock` (on
// the server) the rows stay locked until the transaction ends; on SQLite the
// transaction holds the file's write lock from its start instead.
QString participantQuery(bool lock)
{
    // QString::arg fills every %1, so both the PERSON and the LEISTUNG subqueries get the lock.
    const QString forUpdate = lock ? QStringLiteral(" FOR UPDATE") : QString();
    // The LEFT JOIN ON 1 = 1 repeats the single person row once per discipline, or yields one row
    // with NULL discipline columns when there is none; an unknown participant yields no row at
    // all.
    return QStringLiteral(
               "WITH p AS (SELECT ZUSATZ1, STATUS_ID, AUSZEICHNUNG_ID, RANG, NAME, JAHRGANG, VORNAME, BEMERKUNG, "
               "PREFIX, ORT, SPARTE, KATEGORIE FROM PERSON WHERE KAT_ID = ? AND PERS_ID = ?%1), "
               "l AS (SELECT DISZ_ID, DISZIPLIN, ZUSATZ1, ZUSATZ2, ZUSATZ3, STATUS_ID, EINHEIT_ID FROM LEISTUNG "
               "WHERE KAT_ID = ? AND PERS_ID = ?%1) "
               "SELECT p.ZUSATZ1, p.STATUS_ID, p.AUSZEICHNUNG_ID, p.RANG, p.NAME, p.JAHRGANG, p.VORNAME, p.BEMERKUNG, "
               "l.DISZ_ID, l.DISZIPLIN, l.ZUSATZ1, l.ZUSATZ2, l.ZUSATZ3, l.STATUS_ID, "
               "coalesce(p.PREFIX, '') || ' ' || coalesce(p.ORT, ''), p.SPARTE, p.KATEGORIE, l.EINHEIT_ID "
               "FROM p LEFT JOIN l ON 1 = 1 ORDER BY l.DISZ_ID")
        .arg(forUpdate);
}

// Blank or whitespace-only text becomes a null string variant, so the column is stored as NULL
// instead of an empty text.
QVariant textOrNull(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t);
}

}  // namespace

ResultEntry::ResultEntry(db::Database &db, Operator &op, IniFile &ini, FormulaParser &parser)
    : m_db(db)
    , m_op(op)
    , m_ini(ini)
    , m_parser(parser)
{
}

// The person values are taken from the first row only, since every row repeats them; a discipline
// is added only when its id is not NULL.
ResultEntry::StoredState ResultEntry::readParticipant(bool lock, const std::function<void(const Row &)> &each)
{
    StoredState state;
    // Only the server locks rows; on SQLite the caller's BEGIN IMMEDIATE already holds the write
    // lock. The id pair is bound twice, once for each subquery.
    m_db.forEachRow(participantQuery(lock && m_db.engine() == db::Engine::Postgres),
                    {m_kat, m_startNr, m_kat, m_startNr}, [&](const Row &row) {
                        if (state.person.isEmpty()) {
                            for (int i = 0; i < kPersonColumns; ++i)
                                state.person << row.text(i);
                        }
                        if (!row.text(column::DisciplineId).isNull()) {
                            QStringList fields;
                            for (int i = kPersonColumns; i < kPersonColumns + kDisciplineColumns; ++i)
                                fields << row.text(i);
                            state.disciplines << fields;
                        }
                        if (each)
                            each(row);
                    });
    return state;
}

namespace {

// A discipline's performance, additional value and points as the window shows
// them: without a performance, no additional value and points "0".
QStringList shownValues(const QStringList &discipline)
{
    // Index 2 is the performance, 3 the additional value, 4 the points; this is the same rule
    // load() applies, so a stale additional value without a performance is not reported as a
    // change.
    if (discipline.value(2).isEmpty())
        return {QString(), QString(), QStringLiteral("0")};
    return {discipline.value(2), discipline.value(3), discipline.value(4)};
}

// What another station stored, for the operator: the total and every discipline
// whose values as shown differ from what this window loaded.
QString otherStationsValues(const QStringList &loadedPerson, const QStringList &person,
                            const QList<QStringList> &loaded, const QList<QStringList> &now)
{
    const auto shown = [](const QString &text) { return text.isEmpty() ? QStringLiteral("–") : text; };
    QStringList lines;
    // Index 0 is the total and 1 the status.
    if (loadedPerson.value(0) != person.value(0) || loadedPerson.value(1) != person.value(1))
        lines << QStringLiteral("Punktetotal: %1 (Status %2), hier geladen: %3")
                     .arg(shown(person.value(0)), shown(person.value(1)), shown(loadedPerson.value(0)));
    for (const QStringList &row : now) {
        // Disciplines are matched by id. A discipline that is new at the other station has no
        // loaded counterpart and gets no "hier geladen" suffix.
        const auto before = std::find_if(loaded.cbegin(), loaded.cend(),
                                         [&row](const QStringList &l) { return l.value(0) == row.value(0); });
        if (before != loaded.cend() && shownValues(*before) == shownValues(row))
            continue;
        lines << QStringLiteral("%1: Leistung %2, Zusatzwert %3, Punkte %4%5")
                     .arg(shown(row.value(1)), shown(row.value(2)), shown(row.value(3)), shown(row.value(4)),
                          before == loaded.cend() ? QString()
                                                  : QStringLiteral(" (hier geladen: %1)").arg(shown(before->value(2))));
    }
    // When total, status and all shown discipline values agree but other person fields differ,
    // only the editable fields are named.
    if (lines.isEmpty() && loadedPerson != person)
        lines << QStringLiteral("Name, Rang, Auszeichnung oder Bemerkung");
    return lines.join(u'\n');
}

}  // namespace

void ResultEntry::overwriteSeen()
{
    // `m_seen` holds the state the conflict reported, so the next save succeeds only if nothing
    // changed after that.
    m_loaded = m_seen;
}

bool ResultEntry::load(int kat, int startNr, int decimals)
{
    m_kat = kat;
    m_startNr = startNr;
    m_rows.clear();
    m_conflict.clear();
    bool found = false;
    // The callback fills the person fields on the first row and turns each row that has a
    // discipline into a grid row.
    m_loaded = readParticipant(false, [&](const Row &row) {
        if (!found) {
            found = true;
            m_person.name = row.text(column::Name);
            m_person.vorname = row.text(column::FirstName);
            m_person.jahrgang = row.text(column::Year);
            m_person.rang = row.text(column::Rank);
            m_person.auszeichnung = row.text(column::Award);
            m_person.bemerkung = row.text(column::Remark);
            m_person.status = row.text(column::Status).toInt();
            m_lastTotal = row.text(column::Total);
            m_sparte = row.text(column::Sport);
            m_kategorie = row.text(column::Category);
            m_verein = row.text(column::Club);
        }
        if (row.text(column::DisciplineId).isNull())
            return;  // a participant without disciplines
        DisciplineRow r;
        r.ident = row.text(column::DisciplineId);
        r.disziplinId = r.ident.toLongLong();
        r.disziplin = row.text(column::Discipline);
        r.unit = row.text(column::Unit).toInt();
        r.performance = row.text(column::Performance);
        // Without a performance, the stored additional value and points are ignored and points
        // show "0".
        if (!r.performance.isEmpty()) {
            r.additional = row.text(column::Additional);
            r.points = row.text(column::Points);
        } else {
            r.points = QStringLiteral("0");
        }
        m_rows.append(r);
    });
    bool failed = false;
    for (int i = 0; i < m_rows.size(); ++i) {
        // validate() has already shown its message. A failing row is not recalculated and keeps
        // its stored texts.
        if (validate(i)) {
            failed = true;
            continue;
        }
        try {
            recalculate(i, decimals);
        } catch (const Error &e) {
            m_op.error(e.message());
            failed = true;
        }
    }
    if (failed)
        m_op.error(QStringLiteral("Fehlerhafte Daten gefunden"));
    // False only when the query returned no row, that is, the participant does not exist.
    return found;
}

void ResultEntry::setPerformance(int row, const QString &text)
{
    // Only the text is stored; points stay as they were until recalculate().
    m_rows[row].performance = text;
}

void ResultEntry::setAdditional(int row, const QString &text)
{
    m_rows[row].additional = text;
}

std::optional<QString> ResultEntry::validate(int row)
{
    const DisciplineRow &r = m_rows.at(row);
    // The operator sees the message at once; the caller gets it back to decide whether the row may
    // be left.
    const auto message = validateRow(r.performance, r.additional, r.unit);
    if (message)
        m_op.error(*message);
    return message;
}

void ResultEntry::recalculate(int row, int decimals)
{
    DisciplineRow &r = m_rows[row];
    // A performance of only whitespace clears the whole row to the "no performance" form with
    // points "0".
    if (r.performance.trimmed().isEmpty()) {
        r.performance.clear();
        r.additional.clear();
        r.points = QStringLiteral("0");
        return;
    }
    const Performance p = normalizePerformance(r.performance, r.unit, decimals);
    r.performance = p.text;
    double z = 0;
    if (!r.additional.trimmed().isEmpty()) {
        // An additional value that does not parse counts as 0 and is rewritten as that number.
        z = num::parseDecimal(r.additional).value_or(0.0);
        r.additional = num::formatGeneral(z);
    }
    // `p.value` is the numeric performance that normalizePerformance derived along with its
    // canonical text.
    const double points = m_parser.computePoints(m_ini, r.disziplinId, r.disziplin, r.unit, p.value, z);
    r.points = num::formatFixed(points, decimals);
}

QString ResultEntry::total(bool average, int decimals) const
{
    double sum = 0;
    for (const DisciplineRow &r : m_rows)
        sum += num::parseDecimal(r.points).value_or(0.0);
    if (average && !m_rows.isEmpty())
        sum /= m_rows.size();
    return num::formatFixed(sum, decimals);
}

ResultEntry::Saved ResultEntry::save(const PersonFields &fields, const QString &totalText)
{
    // Before any transaction, refuses rows with a performance but no points, or with an additional
    // value other than empty or "0" but no performance.
    for (const DisciplineRow &r : m_rows) {
        const bool hasPerformance = !r.performance.trimmed().isEmpty();
        const QString extra = r.additional.trimmed();
        if ((hasPerformance && r.points.trimmed().isEmpty()) ||
            (!hasPerformance && !extra.isEmpty() && extra != QStringLiteral("0"))) {
            m_op.error(QStringLiteral("Fatale Inkonsistenz der Daten festgestellt, Daten wurden nicht gespeichert"));
            return Saved::Inconsistent;
        }
    }
    // Without release() the destructor rolls back, so every early return and every exception below
    // leaves nothing stored.
    db::Savepoint transaction(m_db, QStringLiteral("save_results"));
    const db::RefusalEndsWork refusalEndsWork(m_db);
    m_conflict.clear();
    // Read under lock, so that no other station can change these rows between this check and the
    // writes.
    const StoredState now = readParticipant(true);
    if (!(now == m_loaded)) {
        const QString who = QStringLiteral("%1 %2").arg(m_person.name, m_person.vorname).trimmed();
        m_conflict = QStringLiteral("Die Resultate von %1 (Kategorie %2, Startnummer %3) wurden inzwischen an einem "
                                    "anderen Erfassungsplatz geändert; Ihre Eingaben wurden nicht gespeichert.\n\n"
                                    "Dort gespeichert:\n%4")
                         .arg(who.isEmpty() ? QStringLiteral("?") : who)
                         .arg(m_kat)
                         .arg(m_startNr)
                         .arg(otherStationsValues(m_loaded.person, now.person, m_loaded.disciplines, now.disciplines));
        // Returning destroys `transaction`, which rolls back and frees the locks.
        m_seen = now;
        return Saved::Conflict;
    }
    // All disciplines in one statement: on a server each statement is a round trip.
    bool missing = false;
    if (!m_rows.isEmpty()) {
        QStringList rows;
        QVariantList values;
        for (const DisciplineRow &r : m_rows) {
            // The casts give the untyped VALUES placeholders their integer type. Two rows give ten
            // values, and then the category and start number for the WHERE clause.
            rows << QStringLiteral("(CAST(? AS INTEGER), ?, ?, ?, CAST(? AS INTEGER))");
            const bool hasPerformance = !r.performance.trimmed().isEmpty();
            // The status is 1 for a row with a performance, else 0.
            values << r.disziplinId << textOrNull(r.performance) << textOrNull(r.additional) << textOrNull(r.points)
                   << (hasPerformance ? 1 : 0);
        }
        values << m_kat << m_startNr;
        const int changed = m_db.execute(
            QStringLiteral("UPDATE LEISTUNG SET ZUSATZ1 = v.column2, ZUSATZ2 = v.column3, ZUSATZ3 = v.column4, "
                           "STATUS_ID = v.column5 FROM (VALUES %1) AS v WHERE LEISTUNG.KAT_ID = ? AND "
                           "LEISTUNG.PERS_ID = ? AND LEISTUNG.DISZ_ID = v.column1")
                .arg(rows.join(u',')),
            values);
        // Fewer changed rows than sent means a discipline row no longer exists; the person is
        // still saved and committed, then RowsMissing is returned.
        missing = changed < m_rows.size();
    }

    int status = fields.status;
    const QString totalTrimmed = totalText.trimmed();
    // Only statuses 0 and 1 follow from the total; any other status is kept as chosen, unless the
    // total does not parse.
    if (status == 0 || status == 1)
        status = totalTrimmed.isEmpty() ? 0 : 1;
    QVariant totalValue;
    double pktVal = 0;
    // "-3" is stored as "0" with PKT_VAL 0 and a warning; an empty or unparsable total is stored
    // as NULL and forces status 0.
    if (const auto t = num::parseDecimal(totalTrimmed)) {
        if (*t >= 0) {
            totalValue = totalTrimmed;
            pktVal = *t;
        } else {
            totalValue = QStringLiteral("0");
            m_op.warn(QStringLiteral("Ungültiger Wert in Punktetotal wird als O gespeichert"));
        }
    } else {
        totalValue = QVariant(QMetaType(QMetaType::QString));
        status = 0;
        m_op.warn(totalTrimmed.isEmpty()
                      ? QStringLiteral("Datensatz gilt als unbearbeitet wegen fehlendem Punktetotal, ")
                      : QStringLiteral("Datensatz gilt als unbearbeitet wegen ungültigem Wert in Punktetotal, "));
    }
    // A nonblank text that is not a whole number triggers a warning and is stored as NULL; a whole
    // number is written back in QString::number form.
    const auto wholeOrNull = [this](const QString &text, const QString &warning) {
        if (const auto n = num::parseInteger(text))
            return QVariant(QString::number(*n));
        if (!text.trimmed().isEmpty())
            m_op.warn(warning);
        return QVariant(QMetaType(QMetaType::QString));
    };
    const QVariant award =
        wholeOrNull(fields.auszeichnung, QStringLiteral("Ungültiger Wert in Auszeichnungs ID wird nicht gespeichert"));
    const QVariant rank = wholeOrNull(fields.rang, QStringLiteral("Ungültiger Wert in Rang wird nicht gespeichert"));
    // A refused update is shown with its values written in; the statement itself is bound.
    db::StatementRunner(m_db, m_op)
        .run({QStringLiteral("UPDATE PERSON SET "), QStringLiteral("ZUSATZ1 = ?"), QStringLiteral(",STATUS_ID = ?"),
              QStringLiteral(",AUSZEICHNUNG_ID = ?"), QStringLiteral(",RANG = ?"), QStringLiteral(",PKT_VAL = ?"),
              QStringLiteral(",NAME = ?"), QStringLiteral(",JAHRGANG = ?"), QStringLiteral(",VORNAME = ?"),
              QStringLiteral(",BEMERKUNG = ?"), QStringLiteral("WHERE"), QStringLiteral("KAT_ID = ? AND "),
              QStringLiteral("PERS_ID = ?")},
             {totalValue, status, award, rank, pktVal, fields.name, fields.jahrgang, fields.vorname, fields.bemerkung,
              m_kat, m_startNr});
    // Read inside the still-open transaction, so the snapshot is exactly what this save wrote.
    m_loaded = readParticipant(false);  // what this save stored: saving again from this window is no conflict
    transaction.release();
    // Reported only after the commit, because the other values were stored.
    if (missing) {
        m_op.error(QStringLiteral("Daten konnten nicht gespeichert werden"));
        return Saved::RowsMissing;
    }
    return Saved::Yes;
}

}  // namespace rq::capture
