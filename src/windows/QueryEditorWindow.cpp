/*
 * Builds a dialog where the operator writes SQL text, runs it, and views, edits, copies or prints
 * the result. The left pane lists table names and the current table's column names. Double clicks
 * insert a name at the caret, and right clicks insert a ready-made select. Running passes the
 * whole text to m_runner, which reports each statement's span so the editor can select it, and the
 * result is kept in m_outcome. setUpGrid shows that outcome either as read-only rows or, when
 * editing is possible, through a table model that writes back to the database; copy and print then
 * read back what the grid shows through shownResult.
 */
#include "windows/QueryEditorWindow.h"

#include "common/CodePage1252.h"
#include "common/Errors.h"
#include "common/IniFile.h"
#include "common/Operator.h"
#include "db/Database.h"
#include "reports/TextReport.h"
#include "widgets/GeometryKeeper.h"
#include "widgets/ReportPrinter.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace rq::windows {
namespace {

// Serves both as the dialog's object name and as the key under which GeometryKeeper restores and
// stores the geometry, so the constructor and destructor must use this same value.
const QString kWindowName = QStringLiteral("FormQueryEditor");

}  // namespace

// A list that reports right clicks, for the ready-made statements.
class RightClickList : public QListWidget
{
public:
    using QListWidget::QListWidget;
    // Called only for right-button presses and only when set; an empty function makes right clicks
    // behave like a plain list.
    std::function<void()> onRightClick;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The base handler runs first, so the callback sees the list's state after the press.
        QListWidget::mousePressEvent(event);
        if (event->button() == Qt::RightButton && onRightClick)
            onRightClick();
    }
};

namespace {

// The editable result: a table model in the statement's order that hands its
// last refusal over once.
class EditableTableModel : public QSqlTableModel
{
public:
    // orderBy is the text that follows ORDER BY; an empty value adds no ordering clause.
    EditableTableModel(QObject *parent, const QSqlDatabase &db, QString orderBy)
        : QSqlTableModel(parent, db)
        , m_orderBy(std::move(orderBy))
    {
    }
    // Hands back the last error and resets it to an invalid one, so the same refusal is reported
    // only once; lastError stays invalid until the next failing operation.
    QSqlError takeError()
    {
        const QSqlError error = lastError();
        setLastError(QSqlError());
        return error;
    }

protected:
    // QSqlTableModel builds its SELECT from table, filter and this clause. For example, orderBy
    // "NAME DESC" yields "ORDER BY NAME DESC", so the rows keep the statement's order instead of
    // the table's.
    QString orderByClause() const override
    {
        return m_orderBy.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + m_orderBy;
    }

private:
    QString m_orderBy;
};

// Copies the label's own font and changes only its weight, so size and family follow the widget
// defaults.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

}  // namespace

// Widgets must exist before connectCommands wires them up. Geometry is restored last so that
// stored values override the default resize below.
QueryEditorWindow::QueryEditorWindow(db::Database &db, Operator &op, IniFile &ini, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_op(op)
    , m_ini(ini)
    , m_runner(db, op)
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("Abfrage"));
    setMinimumSize(640, 480);
    resize(800, 600);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    // The splitter takes ownership of both parentless panels; stretch factor 1 on the right panel
    // gives it the extra width when the dialog grows.
    auto *splitter = new QSplitter(this);
    splitter->addWidget(buildNameLists());
    splitter->addWidget(buildStatementPanel());
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    connectCommands();

    GeometryKeeper(m_ini, kWindowName, GeometryKeys::All).restore(this);
}

void QueryEditorWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base handling on every show, so the caret is ready in the editor whenever the
    // dialog appears.
    m_editor->setFocus();
}

QWidget *QueryEditorWindow::buildNameLists()
{
    auto *left = new QWidget;
    // The tables list and the fields list each get stretch 1 and share the left pane's height
    // equally.
    left->setMinimumWidth(297);
    auto *layout = new QVBoxLayout(left);
    layout->addWidget(caption(QStringLiteral("Tabellen"), left));
    m_tables = new RightClickList(left);
    m_tables->setObjectName(QStringLiteral("ListBox1"));
    m_tables->setToolTip(QStringLiteral("Tabellenname kann mit Doppelklick in die SQL-Anweisung übernommen werden "));
    layout->addWidget(m_tables, 1);
    layout->addWidget(caption(QStringLiteral("Felder"), left));
    m_fields = new RightClickList(left);
    m_fields->setObjectName(QStringLiteral("ListBox2"));
    m_fields->setToolTip(QStringLiteral("Feldname kann mit Doppelklick in die SQL-Anweisung übernommen werden"));
    layout->addWidget(m_fields, 1);
    return left;
}

