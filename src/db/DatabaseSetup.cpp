/*
 * Sets up the program's database for use: finds the data directory through an alias file, opens
 * either a server (Postgres) connection or a local SQLite file, and brings every table from
 * tableDefs into the expected shape. run drives the fixed order: open, check each table, and, when
 * the policy allows changes, upgrade older SQLite tables and add missing triggers; foreign keys
 * are checked only when a table was just created. The Policy flags mayCreate and mayKeepAside
 * decide whether a missing or misfitting table or a damaged file may be changed or must stop the
 * setup with an Error. Whatever is moved aside is collected in m_keptAside and reported once per
 * run.
 */
#include "db/DatabaseSetup.h"

#include "common/Errors.h"
#include "common/IniFile.h"
#include "common/Operator.h"
#include "db/Database.h"
#include "db/TableDefs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>

namespace rq::db {
namespace {

// Section and key in the alias file that hold the recorded data directory; locateDataDirectory
// reads them and writes them when it records a new default.
const QString kAliasSection = QStringLiteral("RANBASE");
const QString kAliasKey = QStringLiteral("PATH");

// Local time as yyyyMMdd_HHmmss, appended to the names of kept-aside files and tables; two calls
// within the same second give the same suffix.
QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

// Gives the directory a trailing slash so file names can be appended directly: "data" becomes
// "data/", while "data/" is returned as is.
QString withSlash(QString dir)
{
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

// mkpath also creates missing parent directories and reports success when the directory already
// exists, so only a real failure throws.
void makeDirectory(const QString &dir)
{
    if (!QDir().mkpath(dir))
        throw Error(QStringLiteral("Verzeichnis ") + dir + QStringLiteral(" kann nicht erstellt werden"));
}

QString declaredType(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::Float:
        return QStringLiteral("REAL");
    case FieldType::Text:
        return QStringLiteral("TEXT");
    }
    return {};
}

// Upper-cases the engine's action word, so "no action" and "RESTRICT" both give RESTRICT; anything
// else, such as SET NULL or an empty value, gives UNKNOWN.
QString ruleWord(const QString &action)
{
    const QString a = action.toUpper();
    if (a == QStringLiteral("CASCADE"))
        return QStringLiteral("CASCADE");
    if (a == QStringLiteral("RESTRICT") || a == QStringLiteral("NO ACTION"))
        return QStringLiteral("RESTRICT");
    return QStringLiteral("UNKNOWN");
}

// 1-based positions of the given fields in a table definition, joined with ", ": fields at index 0
// and 2 give "1, 3". Without a definition every field is listed as 0.
QString positions(const TableDef *table, const QStringList &fields)
{
    QStringList numbers;
    for (const QString &f : fields)
        numbers << QString::number(table ? table->fieldIndex(f) + 1 : 0);
    return numbers.join(QStringLiteral(", "));
}

// One referential rule as read from the engine.
struct ForeignKey
{
    // Name of the dependent table exactly as it was passed to foreignKeysOf, not the engine's
    // spelling.
    QString table;
    QString master;
    // Linking fields and the master fields they point to, as parallel lists in key order.
    QStringList fields;
    QStringList masterFields;
    // Update and delete actions as the engine reports them; ruleWord normalises them for the
    // listing.
    QString onUpdate;
    QString onDelete;
};

// Rows arrive ordered by rule, so all rows of one rule are adjacent, and the loop starts a new
// ForeignKey whenever the rule id in column 0 changes. On Postgres, unnest pairs conkey with
// confkey by position, and an action code outside the CASE comes back as NULL, which reads as an
// empty string.
QList<ForeignKey> foreignKeysOf(Database &db, const QString &table)
{
    // One row per linking field, in the field order of each rule: the rule,
    // the master table, the field, the master's field, the update and delete rule.
    const QString sql =
        db.engine() == Engine::Postgres
            ? QStringLiteral(
                  "SELECT c.conname, upper(m.relname), upper(a.attname), upper(ma.attname), "
                  "CASE c.confupdtype WHEN 'c' THEN 'CASCADE' WHEN 'r' THEN 'RESTRICT' WHEN 'a' THEN 'NO ACTION' END, "
                  "CASE c.confdeltype WHEN 'c' THEN 'CASCADE' WHEN 'r' THEN 'RESTRICT' WHEN 'a' THEN 'NO ACTION' END "
                  "FROM pg_constraint c JOIN pg_class m ON m.oid = c.confrelid "
                  "CROSS JOIN unnest(c.conkey, c.confkey) WITH ORDINALITY AS k(own, other, n) "
                  "JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.own "
                  "JOIN pg_attribute ma ON ma.attrelid = c.confrelid AND ma.attnum = k.other "
                  "WHERE c.contype = 'f' AND c.conrelid = to_regclass(lower(?)) ORDER BY c.conname, k.n")
            : QStringLiteral("SELECT id, \"table\", \"from\", \"to\", on_update, on_delete "
                             "FROM pragma_foreign_key_list(?) ORDER BY id, seq");
    QList<ForeignKey> keys;
    QSqlQuery q = db.exec(sql, {table});
    QString current;
    while (q.next()) {
        // The isEmpty test makes the first row always open a rule, whatever its id.
        if (keys.isEmpty() || q.value(0).toString() != current) {
            current = q.value(0).toString();
            keys.append({table, q.value(1).toString(), {}, {}, q.value(4).toString(), q.value(5).toString()});
        }
        keys.last().fields << q.value(2).toString();
        keys.last().masterFields << q.value(3).toString();
    }
    return keys;
}

// Name of the first ConstraintDef with the same dependent and master table, compared
// case-insensitively; otherwise it is built as TABLE_MASTER. Two rules between the same pair
// therefore both get the first definition's name.
QString constraintName(const ForeignKey &key)
{
    for (const ConstraintDef &c : constraintDefs()) {
        if (c.table.compare(key.table, Qt::CaseInsensitive) == 0 &&
            c.masterTable.compare(key.master, Qt::CaseInsensitive) == 0)
            return c.name;
    }
    return key.table + u'_' + key.master;
}

}  // namespace

// Only references to the operator and the error list are held, so both must outlive this object.
DatabaseSetup::DatabaseSetup(Operator &op, ErrorList &errors, Policy policy)
    : m_op(op)
    , m_errors(errors)
    , m_policy(policy)
{
}

// A recorded path always wins over defaultDirectory. Without create, the directory must already
// exist. With create, a recorded directory is made if needed and the alias file is left as it is;
// otherwise the default is made and written into the alias file. The result always ends with '/'.
QString DatabaseSetup::locateDataDirectory(const QString &aliasFile, const QString &defaultDirectory, bool create)
{
    IniFile alias(aliasFile);
    QString dir = alias.readString(kAliasSection, kAliasKey);
    // A leading quote is taken to come with a trailing one, so both are cut: "\"data\"" becomes
    // data.
    if (dir.startsWith(u'"'))
        dir = dir.mid(1, dir.size() - 2);
    const bool recorded = !dir.isEmpty();
    dir = withSlash(recorded ? dir : defaultDirectory);
    if (!create) {
        if (!QFileInfo(dir).isDir())
            throw Error(QStringLiteral("Keine Datenbank: das Verzeichnis %1 gibt es nicht").arg(dir));
        return dir;
    }
    if (recorded) {
        if (!QFileInfo(dir).isDir())
            makeDirectory(dir);
        return dir;
    }
    if (!QFileInfo(dir).isDir())
        makeDirectory(dir);
    // The alias file's folder may not exist yet; it is created before writing, and the result of
    // mkpath is not checked here.
    QDir().mkpath(QFileInfo(aliasFile).absolutePath());
    alias.writeString(kAliasSection, kAliasKey, dir);
    return dir;
}

// The Server, Database and User values from the [DB] section go to ServerSettings::parse, which
// decides what empty values mean.
ServerSettings DatabaseSetup::serverOf(const IniFile &ini)
{
    const QString section = QStringLiteral("DB");
    return ServerSettings::parse(ini.readString(section, QStringLiteral("Server")),
                                 ini.readString(section, QStringLiteral("Database")),
                                 ini.readString(section, QStringLiteral("User")));
}

QString DatabaseSetup::inUseMessage(const QString &dataDirectory)
{
    return QStringLiteral("Die Datenbank in %1 wird bereits von einem anderen Ranquill benutzt.").arg(dataDirectory);
}

// The lock file sits beside the database file under the same name plus ".lock".
QString DatabaseSetup::lockFile(const QString &dataDirectory)
{
    return Database::fileIn(dataDirectory) + QStringLiteral(".lock");
}

// Always returns the database it managed to open, even after a failure. When the open itself
// failed the result is null, and otherwise m_failure holds the message of the step that failed.
// rebuildId only matters as zero or nonzero: nonzero turns on maintenance in checkTables.
std::unique_ptr<Database> DatabaseSetup::run(const QString &dataDirectory, int rebuildId,
                                             const RestoreOffer &offerRestore)
{
    m_keptAside.clear();
    m_failure.clear();
    // Where damaged data went is told once, also when a later step fails.
    bool told = false;
    const auto tellKeptAside = [&] {
        if (!told && !m_keptAside.isEmpty())
            m_op.warn(QStringLiteral("Beschädigte Daten wurden nicht überschrieben, sondern aufbewahrt:\n") +
                      m_keptAside.join(u'\n'));
        told = true;
    };
    std::unique_ptr<Database> db;
    try {
        db = openDatabase(dataDirectory);
        // Error lines are cleared only after the open succeeds, so a failed open leaves the
        // previous lines in place.
        m_errors.clearLines();
        const bool created = checkTables(*db, rebuildId != 0);
        if (m_policy.mayCreate) {
            upgradeTables(*db);
            ensureRules(*db);
        }
        // Foreign keys are checked and a restore is offered only when at least one table was just
        // created; a database whose tables all fit skips both.
        if (created) {
            ensureConstraints(*db);
            tellKeptAside();
            if (offerRestore)
                offerRestore(*db);
        }
    } catch (const std::exception &e) {
        showGeneralError(m_op, e);
        m_failure = QString::fromUtf8(e.what());
        tellKeptAside();
    }
    return db;
}

// A configured server always takes precedence over the local file. For SQLite, a missing file is
// an error unless mayCreate is set. Only a DamagedDatabaseError on an existing file may lead to
// moving the file aside, and only when mayKeepAside is set; every other error propagates
// unchanged.
std::unique_ptr<Database> DatabaseSetup::openDatabase(const QString &dataDirectory)
{
    if (m_server.isSet()) {
        auto db = std::make_unique<Database>(m_server);
        db->setLocalDirectory(dataDirectory);
        db->open();
        return db;
    }
    const QString path = Database::fileIn(dataDirectory);
    if (!m_policy.mayCreate && !QFileInfo(path).isFile())
        throw Error(QStringLiteral("Keine Datenbank: %1 gibt es nicht").arg(path));
    auto db = std::make_unique<Database>(path);
    try {
        db->open();
        return db;
    } catch (const DamagedDatabaseError &) {
        // Only a file that is no database is damaged; a locked or unreadable one is left alone.
        if (!QFileInfo::exists(path))
            throw;
        if (!m_policy.mayKeepAside)
            throw Error(QStringLiteral("Die Datenbankdatei %1 ist beschädigt; sie bleibt unverändert").arg(path));
    }
    // The file exists but is no database: keep it (and its journal) under a
    // dated name and start a new one.
    db.reset();
    const QString aside = path + QStringLiteral(".defekt-") + stamp();
    if (!QFile::rename(path, aside))
        throw Error(
            QStringLiteral("Die Datenbankdatei %1 ist beschädigt und kann nicht beiseitegelegt werden").arg(path));
    // The WAL and shared-memory files are moved under the same dated name so they stay with the
    // file they belong to; a failure to rename them is not checked.
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString extra = path + QLatin1String(suffix);
        if (QFileInfo::exists(extra))
            QFile::rename(extra, aside + QLatin1String(suffix));
    }
    m_keptAside << QStringLiteral("Datenbankdatei: ") + aside;
    db = std::make_unique<Database>(path);
    db->open();
    return db;
}

