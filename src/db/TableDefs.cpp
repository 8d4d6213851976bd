/*
 * Describes the program's ten tables as data (fields with type, width and whether required, the
 * primary key, other indexes and one referential rule) and generates from it the SQL that creates
 * them on SQLite and on the server. On SQLite the result is a STRICT table with a 32-bit range
 * check on every whole-number column, plus triggers that cut texts to their width and turn empty
 * texts into NULL. On the server the same text rule runs in one row-level trigger function, and a
 * statement-level trigger sends a change notice. tableDefs() builds the definitions once;
 * fieldIndex() keeps a name table per definition held there.
 */
#include "db/TableDefs.h"

#include <QHash>

#include <functional>

namespace rq::db {
namespace {

// Whole-number fields have width 0; only the required flag varies.
FieldDef integer(const char *name, bool required = false)
{
    return {QString::fromLatin1(name), FieldType::Integer, 0, required};
}

// Text fields are never required; their width is the limit the triggers cut to.
FieldDef text(const char *name, int width)
{
    return {QString::fromLatin1(name), FieldType::Text, width, false};
}

// Several texts of one width at once, in the order given.
QList<FieldDef> texts(std::initializer_list<const char *> names, int width)
{
    QList<FieldDef> fields;
    for (const char *name : names)
        fields.append(text(name, width));
    return fields;
}

QStringList keys(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list.append(QString::fromLatin1(name));
    return list;
}

// PERSON has 23 fields in this order: five leading whole numbers, fifteen texts of width 40, then
// IMPORT_ID, ZEILENTYP_ID and the floating point PKT_VAL.
TableDef person()
{
    TableDef t{QStringLiteral("PERSON"), QStringLiteral("PERSON.db"), {}, {}, {}};
    t.fields = {integer("KAT_ID", true), integer("PERS_ID", true), integer("RANG"), text("BEMERKUNG", 40),
                integer("STATUS_ID", true)};
    t.fields += texts({"PUNKTE", "AUSZEICHNUNG_ID", "TEAM_ID", "TEAM", "NAME", "VORNAME", "JAHRGANG", "PREFIX", "ORT",
                       "SPARTE", "KATEGORIE", "ZUSATZ1", "ZUSATZ2", "ZUSATZ3", "ZUSATZ4"},
                      40);
    t.fields += {integer("IMPORT_ID", true),
                 integer("ZEILENTYP_ID", true),
                 {QStringLiteral("PKT_VAL"), FieldType::Float, 0, false}};
    // The key's name becomes the constraint name in CREATE TABLE, and its fields become the
    // PRIMARY KEY list.
    t.primaryKey = {QStringLiteral("PersonTableIndex1"), keys({"KAT_ID", "PERS_ID"}), true};
    t.indexes = {{QStringLiteral("PersonName"), keys({"NAME", "VORNAME"}), false},
                 {QStringLiteral("PersonVerein"), keys({"ORT", "PREFIX"}), false}};
    return t;
}

TableDef leistung()
{
    TableDef t{QStringLiteral("LEISTUNG"), QStringLiteral("LEISTUNG.db"), {}, {}, {}};
    t.fields = {integer("KAT_ID", true), integer("PERS_ID", true), integer("DISZ_ID", true), integer("EINHEIT_ID"),
                integer("STATUS_ID", true)};
    t.fields += texts({"PUNKTE", "LEISTUNG", "EINHEIT", "DISZIPLIN", "NAME", "VORNAME", "JAHRGANG", "PREFIX", "ORT",
                       "SPARTE", "KATEGORIE", "ZUSATZ1", "ZUSATZ2", "ZUSATZ3", "ZUSATZ4"},
                      40);
    t.fields += {integer("IMPORT_ID", true), integer("ZEILENTYP_ID", true)};
    // LEISTUNG's key starts with KAT_ID and PERS_ID, the same fields its referential rule points
    // at in PERSON.
    t.primaryKey = {QStringLiteral("LeistungTableIndex1"), keys({"KAT_ID", "PERS_ID", "DISZ_ID"}), true};
    t.indexes = {{QStringLiteral("DISZ_ORDER"), keys({"ZUSATZ1", "DISZIPLIN"}), false}};
    return t;
}

TableDef import()
{
    TableDef t{QStringLiteral("IMPORT"), QStringLiteral("IMPORT.db"), {}, {}, {}};
    // IMPORT_ID must be the first field: keyClauses() checks only the first field for AutoInc to
    // leave out a separate PRIMARY KEY clause.
    t.fields = {{QStringLiteral("IMPORT_ID"), FieldType::AutoInc, 0, true},
                text("QUELLE", 40),
                text("PFAD", 255),
                text("FILENAME", 255),
                text("STATUS", 40)};
    t.primaryKey = {QStringLiteral("ImportTableIndex1"), keys({"IMPORT_ID"}), true};
    return t;
}

TableDef detailBlock()
{
    TableDef t{QStringLiteral("DETAILBLOCK"), QStringLiteral("DETAILBLOCK.DB"), {}, {}, {}};
    t.fields = {integer("KAT_NR", true),     integer("KLASSE_NR", true),
                integer("RANGPOS_NR", true), integer("DETAILBLOCK_NR", true),
                text("NAME1", 40),           text("NAME2", 40),
                text("JAHRGANG", 20),        text("PUNKTE", 40),
                text("BEMERKUNGEN", 40)};
    t.primaryKey = {QStringLiteral("DetailBlockTableIndex1"),
                    keys({"KAT_NR", "KLASSE_NR", "RANGPOS_NR", "DETAILBLOCK_NR"}), true};
    return t;
}

TableDef rangliste()
{
    TableDef t{QStringLiteral("RANGLISTE"), QStringLiteral("RANGLISTE.DB"), {}, {}, {}};
    // RANGLISTE has 36 fields: 2 keys, 6 texts of width 70, 8 titles, 15 detail titles of width 40
    // and 5 trailing texts.
    t.fields = {integer("KAT_NR", true), integer("KLASSE_NR", true)};
    t.fields += texts({"SPARTE_D", "SPARTE_F", "KATEGORIE_D", "KATEGORIE_F", "KLASSE_D", "KLASSE_F"}, 70);
    t.fields += texts({"RANG_TITEL", "NAME1_TITEL", "NAME2_TITEL", "JAHRGANG_TITEL", "VEREIN_TITEL", "KANTON_TITEL",
                       "PUNKTE_TITEL", "AUSZEICHNUNGS_TITEL"},
                      40);
    for (int i = 1; i <= 15; ++i)
        t.fields.append({QStringLiteral("DETAIL%1_TITEL").arg(i), FieldType::Text, 40, false});
    t.fields += {text("DETAILS_PRO_ZEILE", 20), text("LAYOUT", 20), text("HERKUNFT", 70), text("VERSION", 20),
                 text("DATUM", 20)};
    t.primaryKey = {QStringLiteral("RanglisteTableIndex1"), keys({"KAT_NR", "KLASSE_NR"}), true};
    return t;
}

TableDef rangpos()
{
    TableDef t{QStringLiteral("RANGPOS"), QStringLiteral("RANGPOS.DB"), {}, {}, {}};
    // RANGPOS keeps VEREIN_ID as text, unlike the whole number VEREIN_ID of VEREIN and PERSVEREIN.
    t.fields = {integer("KAT_NR", true), integer("KLASSE_NR", true), integer("RANGPOS_NR", true),
                text("RANG", 40),        text("NAME1", 40),          text("NAME2", 40),
                text("JAHRGANG", 20),    text("VEREIN", 70),         text("KANTON", 40),
                text("PUNKTE", 40),      text("AUSZEICHNUNG", 20),   text("BEMERKUNGEN", 40),
                text("VEREIN_ID", 40),   text("VERBAND_NR", 20),     text("PREFIX", 40),
                text("ORT", 40),         text("ZUSATZ", 40)};
    t.primaryKey = {QStringLiteral("RangPosTableIndex1"), keys({"KAT_NR", "KLASSE_NR", "RANGPOS_NR"}), true};
    return t;
}

TableDef detail()
{
    TableDef t{QStringLiteral("DETAIL"), QStringLiteral("DETAIL.DB"), {}, {}, {}};
    t.fields = {integer("KAT_NR", true), integer("KLASSE_NR", true), integer("RANGPOS_NR", true),
                integer("DETAILBLOCK_NR", true), integer("DETAILPOS_NR", true)};
    t.fields += texts({"DISZIPLIN", "LEISTUNG", "ZUSATZWERT", "ANZAHL", "PUNKTE", "DETAILTEXT"}, 40);
    t.primaryKey = {QStringLiteral("DetailTableIndex1"),
                    keys({"KAT_NR", "KLASSE_NR", "RANGPOS_NR", "DETAILBLOCK_NR", "DETAILPOS_NR"}), true};
    return t;
}

TableDef detailLine()
{
    TableDef t{QStringLiteral("DETAILLINE"), QStringLiteral("DETAILLINE.DB"), {}, {}, {}};
    t.fields = {integer("KAT_NR", true),     integer("KLASSE_NR", true),
                integer("RANGPOS_NR", true), integer("DETAILBLOCK_NR", true),
                text("NAME1", 40),           text("NAME2", 40),
                text("JAHRGANG", 20),        text("PUNKTE", 40),
                text("BEMERKUNGEN", 40)};
    // After the 9 fixed fields come 20 groups of six texts, named DISZIPLIN1 to DETAILTEXT20,
    // which makes 129 fields.
    for (int n = 1; n <= 20; ++n) {
        for (const char *part : {"DISZIPLIN", "LEISTUNG", "ZUSATZWERT", "ANZAHL", "PUNKTE", "DETAILTEXT"})
            t.fields.append({QString::fromLatin1(part) + QString::number(n), FieldType::Text, 40, false});
    }
    t.primaryKey = {QStringLiteral("DetailLineTableIndex1"),
                    keys({"KAT_NR", "KLASSE_NR", "RANGPOS_NR", "DETAILBLOCK_NR"}), true};
    return t;
}

TableDef persVerein()
{
    TableDef t{QStringLiteral("PERSVEREIN"), QStringLiteral("PERSVEREIN.db"), {}, {}, {}};
    // PERSVEREIN has no text field, so it gets no text triggers and no server rule function.
    t.fields = {integer("KAT_ID", true), integer("PERS_ID", true), integer("VEREIN_ID")};
    t.primaryKey = {QStringLiteral("PersVEREINTIndex1"), keys({"KAT_ID", "PERS_ID"}), true};
    return t;
}

TableDef verein()
{
    TableDef t{QStringLiteral("VEREIN"), QStringLiteral("VEREIN.db"), {}, {}, {}};
    t.fields = {integer("VEREIN_ID", true), text("PREFIX", 40),  text("ORT", 40),
                text("KANTON", 40),         text("VERBAND", 80), text("VERBAND_ID", 20)};
    t.primaryKey = {QStringLiteral("VereinIndex1"), keys({"VEREIN_ID"}), true};
    return t;
}

// A field's type on SQLite, or as the server names it.
QString typeSql(FieldType type, bool server = false)
{
    // The server names are PostgreSQL's own types. The trailing empty return covers a value
    // outside the enum's four cases.
    switch (type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return server ? QStringLiteral("integer") : QStringLiteral("INTEGER");
    case FieldType::Float:
        return server ? QStringLiteral("double precision") : QStringLiteral("REAL");
    case FieldType::Text:
        return server ? QStringLiteral("text") : QStringLiteral("TEXT");
    }
    return {};
}

// The table's key (unless its automatic number is the key) and referential
// rules as clauses of its CREATE TABLE.
QStringList keyClauses(const TableDef &table)
{
    QStringList clauses;
    // fields must not be empty. An AutoInc first field already carries PRIMARY KEY inline, so a
    // second key clause would be refused.
    if (table.fields.first().type != FieldType::AutoInc)
        clauses << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)")
                       .arg(table.primaryKey.name, table.primaryKey.fields.join(u','));
    for (const ConstraintDef &c : constraintDefs()) {
        // Only constraintDefs() entries whose table is this one are added, so only LEISTUNG gets a
        // FOREIGN KEY.
        if (c.table != table.name)
            continue;
        // Each flag picks CASCADE or RESTRICT; the one rule gives ON UPDATE CASCADE ON DELETE
        // RESTRICT.
        clauses << QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4) ON UPDATE %5 ON DELETE %6")
                       .arg(c.name, c.fields.join(u','), c.masterTable, c.masterFields.join(u','),
                            c.cascadeOnUpdate ? QStringLiteral("CASCADE") : QStringLiteral("RESTRICT"),
                            c.cascadeOnDelete ? QStringLiteral("CASCADE") : QStringLiteral("RESTRICT"));
    }
    return clauses;
}