// Extra height is split by stretch factors: editor 2 and grid 3, so the editor gets two fifths and
// the grid three fifths. Captions and button rows keep their natural height.
QWidget *QueryEditorWindow::buildStatementPanel()
{
    auto *right = new QWidget;
    auto *layout = new QVBoxLayout(right);
    layout->addWidget(caption(QStringLiteral("SQL-Anweisung"), right));
    m_editor = new QPlainTextEdit(right);
    m_editor->setObjectName(QStringLiteral("RichEdit1"));
    // Starts unwrapped with a permanent horizontal scroll bar; the wrap checkbox switches both
    // settings together.
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setFont(QFont(QStringLiteral("Liberation Mono"), 10));
    layout->addWidget(m_editor, 2);

    auto *caretRow = new QHBoxLayout;
    // These start texts equal what updateCaret writes for a caret at the first line and column.
    m_line = new QLabel(QStringLiteral("Z: 1"), right);
    m_column = new QLabel(QStringLiteral("S: 1"), right);
    m_wrap = new QCheckBox(QStringLiteral("&Zeilenumbruch"), right);
    m_wrap->setObjectName(QStringLiteral("CheckBox2"));
    caretRow->addWidget(m_line);
    caretRow->addWidget(m_column);
    caretRow->addStretch();
    caretRow->addWidget(m_wrap);
    layout->addLayout(caretRow);

    auto *fileButtons = new QHBoxLayout;
    m_new = new QPushButton(QStringLiteral("&Neu"), right);
    m_new->setObjectName(QStringLiteral("BitBtn1"));
    m_open = new QPushButton(QStringLiteral("Ö&ffnen"), right);
    m_open->setObjectName(QStringLiteral("BitBtn2"));
    m_save = new QPushButton(QStringLiteral("&Speichern"), right);
    m_save->setObjectName(QStringLiteral("BitBtn3"));
    fileButtons->addWidget(m_new);
    fileButtons->addWidget(m_open);
    fileButtons->addWidget(m_save);
    fileButtons->addStretch();
    layout->addLayout(fileButtons);
    auto *runRow = new QHBoxLayout;
    m_run = new QPushButton(QStringLiteral("S&QL- Anweisung ausführen"), right);
    m_run->setObjectName(QStringLiteral("BitBtn4"));
    m_editable = new QCheckBox(QStringLiteral("Ausgabe &editierbar"), right);
    m_editable->setObjectName(QStringLiteral("CheckBox1"));
    runRow->addWidget(m_run);
    runRow->addStretch();
    runRow->addWidget(m_editable);
    layout->addLayout(runRow);

    layout->addWidget(caption(QStringLiteral("Ausgabe"), right));
    m_grid = new QTableView(right);
    m_grid->setObjectName(QStringLiteral("DBGrid21"));
    layout->addWidget(m_grid, 3);

    auto *bottom = new QHBoxLayout;
    // The bare texts are the reset state that runStatements and updatePosition also write when
    // there is no count or no current row.
    m_rows = new QLabel(QStringLiteral("Zeilen:"), right);
    m_position = new QLabel(QStringLiteral("Position:"), right);
    m_copy = new QPushButton(QStringLiteral("A&blage"), right);
    m_copy->setObjectName(QStringLiteral("SpeedButton1"));
    m_print = new QPushButton(QStringLiteral("&Drucken"), right);
    m_print->setObjectName(QStringLiteral("SpeedButton17"));
    m_close = new QPushButton(QStringLiteral("&Abbrechen"), right);
    m_close->setObjectName(QStringLiteral("Button1"));
    bottom->addWidget(m_rows);
    bottom->addWidget(m_position);
    bottom->addStretch();
    bottom->addWidget(m_copy);
    bottom->addWidget(m_print);
    bottom->addWidget(m_close);
    layout->addLayout(bottom);
    return right;
}