// Upper-cases the reported column names and types. Every defined field must exist with exactly the
// expected type, or the table is a Misfit. Extra columns in the database are ignored.
TableState DatabaseSetup::inspect(Database &db, const TableDef &table)
{
    if (!db.tableExists(table.name))
        return TableState::Missing;
    const bool server = db.engine() == Engine::Postgres;
    // On Postgres the lookup is limited to the current schema and matches the table name
    // case-insensitively, and data_type is compared with postgresType.
    QSqlQuery q = db.exec(server ? QStringLiteral("SELECT column_name, data_type FROM information_schema.columns WHERE "
                                                  "table_schema = current_schema() AND upper(table_name) = upper(?)")
                                 : QStringLiteral("SELECT name, type FROM pragma_table_info(?)"),
                          {table.name});
    QHash<QString, QString> types;
    while (q.next())
        types.insert(q.value(0).toString().toUpper(), q.value(1).toString().toUpper());
    for (const FieldDef &f : table.fields) {
        const auto it = types.constFind(f.name.toUpper());
        const QString type = server ? postgresType(f.type).toUpper() : declaredType(f.type);
        if (it == types.constEnd() || *it != type)
            return TableState::Misfit;
    }
    return TableState::Fits;
}

// All statements for one table run under one savepoint, which is released only after the last one
// succeeds.
void DatabaseSetup::createTable(Database &db, const TableDef &table)
{
    Savepoint sp(db, QStringLiteral("create_table"));
    for (const QString &sql : db.engine() == Engine::Postgres ? createTableSqlPostgres(table) : createTableSql(table))
        db.exec(sql);
    sp.release();
}