QStringList indexSql(const TableDef &table)
{
    QStringList sql;
    // Only the secondary indexes are created here; the primary key comes from keyClauses().
    for (const IndexDef &index : table.indexes) {
        sql << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), index.name, table.name,
                        index.fields.join(u','));
    }
    return sql;
}

QString triggerCondition(const TableDef &table)
{
    QStringList tests;
    for (const FieldDef &f : table.fields) {
        // For VERBAND of width 80 this adds "length(NEW.VERBAND) > 80 OR NEW.VERBAND = ''". A NULL
        // makes both tests NULL, so NULL never fires the trigger.
        if (f.type == FieldType::Text)
            tests << QStringLiteral("length(NEW.%1) > %2 OR NEW.%1 = ''").arg(f.name).arg(f.width);
    }
    return tests.join(QStringLiteral(" OR "));
}

QString triggerAssignments(const TableDef &table)
{
    QStringList sets;
    for (const FieldDef &f : table.fields) {
        if (f.type == FieldType::Text)
            sets << QStringLiteral("%1 = NULLIF(substr(%1, 1, %2), '')").arg(f.name).arg(f.width);
    }
    return sets.join(QStringLiteral(", "));
}

}  // namespace

// The result is the position in fields, or -1 for an unknown name; names compare
// case-insensitively on both paths.
int TableDef::fieldIndex(const QString &fieldName) const
{
    // Looked up for every column of every restored row: for the program's
    // ten tables by a table of the names in capitals, made once.
    const QList<TableDef> &own = tableDefs();
    // std::less gives a total order even on unrelated pointers, which makes this test well defined
    // for a TableDef not held in tableDefs().
    const std::less<const TableDef *> before;
    if (!before(this, own.constData()) && before(this, own.constData() + own.size())) {
        // One hash per table, at the same position as its TableDef in tableDefs(). Each hash is
        // filled on its first lookup.
        static QList<QHash<QString, int>> byName(own.size());
        QHash<QString, int> &names = byName[this - own.constData()];
        if (names.isEmpty()) {
            for (int i = 0; i < fields.size(); ++i)
                names.insert(fields.at(i).name.toUpper(), i);
        }
        // For PERSON, "name" becomes NAME and finds position 9, after the five whole numbers and
        // PUNKTE to TEAM.
        return names.value(fieldName.toUpper(), -1);
    }
    // A copied TableDef falls back to comparing each name in turn.
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const FieldDef *TableDef::field(const QString &fieldName) const
{
    const int i = fieldIndex(fieldName);
    // The pointer points into fields and lives as long as this TableDef does.
    return i < 0 ? nullptr : &fields.at(i);
}

QStringList TableDef::fieldNames() const
{
    QStringList names;
    for (const FieldDef &f : fields)
        names.append(f.name);
    return names;
}

const QList<TableDef> &tableDefs()
{
    // The order here fixes fieldIndex()'s hash positions and the order in which snapshots copy
    // tables and checks run.
    static const QList<TableDef> tables = {person(),  leistung(), import(),     detailBlock(), rangliste(),
                                           rangpos(), detail(),   detailLine(), persVerein(),  verein()};
    return tables;
}

const TableDef *findTable(const QString &name)
{
    for (const TableDef &t : tableDefs()) {
        // A table is found by its name or by its file name, in any case, so "person.DB" finds
        // PERSON; the first match is returned.
        if (t.name.compare(name, Qt::CaseInsensitive) == 0 || t.fileName.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

const QList<ConstraintDef> &constraintDefs()
{
    // The only rule: LEISTUNG's KAT_ID and PERS_ID must exist in PERSON. Changed keys cascade, and
    // deleting a referenced person is refused.
    static const QList<ConstraintDef> constraints = {{QStringLiteral("LEISTUNG_PERSON"), QStringLiteral("LEISTUNG"),
                                                      QStringLiteral("PERSON"), keys({"KAT_ID", "PERS_ID"}),
                                                      keys({"KAT_ID", "PERS_ID"}), true, false}};
    return constraints;
}

QString wholeNumberRule(const TableDef &table, const FieldDef &field)
{
    // PERSON's KAT_ID gives the check name PERSON_KAT_ID_32BIT.
    return table.name + u'_' + field.name + QStringLiteral("_32BIT");
}

QList<TriggerDef> ruleTriggers(const TableDef &table)
{
    QList<TriggerDef> triggers;
    const QString condition = triggerCondition(table);
    // A table without text fields gets no triggers.
    if (!condition.isEmpty()) {
        // One trigger for inserts; one per column for updates, so that an UPDATE
        // statement carries only the rules of the columns it sets.
        triggers.append({table.name + QStringLiteral("_TEXT_INSERT"),
                         QStringLiteral("CREATE TRIGGER %1_TEXT_INSERT AFTER INSERT ON %1 WHEN %2 BEGIN "
                                        "UPDATE %1 SET %3 WHERE rowid = NEW.rowid; END")
                             .arg(table.name, condition, triggerAssignments(table))});
        for (const FieldDef &f : table.fields) {
            if (f.type != FieldType::Text)
                continue;
            // The trimmed value no longer meets the WHEN condition (at most its width, non-empty
            // or NULL), so a second firing on the trigger's own UPDATE changes nothing.
            triggers.append({table.name + QStringLiteral("_TEXT_") + f.name,
                             QStringLiteral("CREATE TRIGGER %1_TEXT_%2 AFTER UPDATE OF %2 ON %1 WHEN length(NEW.%2) > "
                                            "%3 OR NEW.%2 = '' BEGIN UPDATE %1 SET %2 = NULLIF(substr(%2, 1, %3), '') "
                                            "WHERE rowid = NEW.rowid; END")
                                 .arg(table.name, f.name)
                                 .arg(f.width)});
        }
    }
    return triggers;
}

QStringList createTableSql(const TableDef &table)
{
    QStringList columns;
    for (const FieldDef &f : table.fields) {
        QString column = f.name + u' ' + typeSql(f.type);
        // The automatic number is the key inline with AUTOINCREMENT, which keeps the IMPORT
        // numbering in sqlite_sequence. Its NOT NULL comes from being the key, not from required.
        if (f.type == FieldType::AutoInc)
            column += QStringLiteral(" CONSTRAINT %1 PRIMARY KEY AUTOINCREMENT").arg(table.primaryKey.name);
        else if (f.required)
            column += QStringLiteral(" NOT NULL");
        // Whole numbers are 32-bit on every write path; the check also sees
        // the number an automatic key is given.
        if (f.type == FieldType::Integer || f.type == FieldType::AutoInc)
            column += QStringLiteral(" CONSTRAINT %1 CHECK (%2 BETWEEN -2147483648 AND 2147483647)")
                          .arg(wholeNumberRule(table, f), f.name);
        columns << column;
    }
    columns += keyClauses(table);
    QStringList sql;
    // STRICT makes SQLite refuse values that do not fit a column's declared type instead of
    // storing them as they are.
    sql << QStringLiteral("CREATE TABLE %1 (\n  %2\n) STRICT").arg(table.name, columns.join(QStringLiteral(",\n  ")));
    // The order matters: the table first, then indexes and triggers that refer to it.
    sql += indexSql(table);
    for (const TriggerDef &trigger : ruleTriggers(table))
        sql << trigger.sql;
    return sql;
}

QString postgresType(FieldType type)
{
    // The same switch as for SQLite, with the server's type names.
    return typeSql(type, true);
}

QString ruleFunctionBodyPostgres(const TableDef &table)
{
    QStringList cuts;
    QStringList needed;
    for (const FieldDef &f : table.fields) {
        if (f.type != FieldType::Text)
            continue;
        // The same rule as the SQLite triggers: cut to the width, and store an empty text as NULL.
        cuts << QStringLiteral("NEW.%1 := NULLIF(substr(NEW.%1, 1, %2), '');").arg(f.name).arg(f.width);
        // A text is longer than its width in characters only if it is in bytes.
        needed << QStringLiteral("NEW.%1 = '' OR octet_length(NEW.%1) > %2").arg(f.name).arg(f.width);
    }
    // No text field means no function and no trigger for this table.
    if (cuts.isEmpty())
        return {};
    // Nearly every row needs nothing: one condition for all of its texts costs
    // far less than an assignment per text. (A trigger's own WHEN condition
    // would be read and compiled again for every statement.)
    return QStringLiteral("\nBEGIN\n  IF %1 THEN\n    %2\n  END IF;\n  RETURN NEW;\nEND\n")
        .arg(needed.join(QStringLiteral("\n     OR ")), cuts.join(QStringLiteral("\n    ")));
}

QStringList ruleTriggerSqlPostgres(const TableDef &table)
{
    const QString body = ruleFunctionBodyPostgres(table);
    if (body.isEmpty())
        return {};
    const QString name = table.name + QStringLiteral("_TEXT_RULES");
    // CREATE OR REPLACE together with DROP ... IF EXISTS lets these statements run again on a
    // table that already has them.
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$%2$$").arg(name, body),
        QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(name, table.name),
        QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT OR UPDATE ON %2 FOR EACH ROW EXECUTE FUNCTION %1()")
            .arg(name, table.name)};
}

QStringList createTableSqlPostgres(const TableDef &table)
{
    QStringList columns;
    for (const FieldDef &f : table.fields) {
        QString column = f.name + u' ' + typeSql(f.type, true);
        // BY DEFAULT still accepts an explicit IMPORT_ID, as when rows are copied back from a
        // snapshot. The server's integer is already 32-bit, so no range check is added.
        if (f.type == FieldType::AutoInc)
            column += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY CONSTRAINT %1 PRIMARY KEY")
                          .arg(table.primaryKey.name);
        else if (f.required)
            column += QStringLiteral(" NOT NULL");
        columns << column;
    }
    columns += keyClauses(table);
    QStringList sql;
    sql << QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(table.name, columns.join(QStringLiteral(",\n  ")));
    sql += indexSql(table);
    // Statements run in this order: the table, its indexes, the text rule function and trigger,
    // then the change notice.
    return sql + ruleTriggerSqlPostgres(table) + changeNoticeSqlPostgres(table);
}

QStringList changeNoticeSqlPostgres(const TableDef &table)
{
    const QString name = table.name + QStringLiteral("_NOTICE");
    // Every table's statements replace the same shared function. It sends the changed table's name
    // as the payload on kChangeChannel, and its NULL return is ignored by an AFTER trigger.
    return {QStringLiteral("CREATE OR REPLACE FUNCTION RANQUILL_NOTICE() RETURNS trigger LANGUAGE plpgsql AS $$\n"
                           "BEGIN\n  PERFORM pg_notify('%1', TG_TABLE_NAME);\n  RETURN NULL;\nEND\n$$")
                .arg(kChangeChannel),
            QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(name, table.name),
            QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE ON %2 FOR EACH STATEMENT EXECUTE "
                           "FUNCTION RANQUILL_NOTICE()")
                .arg(name, table.name)};
}

}  // namespace rq::db
