#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace rq {
class Operator;
}

namespace rq::db {

class Database;

// Runs the program's data-changing statements. A statement is given as its
// lines, joined by line breaks; its values are bound to its "?" placeholders.
// When the engine refuses it, an error box first shows the statement with its
// values written in, then EngineError is thrown, which ends the operation.
class StatementRunner
{
public:
    StatementRunner(Database &db, Operator &op);

    Database &database() const { return *m_db; }
    Operator &op() const { return *m_op; }

    // Runs one statement and returns the number of rows it changed. The
    // compiled statement is kept for the next run of the same text.
    int run(const QStringList &lines, const QVariantList &values = {}) const;

private:
    Database *m_db;
    Operator *m_op;
};

// Sets one column of many rows of a table, each row found by its key values,
// as the runner would row by row with
//   UPDATE table SET column = ? / WHERE key1 = ? / AND key2 = ? …
// but many rows to a statement (UPDATE … FROM (VALUES …), which both engines
// understand): on a server every statement is a round trip. When a statement
// is refused, its rows go one by one through the runner, so that the refused
// row's own statement is shown and thrown, as without batches.
class KeyedUpdate
{
public:
    // The keys are whole numbers; with `integerColumn` the value is one too
    // (given as text or number).
    KeyedUpdate(const StatementRunner &runner, const QString &table, const QString &column, const QStringList &keys,
                bool integerColumn = false);
    KeyedUpdate(const KeyedUpdate &) = delete;
    KeyedUpdate &operator=(const KeyedUpdate &) = delete;

    // One row: its new value and its key values, in the order of the keys.
    void add(const QVariant &value, const QVariantList &key);
    // Runs what waits; call it before anything that needs the rows set.
    void flush();

private:
    const StatementRunner &m_runner;
    QString m_table;
    QString m_column;
    QStringList m_keys;
    bool m_integerColumn;
    QList<QVariantList> m_rows;  // value, then key values
};

// The statement with its values written in as literals, to show or to run it:
// texts quoted with inner quotes doubled (backslashes as they are), whole
// numbers as they are, other numbers in the shortest form that reads back as
// the same number, NULL for a missing value. "?" inside quoted text stays as it is.
QString withValuesWrittenIn(const QString &sql, const QVariantList &values);

// One value as a literal of the statement text (see withValuesWrittenIn).
QString literal(const QVariant &value);

}  // namespace rq::db