// The table is set aside as NAME_ALT_ plus the stamp and is recorded in m_keptAside. Postgres
// renames it in place, together with its constraints. SQLite copies the rows into a new table and
// drops the old one, with foreign-key enforcement switched off and switched on again on both the
// success and the failure path.
void DatabaseSetup::keepTableAside(Database &db, const TableDef &table)
{
    const QString aside = table.name + QStringLiteral("_ALT_") + stamp();
    if (db.engine() == Engine::Postgres) {
        // The old table keeps its rows under another name; its rules go with it.
        db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table.name, aside));
        m_keptAside << QStringLiteral("Tabelle %1: %2").arg(table.name, aside);
        return;
    }
    // A plain copy without keys or rules, so the old rows cannot block the new table.
    db.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    try {
        Savepoint sp(db, QStringLiteral("keep_aside"));
        // CREATE TABLE ... AS SELECT keeps only the column names and rows; keys, defaults and
        // triggers are not copied.
        db.exec(QStringLiteral("CREATE TABLE \"%1\" AS SELECT * FROM %2").arg(aside, table.name));
        db.exec(QStringLiteral("DROP TABLE %1").arg(table.name));
        sp.release();
    } catch (...) {
        db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        throw;
    }
    db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    m_keptAside << QStringLiteral("Tabelle %1: %2").arg(table.name, aside);
}