void QueryEditorWindow::connectCommands()
{
    // Any change of the current table reloads the field list.
    connect(m_tables, &QListWidget::currentRowChanged, this, [this] { showFields(); });
    connect(m_tables, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *i) { insertName(i->text()); });
    connect(m_fields, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *i) { insertName(i->text()); });
    // Inserts "select * from" plus the current table; does nothing when no table is current.
    m_tables->onRightClick = [this] {
        if (m_tables->currentItem())
            insertName(QStringLiteral("select * from ") + m_tables->currentItem()->text());
    };
    // Needs both a current table and a current field. For table PERSON and field NAME it inserts
    // "select * from PERSON where NAME = :NAME", a statement with a named parameter.
    m_fields->onRightClick = [this] {
        if (m_tables->currentItem() && m_fields->currentItem()) {
            const QString field = m_fields->currentItem()->text();
            insertName(QStringLiteral("select * from ") + m_tables->currentItem()->text() + QStringLiteral(" where ") +
                       field + QStringLiteral(" = :") + field);
        }
    };
    connect(m_editor, &QPlainTextEdit::cursorPositionChanged, this, &QueryEditorWindow::updateCaret);
    // Wrapping to the widget width makes a horizontal scroll bar pointless, so it is hidden only
    // while wrapping is on.
    connect(m_wrap, &QCheckBox::toggled, this, [this](bool on) {
        m_editor->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        m_editor->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    });
    // New, open, save and print run inside runGuarded with m_op here; runStatements and copyResult
    // call runGuarded themselves.
    connect(m_new, &QPushButton::clicked, this, [this] { runGuarded(m_op, [this] { newStatement(); }); });
    connect(m_open, &QPushButton::clicked, this, [this] { runGuarded(m_op, [this] { openStatement(); }); });
    connect(m_save, &QPushButton::clicked, this, [this] { runGuarded(m_op, [this] { saveStatement(); }); });
    connect(m_run, &QPushButton::clicked, this, &QueryEditorWindow::runStatements);
    connect(m_copy, &QPushButton::clicked, this, &QueryEditorWindow::copyResult);
    connect(m_print, &QPushButton::clicked, this, [this] { runGuarded(m_op, [this] { printResult(); }); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

QueryEditorWindow::~QueryEditorWindow()
{
    // Geometry is stored when the window is destroyed, under the same key used to restore it.
    GeometryKeeper(m_ini, kWindowName, GeometryKeys::All).store(this);
}

void QueryEditorWindow::fillTables()
{
    // Remembers the current table by name so it can be selected again after the reload.
    const QString current = m_tables->currentItem() ? m_tables->currentItem()->text() : QString();
    m_tables->clear();
    QStringList names = m_db.tableNames();
    // Sorting ignores case, so "Leistung" comes before "person".
    names.sort(Qt::CaseInsensitive);
    m_tables->addItems(names);
    // If the remembered name is no longer among the tables, no item is made current.
    const auto found = m_tables->findItems(current, Qt::MatchExactly);
    if (!found.isEmpty())
        m_tables->setCurrentItem(found.first());
}

void QueryEditorWindow::showFields()
{
    // Clears first, so the field list is empty whenever no table is current. Column names keep the
    // order that columnNames returns and are not sorted.
    m_fields->clear();
    if (!m_tables->currentItem())
        return;
    m_fields->addItems(m_db.columnNames(m_tables->currentItem()->text()));
}

void QueryEditorWindow::insertName(const QString &name)
{
    // QTextCursor::insertText replaces any selected text. Focus goes back to the editor so typing
    // can continue after a double click in a list.
    m_editor->textCursor().insertText(name);
    m_editor->setFocus();
}

void QueryEditorWindow::newStatement()
{
    // An empty editor is left alone without a question; otherwise it is cleared only after the
    // operator confirms.
    if (!m_editor->toPlainText().isEmpty() && m_op.confirmDiscarding(QStringLiteral("Anweisung löschen?")))
        m_editor->clear();
}

void QueryEditorWindow::openStatement()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Abfrage laden");
    request.filter = QStringLiteral("SQL- Befehl|*.sql");
    request.defaultSuffix = QStringLiteral("sql");
    request.fileName = QString();
    const auto path = m_op.chooseOpenFile(request);
    // An empty result means the dialog was cancelled, and the editor keeps its text. The file is
    // read as code-page-1252 lines joined with line feeds.
    if (path)
        m_editor->setPlainText(cp1252::readLines(*path).join(u'\n'));
}

void QueryEditorWindow::saveStatement()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Abfrage speichern");
    request.filter = QStringLiteral("SQL- Befehl|*.sql");
    request.defaultSuffix = QStringLiteral("sql");
    request.fileName = QStringLiteral("Command.sql");
    request.promptOverwrite = true;
    const auto path = m_op.chooseSaveFile(request);
    // The text is split into lines and written in code page 1252, the same encoding openStatement
    // reads.
    if (path)
        cp1252::writeLines(*path, cp1252::splitLines(m_editor->toPlainText()));
}