// Handles the tables in tableDefs order and returns true when any table was created. An Error
// thrown partway leaves the earlier tables already set aside or created. In maintenance, each
// existing table is reindexed and its rules are written to the error list, and a final VACUUM
// runs; engine errors from REINDEX and VACUUM are ignored.
bool DatabaseSetup::checkTables(Database &db, bool maintenance)
{
    bool created = false;
    for (const TableDef &table : tableDefs()) {
        const TableState state = inspect(db, table);
        if (maintenance && state != TableState::Missing) {
            try {
                db.exec(
                    (db.engine() == Engine::Postgres ? QStringLiteral("REINDEX TABLE ") : QStringLiteral("REINDEX ")) +
                    table.name);
            } catch (const EngineError &) {
                // A table that cannot be packed is only listed.
            }
            for (const QString &line : constraintListing(db, table))
                m_errors.appendLine(line);
        }
        if (state != TableState::Fits && !m_policy.mayCreate)
            throw Error(QStringLiteral("Die Datenbank %1 ist unvollständig: die Tabelle %2 %3; sie bleibt unverändert")
                            .arg(db.display(), table.name,
                                 state == TableState::Missing ? QStringLiteral("fehlt")
                                                              : QStringLiteral("passt nicht zum Programm")));
        if (state == TableState::Misfit && !m_policy.mayKeepAside)
            throw Error(QStringLiteral("Die Tabelle %1 in %2 passt nicht zum Programm; sie bleibt unverändert")
                            .arg(table.name, db.display()));
        // A misfit is first set aside, so its old rows survive, and then created anew by the step
        // below.
        if (state == TableState::Misfit)
            keepTableAside(db, table);
        if (state != TableState::Fits) {
            createTable(db, table);
            created = true;
        }
    }
    if (maintenance) {
        try {
            db.exec(QStringLiteral("VACUUM"));
        } catch (const EngineError &) {
        }
    }
    return created;
}