void QueryEditorWindow::runStatements()
{
    m_rows->setText(QStringLiteral("Zeilen:"));
    m_position->setText(QStringLiteral("Position:"));
    // Reset before running, so a run that throws leaves the default outcome rather than the
    // previous run's rows.
    m_outcome = tools::QueryOutcome();
    const QString text = m_editor->toPlainText();
    // The caret or selection from before the run is kept so it can be put back after a successful
    // run.
    const QTextCursor selection = m_editor->textCursor();
    bool ok = true;
    if (!text.isEmpty()) {
        // The statement that runs is selected; after a failure it stays so,
        // and the operator sees which one failed.
        ok = runGuarded(m_op, [&] {
            // The wait cursor lasts only as long as this lambda.
            const auto wait = m_op.waitCursor();
            // The runner calls back with character offsets of the statement it is running, so the
            // editor always selects the current statement.
            m_outcome = m_runner.run(text, [this](qsizetype start, qsizetype end) { selectText(start, end); });
        });
        if (ok)
            m_editor->setTextCursor(selection);
    }
    if (m_outcome.hasResult)
        m_rows->setText(QStringLiteral("Zeilen: %1").arg(m_outcome.rows.size()));
    // Runs even for empty text or after a failure, so the grid always matches the fresh m_outcome.
    setUpGrid(ok);
}

void QueryEditorWindow::selectText(qsizetype start, qsizetype end)
{
    QTextCursor cursor = m_editor->textCursor();
    // The anchor is set at start and the position moved to end while keeping the anchor, which
    // selects the range; for example, 7 and 20 select 13 characters.
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
}

void QueryEditorWindow::setUpGrid(bool runSucceeded)
{
    // The old model is deleted only after the grid has switched to the new one, so the view never
    // refers to a deleted model.
    QAbstractItemModel *old = m_model;
    // Editing needs both the checkbox and an editable query in the outcome.
    const bool editable = m_editable->isChecked() && m_outcome.editable;
    if (editable) {
        const tools::EditableQuery &query = *m_outcome.editable;
        auto *model = new EditableTableModel(this, m_db.connection(), query.orderBy);
        // The server keeps unquoted names in lower case; QtSql quotes the name as given.
        model->setTable(m_db.engine() == db::Engine::Postgres ? query.table.toLower() : query.table);
        model->setFilter(query.filter);
        // Edits are written when the current row changes, and a refusal is picked up in
        // updatePosition.
        model->setEditStrategy(QSqlTableModel::OnRowChange);
        model->select();
        // Fetches all rows so that rowCount covers the whole result and shownResult copies every
        // row.
        while (model->canFetchMore())
            model->fetchMore();
        for (int c = 0; c < model->columnCount(); ++c)
            model->setHeaderData(c, Qt::Horizontal, m_db.fieldName(model->record(), c));
        m_model = model;
        m_grid->setModel(m_model);
        // The columns of the statement, in its order; the others are hidden.
        QHeaderView *header = m_grid->horizontalHeader();
        // With an empty column list, every column stays visible. Otherwise all columns start
        // hidden, and only the named ones are shown again.
        for (int c = 0; c < model->columnCount(); ++c)
            m_grid->setColumnHidden(c, !query.columns.isEmpty());
        for (int v = 0; v < query.columns.size(); ++v) {
            const int c = model->fieldIndex(query.columns.at(v));
            m_grid->setColumnHidden(c, false);
            // Moves each named column to visual position v. For columns {"NAME", "PERS_ID"}, NAME
            // goes first and PERS_ID second, wherever the table holds them.
            header->moveSection(header->visualIndex(c), v);
        }
        m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        m_grid->setStyleSheet(QString());
    } else {
        // Rows times columns are sized from the outcome. A row shorter than the column list leaves
        // its remaining cells without items.
        auto *model = new QStandardItemModel(int(m_outcome.rows.size()), int(m_outcome.columns.size()), this);
        model->setHorizontalHeaderLabels(m_outcome.columns);
        for (int r = 0; r < m_outcome.rows.size(); ++r) {
            const QVariantList &row = m_outcome.rows.at(r);
            for (int c = 0; c < row.size(); ++c)
                model->setItem(r, c, new QStandardItem(tools::textForm(row.at(c))));
        }
        m_model = model;
        m_grid->setModel(m_model);
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        // The button-coloured background marks the read-only grid; the editable branch clears this
        // style again.
        m_grid->setStyleSheet(QStringLiteral("QTableView { background: palette(button); }"));
    }
    delete old;
    // setModel gives the grid a new selection model, so the signal has to be connected again after
    // each switch.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &QueryEditorWindow::updatePosition);
    // After a failure the run has ended; nothing more is said.
    if (runSucceeded && m_editable->isChecked() && !editable)
        m_op.inform(QStringLiteral("Ausgabe kann nicht editierbar bereitgestellt werden."));
}