// Each ConstraintDef must name a table that findTable knows, because its definition is used when a
// rebuild is needed. After any rebuild, rows that break a rule of the table stop the setup with an
// Error naming the count.
void DatabaseSetup::ensureConstraints(Database &db)
{
    // On the server the tables are only ever created with their rules, which
    // the server keeps for every row.
    if (db.engine() == Engine::Postgres)
        return;
    for (const ConstraintDef &c : constraintDefs()) {
        const TableDef *table = findTable(c.table);
        bool present = false;
        for (const ForeignKey &key : foreignKeysOf(db, c.table))
            present |= key.master.compare(c.masterTable, Qt::CaseInsensitive) == 0;
        // The table came without the rule: rebuild it with the rule, keeping its rows.
        if (!present)
            rebuildKeepingRows(db, *table);
        // Rows that break the rule: the engine refuses the rule, and the setup ends here.
        const QVariant orphans =
            db.scalar(QStringLiteral("SELECT count(*) FROM pragma_foreign_key_check(?)"), {c.table});
        if (orphans.toInt() > 0)
            throw Error(QStringLiteral("Die Regel %1 kann nicht hinzugefügt werden: %2 Zeilen von %3 haben keinen "
                                       "Datensatz in %4")
                            .arg(c.name)
                            .arg(orphans.toInt())
                            .arg(c.table, c.masterTable));
    }
}

// createTableSql's first statement must be the CREATE TABLE with its column list; everything from
// its first '(' is reused for NAME_NEU, and the remaining statements run after the rename. Rows
// are copied by the defined field names, so each defined field must already exist in the old
// table, and columns outside the definition are dropped.
void DatabaseSetup::rebuildKeepingRows(Database &db, const TableDef &table)
{
    // The engine's own way to change a table: a new one beside it, the rows
    // copied, the old one dropped and the new one renamed, with the
    // referential rules off meanwhile so that no other table's reference is
    // rewritten. One unit: a row the new rules refuse leaves the old table.
    QStringList sql = createTableSql(table);
    const QString fresh = table.name + QStringLiteral("_NEU");
    const qsizetype open = sql.first().indexOf(u'(');
    const QString create = QStringLiteral("CREATE TABLE ") + fresh + u' ' + sql.first().mid(open);
    // The AUTOINCREMENT counter is read before the old table is dropped, because dropping removes
    // its sqlite_sequence row. When there is no row the value is invalid and nothing is restored.
    const QVariant sequence = db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table.name});
    db.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Declared before the savepoint, so on any exit the savepoint ends first and foreign-key
    // enforcement is switched on afterwards.
    const auto rulesOn = qScopeGuard([&] { db.exec(QStringLiteral("PRAGMA foreign_keys = ON")); });
    Savepoint sp(db, QStringLiteral("rebuild_table"));
    db.exec(create);
    const QString fields = table.fieldNames().join(u',');
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(fresh, fields, table.name));
    db.exec(QStringLiteral("DROP TABLE %1").arg(table.name));
    db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(fresh, table.name));
    for (qsizetype i = 1; i < sql.size(); ++i)
        db.exec(sql.at(i));
    // The automatic numbering goes on where it was, also past deleted rows.
    if (sequence.isValid())
        db.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"), {sequence, table.name});
    sp.release();
}

// Only SQLite tables whose stored CREATE text lacks "_32BIT" are rebuilt; missing tables are
// skipped. A StorageError ends the setup. Any other engine error is logged, the table keeps its
// form, and false is returned.
bool DatabaseSetup::upgradeTables(Database &db)
{
    if (db.engine() == Engine::Postgres)
        return true;  // no older version kept its tables there
    bool refused = false;
    for (const TableDef &table : tableDefs()) {
        const QString created =
            db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                      {table.name})
                .toString();
        if (created.isEmpty() || created.contains(QStringLiteral("_32BIT")))
            continue;
        // A table of an older version: the whole-number rule is added, its rows kept.
        try {
            rebuildKeepingRows(db, table);
        } catch (const StorageError &) {
            throw;
        } catch (const EngineError &e) {
            // Rows with numbers beyond 32 bits: the table keeps its old form.
            m_errors.appendLine(QStringLiteral("Tabelle %1 behält ihre alte Form: %2").arg(table.name, e.message()));
            refused = true;
        }
    }
    return !refused;
}