tools::QueryOutcome QueryEditorWindow::shownResult() const
{
    // What the grid shows now: its visible columns in their order, edits included.
    tools::QueryOutcome shown;
    shown.hasResult = m_outcome.hasResult;
    if (!m_model)
        return shown;
    // The loop walks visual positions and keeps logical indexes that are not hidden. With visual
    // order 3, 0, 1 and column 1 hidden, the columns become {3, 0}.
    const QHeaderView *header = m_grid->horizontalHeader();
    QList<int> columns;
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!header->isSectionHidden(c))
            columns << c;
    }
    for (const int c : columns)
        shown.columns << m_model->headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QVariantList row;
        for (const int c : columns)
            row << m_model->data(m_model->index(r, c), Qt::EditRole);
        shown.rows << row;
    }
    return shown;
}

void QueryEditorWindow::copyResult()
{
    // The file is asked for before the result is checked, so cancelling stays silent even when
    // there is no result.
    runGuarded(m_op, [this] {
        FileDialogRequest request;
        request.title = QStringLiteral("Abfrageergebnis exportieren");
        request.filter = QStringLiteral("Text Datei|*.txt");
        request.defaultSuffix = QStringLiteral("txt");
        request.fileName = QStringLiteral("Export.txt");
        request.promptOverwrite = true;
        const auto path = m_op.chooseSaveFile(request);
        if (!path)
            return;
        if (!m_outcome.hasResult)
            throw Error(QStringLiteral("Keine Abfrage geöffnet"));
        m_copy->setEnabled(false);
        // The button stays disabled while exporting; the scope guard enables it again even when
        // writing throws.
        const auto enableAgain = qScopeGuard([this] { m_copy->setEnabled(true); });
        const tools::QueryOutcome shown = shownResult();
        // The clipboard gets the lines joined with CR LF, while the file gets the lines from
        // resultFileLines.
        QGuiApplication::clipboard()->setText(
            tools::QueryRunner::clipboardLines(m_editor->toPlainText(), shown).join(QStringLiteral("\r\n")));
        cp1252::writeLines(*path, tools::QueryRunner::resultFileLines(shown));
    });
}

void QueryEditorWindow::printResult()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // A cancelled print dialog ends without a message; the missing-result error is raised only
    // after the dialog is accepted.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!m_outcome.hasResult)
        throw Error(QStringLiteral("Keine Abfrage geöffnet"));
    m_print->setEnabled(false);
    const auto enableAgain = qScopeGuard([this] { m_print->setEnabled(true); });
    // The report uses the editor's font family and point size, with the window title as its
    // heading.
    const QFont font = m_editor->font();
    printReport(reports::textDocument(windowTitle(),
                                      tools::QueryRunner::printLines(m_editor->toPlainText(), shownResult()),
                                      font.family(), font.pointSizeF()),
                printer);
}

void QueryEditorWindow::updateCaret()
{
    const QTextCursor cursor = m_editor->textCursor();
    // blockNumber and positionInBlock count from zero. A caret at the start of the third line
    // shows "Z: 3" and "S: 1". With wrapping on, a wrapped line still counts as one block.
    m_line->setText(QStringLiteral("Z: %1").arg(cursor.blockNumber() + 1));
    m_column->setText(QStringLiteral("S: %1").arg(cursor.positionInBlock() + 1));
}

void QueryEditorWindow::updatePosition()
{
    // An edited row is written when the grid leaves it; a refusal is shown and
    // the edit stays for correction.
    if (auto *table = dynamic_cast<EditableTableModel *>(m_model); table && table->lastError().isValid()) {
        // takeError clears the error, so moving to another row does not report the same refusal
        // again.
        const QSqlError error = table->takeError();
        showGeneralError(m_op, EngineError(db::engineMessage(error), QString()));
    }
    const QModelIndex current = m_grid->currentIndex();
    // Row numbers shown count from one; with no current index the label goes back to its bare
    // text.
    m_position->setText(current.isValid() ? QStringLiteral("Position: %1").arg(current.row() + 1)
                                          : QStringLiteral("Position:"));
}

QString QueryEditorWindow::rowCountText() const
{
    // Returns the label text as shown, for example "Zeilen: 12" after a result with twelve rows.
    return m_rows->text();
}

QString QueryEditorWindow::positionText() const
{
    // Returns the label text as shown, for example "Position: 3" while the third row is current.
    return m_position->text();
}

}  // namespace rq::windows