// Trigger and function names are compared in upper case. On Postgres, a TABLE_TEXT_RULES trigger
// is recreated when it is missing or its function source differs from ruleFunctionBodyPostgres,
// and a TABLE_NOTICE trigger is added only when missing. On SQLite, a trigger is created only when
// no trigger of that name exists; existing ones are never compared or replaced.
void DatabaseSetup::ensureRules(Database &db)
{
    if (db.engine() == Engine::Postgres) {
        QSet<QString> present;
        QSqlQuery q = db.exec(QStringLiteral("SELECT upper(tgname) FROM pg_trigger WHERE NOT tgisinternal"), {});
        while (q.next())
            present.insert(q.value(0).toString());
        // A rule function of an earlier version is made anew with its trigger.
        QHash<QString, QString> bodies;
        // The backslashes make the underscores in the LIKE pattern literal rather than wildcards,
        // so only functions ending in _text_rules in the current schema are read.
        q = db.exec(QStringLiteral("SELECT upper(proname), prosrc FROM pg_proc WHERE proname LIKE '%\\_text\\_rules' "
                                   "AND pronamespace = to_regnamespace(current_schema())::oid"),
                    {});
        while (q.next())
            bodies.insert(q.value(0).toString(), q.value(1).toString());
        for (const TableDef &table : tableDefs()) {
            const QString rules = table.name + QStringLiteral("_TEXT_RULES");
            QStringList sql;
            if (!present.contains(rules) || bodies.value(rules) != ruleFunctionBodyPostgres(table))
                sql += ruleTriggerSqlPostgres(table);
            if (!present.contains(table.name + QStringLiteral("_NOTICE")))
                sql += changeNoticeSqlPostgres(table);
            for (const QString &statement : sql)
                db.exec(statement);
        }
        return;
    }
    QSet<QString> present;
    QSqlQuery q = db.exec(QStringLiteral("SELECT upper(name) FROM sqlite_master WHERE type = 'trigger'"), {});
    while (q.next())
        present.insert(q.value(0).toString());
    for (const TableDef &table : tableDefs()) {
        for (const TriggerDef &trigger : ruleTriggers(table)) {
            if (!present.contains(trigger.name.toUpper()))
                db.exec(trigger.sql);
        }
    }
}

// Lists first the table's own rules, as DEPENDENT, and then the rules of other existing tables
// that point at it, as MASTER. Numbering runs on through both groups from 1. Each rule gives nine
// lines and a blank one, and the delete action is placed on its own line after ", rint".
QStringList DatabaseSetup::constraintListing(Database &db, const TableDef &table)
{
    QList<std::pair<ForeignKey, bool>> rules;  // rule, table is its dependent
    for (const ForeignKey &key : foreignKeysOf(db, table.name))
        rules.append({key, true});
    // A rule by which the table refers to itself is listed only once, as DEPENDENT, because the
    // table's own name is skipped here.
    for (const TableDef &other : tableDefs()) {
        if (other.name == table.name || !db.tableExists(other.name))
            continue;
        for (const ForeignKey &key : foreignKeysOf(db, other.name)) {
            if (key.master.compare(table.name, Qt::CaseInsensitive) == 0)
                rules.append({key, false});
        }
    }
    QStringList lines;
    int number = 0;
    for (const auto &[key, dependent] : rules) {
        const TableDef *other = findTable(dependent ? key.master : key.table);
        const TableDef *masterDef = findTable(key.master);
        const TableDef *dependentDef = findTable(key.table);
        lines << QStringLiteral("RI Number: %1").arg(++number) << QStringLiteral("RI Name: ") + constraintName(key)
              << (dependent ? QStringLiteral("RI Type: DEPENDENT") : QStringLiteral("RI Type: MASTER"))
              << QStringLiteral("RI Other Table Name: ") + (other ? other->fileName : key.master)
              << QStringLiteral("RI Modify Qualifier: ") + ruleWord(key.onUpdate)
              << QStringLiteral(", rint") + ruleWord(key.onDelete)
              << QStringLiteral("RI Fields in Linking Key: %1").arg(key.fields.size());
        // "own" is the table's side of the link: its linking fields when it is the dependent, and
        // the referenced fields when it is the master. "theirs" is the other side. A dependent
        // field at index 1 gives "2".
        const QString own = dependent ? positions(dependentDef, key.fields) : positions(masterDef, key.masterFields);
        const QString theirs = dependent ? positions(masterDef, key.masterFields) : positions(dependentDef, key.fields);
        lines << QStringLiteral("RI Key Field Numbers in Table: ") + own
              << QStringLiteral("RI Key Field Numbers in Other Table: ") + theirs << QString();
    }
    return lines;
}

}  // namespace rq::db
