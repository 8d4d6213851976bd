/*
 * Drives the result entry window and the participant selection through simulated key presses and
 * mouse clicks, then checks the grid, the totals, the operator messages and the rows saved in the
 * database. The fixture fills a temporary database with four people and four disciplines for
 * participant 12/7 and writes formulas for two disciplines into the ini file. It then builds one
 * window that all tests share; open() prepares that window for 12/7, shows it and focuses its
 * grid. A scripted operator collects every message and answers questions, so tests read its log
 * instead of showing dialogs.
 */
#include "capture/FormulaParser.h"
#include "capture/ParticipantData.h"
#include "common/IniFile.h"
#include "db/Database.h"
#include "support/ScriptedOperator.h"
#include "support/TestSupport.h"
#include "windows/ParticipantSelection.h"
#include "windows/ResultEntryWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace rq;
using namespace rq::capture;
using namespace rq::windows;

namespace {

class ResultEntryWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Four people: three in category 12 and one in 13. Their status values 0 and 1 later give
        // the counts "Unbearbeitet: 2" and "Bearbeitet: 1" for category 12.
        const struct
        {
            int kat;
            int nr;
            const char *name;
            int status;
        } people[] = {{12, 3, "Brändli", 0}, {12, 7, "Meier", 0}, {12, 9, "Zürcher", 1}, {13, 1, "Roth", 2}};
        // The placeholders are bound in order: category, number, name and status. The other
        // columns share the same values for every row.
        for (const auto &p : people)
            db.exec(
                QStringLiteral("INSERT INTO PERSON (KAT_ID, PERS_ID, NAME, VORNAME, ORT, SPARTE, KATEGORIE, "
                               "STATUS_ID, IMPORT_ID, ZEILENTYP_ID) VALUES (?, ?, ?, 'Hans', 'Bern', 'LA', 'Aktive', "
                               "?, 1, 2)"),
                {p.kat, p.nr, QString::fromUtf8(p.name), p.status});
        // Each discipline has an id, a unit id and a name. All four are attached to participant
        // 12/7 only, so the grid for that participant has four rows.
        const struct
        {
            int disz;
            int unit;
            const char *name;
        } disciplines[] = {{1, 0, "Sprint"}, {2, 2, "Weit"}, {3, 1, "Hoch"}, {4, 0, "Wurf"}};
        for (const auto &d : disciplines)
            db.exec(QStringLiteral("INSERT INTO LEISTUNG (KAT_ID, PERS_ID, DISZ_ID, EINHEIT_ID, STATUS_ID, DISZIPLIN, "
                                   "IMPORT_ID, ZEILENTYP_ID) VALUES (12, 7, ?, ?, 0, ?, 1, 1)"),
                    {d.disz, d.unit, QString::fromLatin1(d.name)});
        // The formula keys are "<DISZ_ID>-<DISZIPLIN>". Weit multiplies the performance by 100 and
        // Hoch adds the Zusatzwert to it. Sprint and Wurf get no formula here.
        ini.writeString(QStringLiteral("Formulas"), QStringLiteral("2-Weit"), QStringLiteral("L 100 *"));
        ini.writeString(QStringLiteral("Formulas"), QStringLiteral("3-Hoch"), QStringLiteral("L Z +"));
    }

    // Every call prepares the same window again for category 12, number 7 (Meier), so one test can
    // open it several times in a row. The grid takes focus so that later key clicks reach it.
    void open(int decimals = 0, bool average = false)
    {
        form.prepare(12, 7, decimals, average);
        form.show();
        QApplication::setActiveWindow(&form);
        form.grid()->setFocus();
    }

    // Types into the current cell through its editor and ends with Enter.
    void typeCell(const QString &text)
    {
        // The first character starts the cell editor through the grid. toLatin1 means only a plain
        // ASCII first character works here.
        QTest::keyClick(form.grid(), text.at(0).toLatin1());
        QWidget *editor = QApplication::focusWidget();
        // The editor must have taken focus. Otherwise the remaining keys would go to the grid
        // instead.
        ASSERT_NE(editor, form.grid());
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the delegate takes the text over queued
    }

    // Returns the first column of the first row as text, which lets a whole row be compared as one
    // joined string.
    QString value(const QString &sql) { return db.scalar(sql).toString(); }

    // Members are built in declaration order: the database and its folder first, then the ini file
    // inside that folder, the parser that uses the operator, and finally the window that needs all
    // of them.
    test::TempDatabase temp;
    db::Database &db = *temp.db;
    test::ScriptedOperator op;
    IniFile ini{temp.dir.filePath(QStringLiteral("Ranquill.ini"))};
    FormulaParser parser{op};
    ResultEntryWindow form{db, op, ini, parser};
};

}  // namespace

TEST_F(ResultEntryWindowTest, TypeCalculateAndSave)
{
    open(2);
    typeCell(QStringLiteral("12.5"));  // Sprint, Punkte: L
    typeCell(QStringLiteral("5.5"));  // Weit, Meter: L 100 *
    QTest::keyClick(form.grid(), Qt::Key_Right);  // Hoch: performance first
    EXPECT_EQ(op.messages, QStringList());
    typeCell(QStringLiteral("180"));
    // After Enter the cursor is no longer on Hoch. Up brings it back, and Right then moves to the
    // second value column of that row.
    QTest::keyClick(form.grid(), Qt::Key_Up);
    QTest::keyClick(form.grid(), Qt::Key_Right);  // now Zusatzwert of Hoch
    typeCell(QStringLiteral("2"));
    // With two decimals: Sprint 12.5 gives 12.50, Weit 5.5 * 100 gives 550.00, Hoch 180 + 2 gives
    // 182.00 and Wurf gives 0. The sum is 744.50.
    QTest::mouseClick(form.calculateButton(), Qt::LeftButton);
    EXPECT_EQ(form.totalField()->text(), QStringLiteral("744.50"));
    EXPECT_TRUE(form.saveButton()->isEnabled());
    QTest::mouseClick(form.saveButton(), Qt::LeftButton);
    EXPECT_TRUE(op.messages.isEmpty()) << op.messages.join(u'\n').toStdString();

    // Each discipline row is joined as ZUSATZ1/ZUSATZ2/ZUSATZ3/STATUS_ID, with "-" where a column
    // is NULL.
    QSqlQuery q = db.exec(QStringLiteral("SELECT coalesce(ZUSATZ1,'-') || '/' || coalesce(ZUSATZ2,'-') || '/' || "
                                         "coalesce(ZUSATZ3,'-') || '/' || STATUS_ID FROM LEISTUNG ORDER BY DISZ_ID"),
                          {});
    QStringList stored;
    while (q.next())
        stored << q.value(0).toString();
    // The performance goes to ZUSATZ1, the Zusatzwert to ZUSATZ2 and the formatted points to
    // ZUSATZ3. Rows that were edited get status 1, while the untouched Wurf row keeps status 0
    // with points "0".
    EXPECT_EQ(stored.join(u' ').toStdString(), "12.50/-/12.50/1 5.50/-/550.00/1 180/2/182.00/1 -/-/0/0");
    EXPECT_EQ(
        value(QStringLiteral("SELECT ZUSATZ1 || '/' || PKT_VAL || '/' || STATUS_ID FROM PERSON WHERE PERS_ID = 7")),
        QStringLiteral("744.50/744.5/1"));
}

TEST_F(ResultEntryWindowTest, AverageNegativeTotalAndWithdrawal)
{
    // A formula that is a bare constant gives 10 points whatever is typed.
    ini.writeString(QStringLiteral("Formulas"), QStringLiteral("2-Weit"), QStringLiteral("10"));
    ini.writeString(QStringLiteral("Formulas"), QStringLiteral("3-Hoch"), QStringLiteral("10"));
    open(2, true);
    typeCell(QStringLiteral("10"));
    typeCell(QStringLiteral("1"));
    typeCell(QStringLiteral("1"));
    QTest::mouseClick(form.calculateButton(), Qt::LeftButton);
    // The average is taken over all four rows, Wurf included: (10 + 10 + 10 + 0) / 4 = 7.50.
    EXPECT_EQ(form.totalField()->text(), QStringLiteral("7.50"));

    // A negative total typed by hand is stored as 0.
    form.totalField()->setText(QStringLiteral("-3"));
    QTest::mouseClick(form.saveButton(), Qt::LeftButton);
    EXPECT_EQ(op.messages,
              QStringList{QStringLiteral("Warnung: Ungültiger Wert in Punktetotal wird als O gespeichert")});
    // PKT_VAL is multiplied by 10 and cast, so the stored 0 compares as an exact integer.
    EXPECT_EQ(
        value(QStringLiteral("SELECT ZUSATZ1 || '/' || CAST(PKT_VAL * 10 AS INTEGER) || '/' || STATUS_ID FROM PERSON "
                             "WHERE PERS_ID = 7")),
        QStringLiteral("0/0/1"));

    // "Abgemeldet" after "&Berechnen" stays 2; after a cell move the total is gone: 0 and a warning.
    op.messages.clear();
    // Nothing is typed this time. Status index 2 together with "&Berechnen" is enough to save
    // status 2.
    open(2, true);
    form.statusBox()->setCurrentIndex(2);
    QTest::mouseClick(form.calculateButton(), Qt::LeftButton);
    QTest::mouseClick(form.saveButton(), Qt::LeftButton);
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS_ID FROM PERSON WHERE PERS_ID = 7")), QStringLiteral("2"));
    open(2, true);
    form.statusBox()->setCurrentIndex(2);
    QTest::mouseClick(form.calculateButton(), Qt::LeftButton);
    form.grid()->setFocus();
    // Moving the cell after "&Berechnen" drops the computed total. The save then falls back to
    // status 0 and adds the warning that is checked below.
    QTest::keyClick(form.grid(), Qt::Key_Down);
    QTest::mouseClick(form.saveButton(), Qt::LeftButton);
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS_ID FROM PERSON WHERE PERS_ID = 7")), QStringLiteral("0"));
    EXPECT_EQ(op.messages.last(),
              QStringLiteral("Warnung: Datensatz gilt als unbearbeitet wegen fehlendem Punktetotal, "));
}

TEST_F(ResultEntryWindowTest, BadEntriesAreRefusedAndQuotesStoredAsTyped)
{
    open();
    // Row 1 is Weit.
    form.grid()->setCurrentCell(1, ResultEntryWindow::Leistung);
    typeCell(QStringLiteral("-2"));
    EXPECT_EQ(op.messages.last(), QStringLiteral("Fehler: Negative Leistung nicht erlaubt"));
    // The refused value keeps the cursor on its row.
    EXPECT_EQ(form.grid()->currentRow(), 1);
    // Text set directly on the item goes through the same checks as typing: a value that is not a
    // number leaves the cell empty.
    form.grid()->item(1, ResultEntryWindow::Leistung)->setText(QStringLiteral("abc"));
    EXPECT_EQ(form.grid()->item(1, ResultEntryWindow::Leistung)->text(), QString());
    // Zusatzwert can only be reached once a performance exists in that row.
    EXPECT_FALSE(form.moveTo(2, ResultEntryWindow::Zusatzwert));
    EXPECT_EQ(op.messages.last(), QStringLiteral("Information: Zuerst Leistung anwählen"));

    op.messages.clear();
    // Single and double quotes in the text fields must reach the database unchanged.
    form.field(QStringLiteral("EditName"))->setText(QStringLiteral("O'Neil \"Jr\""));
    form.field(QStringLiteral("EditBemerkung"))->setText(QStringLiteral("d'accord"));
    QTest::mouseClick(form.calculateButton(), Qt::LeftButton);
    QTest::mouseClick(form.saveButton(), Qt::LeftButton);
    EXPECT_EQ(value(QStringLiteral("SELECT NAME || '|' || BEMERKUNG FROM PERSON WHERE PERS_ID = 7")),
              QStringLiteral("O'Neil \"Jr\"|d'accord"));
}

TEST_F(ResultEntryWindowTest, StoredDataThatFailLoadWithTheirMessage)
{
    // A stored negative performance gives two messages while loading: the value error and a
    // general data error.
    db.exec(QStringLiteral("UPDATE LEISTUNG SET ZUSATZ1 = '-5' WHERE DISZ_ID = 2"));
    open();
    EXPECT_EQ(op.messages, QStringList({QStringLiteral("Fehler: Negative Leistung nicht erlaubt"),
                                        QStringLiteral("Fehler: Fehlerhafte Daten gefunden")}));
    // The bad value stays visible in the grid, and "&Berechnen" stays enabled.
    EXPECT_EQ(form.grid()->item(1, ResultEntryWindow::Leistung)->text(), QStringLiteral("-5"));
    EXPECT_TRUE(form.calculateButton()->isEnabled());
}

TEST_F(ResultEntryWindowTest, SelectionSearchAndStatusCount)
{
    ParticipantData data(db);
    ParticipantSelection select(data, form, op, ini);
    select.show();
    // Search stays disabled until a category is typed.
    EXPECT_FALSE(select.button(QStringLiteral("ButtonSearch"))->isEnabled());
    select.field(QStringLiteral("EditSearchKat"))->setText(QStringLiteral("12"));
    EXPECT_TRUE(select.button(QStringLiteral("ButtonSearch"))->isEnabled());

    select.field(QStringLiteral("EditSearchStart"))->setText(QStringLiteral("8"));
    select.search();
    // After a failed search by number, the category that was searched stays selected.
    EXPECT_EQ(op.messages.last(), QStringLiteral("Ranquill: Start Nr. 8 nicht vorhanden."));
    EXPECT_EQ(select.currentCategory(), 12);

    select.field(QStringLiteral("EditSearchKat"))->clear();
    // Without a category, the start field matches by name. Lowercase "meier" finds number 7.
    select.field(QStringLiteral("EditSearchStart"))->setText(QStringLiteral("meier"));
    select.search();
    EXPECT_EQ(select.currentStartNr(), 7);
    EXPECT_EQ(select.statusText(), QStringLiteral("Unbearbeitet"));

    select.showStatusCount();
    // Only category 12 is counted: Brändli and Meier with status 0, Zürcher with status 1. Roth in
    // category 13 is left out.
    EXPECT_EQ(op.messages.last(), QStringLiteral("Information: 12 LA Aktive\r\n\r\nUnbearbeitet: 2\r\nBearbeitet: 1"));
}

TEST_F(ResultEntryWindowTest, ColumnsShowTheirTextsWhole)
{
    ini.writeInt(QStringLiteral("Windows"), QStringLiteral("FlexResultInFormCol5"), 20);  // "Zusatzwert" too narrow
    db.exec(QStringLiteral("UPDATE LEISTUNG SET DISZIPLIN = 'Weitsprung aus dem Stand' WHERE DISZ_ID = 2"));
    // A separate window, so the ini width and the longer discipline name are read at construction.
    ResultEntryWindow window(db, op, ini, parser);
    window.prepare(12, 7, 0, false);
    window.show();
    QTableWidget *grid = window.grid();
    const QAbstractItemView *view = grid;
    // The width a column needs is the larger of its header hint and its content hint.
    const auto needed = [&](int c) {
        return std::max(grid->horizontalHeader()->sectionSizeHint(c), view->sizeHintForColumn(c));
    };
    EXPECT_EQ(grid->columnWidth(ResultEntryWindow::Formel), needed(ResultEntryWindow::Formel));
    EXPECT_LT(grid->columnWidth(ResultEntryWindow::Formel), 154);
    // Columns whose text would not fit are widened to at least what they need, even against the
    // stored width of 20.
    for (int c : {ResultEntryWindow::Disziplin, ResultEntryWindow::Zusatzwert, ResultEntryWindow::Punkte})
        EXPECT_GE(grid->columnWidth(c), needed(c)) << c;
    // The last total stays inside the window.
    const auto *last = window.findChild<QLabel *>(QStringLiteral("LetztesTotal"));
    EXPECT_LE(last->mapTo(&window, QPoint(last->width(), 0)).x(), window.width());
}

TEST_F(ResultEntryWindowTest, SelectionByKeyboard)
{
    ParticipantData data(db);
    ParticipantSelection select(data, form, op, ini);
    select.show();
    QApplication::setActiveWindow(&select);
    // Whatever opens the result entry shows it modally: close it at once and count.
    int opened = 0;
    // The timer polls every 5 ms and closes the form as soon as it shows, so a modal open does not
    // block the test. Each close counts one open.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (form.isVisible()) {
            ++opened;
            form.close();
        }
    });
    closer.start(5);

    // Tab leaves the category list and reaches the search fields and the buttons.
    select.categoryGrid()->setFocus();
    QSet<QString> reached;
    // Twelve Tab presses are enough to visit all the names checked below. The set ignores how
    // often each one is reached.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    for (const char *name : {"DBGridPerson", "EditSearchKat", "EditSearchStart", "ButtonOk"})
        EXPECT_TRUE(reached.contains(QLatin1String(name))) << name;
    // Tab moves focus out of the category grid rather than to its next column.
    EXPECT_EQ(select.categoryGrid()->currentIndex().column(), 0);

    // A participant found by category and number opens with Enter in the search field.
    QLineEdit *kat = select.field(QStringLiteral("EditSearchKat"));
    QLineEdit *start = select.field(QStringLiteral("EditSearchStart"));
    kat->setFocus();
    QTest::keyClicks(kat, QStringLiteral("12"));
    start->setFocus();
    QTest::keyClicks(start, QStringLiteral("7"));
    QTest::keyClick(start, Qt::Key_Return);
    QTRY_COMPARE(opened, 1);
    EXPECT_EQ(select.currentStartNr(), 7);

    // A category typed alone (the old number goes with the old category) opens that category, no participant.
    kat->setFocus();
    kat->selectAll();
    QTest::keyClicks(kat, QStringLiteral("13"));
    // Typing a new category clears the start number that belonged to the old one.
    EXPECT_TRUE(start->text().isEmpty());
    QTest::keyClick(kat, Qt::Key_Return);
    // Gives the timer time to close a form, if one opened. The count must stay at 1.
    QTest::qWait(20);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(select.currentCategory(), 13);
    EXPECT_TRUE(op.messages.isEmpty());

    // Enter anywhere else is OK, whichever button was pressed last.
    QTest::mouseClick(select.button(QStringLiteral("ButtonInfo")), Qt::LeftButton);
    op.messages.clear();
    // ButtonInfo was the last one pressed, yet OK stays the default and Search never becomes the
    // auto-default, so Enter in the person grid opens the form.
    EXPECT_TRUE(select.button(QStringLiteral("ButtonOk"))->isDefault());
    EXPECT_FALSE(select.button(QStringLiteral("ButtonSearch"))->autoDefault());
    select.personGrid()->setFocus();
    QTest::keyClick(select.personGrid(), Qt::Key_Return);
    QTRY_COMPARE(opened, 2);

    // Ctrl+Tab switches the tabs from any control.
    QApplication::setActiveWindow(&select);
    kat->setFocus();
    QTest::keyClick(kat, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(select.tabs()->currentIndex(), 1);
    // The conversion tab says which category it turns into a list.
    EXPECT_EQ(select.findChild<QLabel *>(QStringLiteral("ConvertLine"))->text(),
              QStringLiteral("Kategorie 13: LA Aktive"));
    QLineEdit *title = select.field(QStringLiteral("LabeledEdit1"));
    title->setFocus();
    QTest::keyClick(title, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(select.tabs()->currentIndex(), 0);
}

TEST_F(ResultEntryWindowTest, ArrowKeysLeaveAnOpenCellAfterItsTextIsTaken)
{
    open(2);
    ASSERT_TRUE(form.moveTo(1, ResultEntryWindow::Leistung));  // Weit, Meter: L 100 *
    // Row 1 is Weit, so 6.57 * 100 gives the 657.00 points checked below.
    QTest::keyClick(form.grid(), Qt::Key_6);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, form.grid());
    QTest::keyClicks(editor, QStringLiteral(".57"));
    // Right inside an open editor first commits the text, then moves to Zusatzwert.
    QTest::keyClick(editor, Qt::Key_Right);
    EXPECT_EQ(form.grid()->currentRow(), 1);
    EXPECT_EQ(form.grid()->currentColumn(), int(ResultEntryWindow::Zusatzwert));
    EXPECT_EQ(form.grid()->item(1, ResultEntryWindow::Leistung)->text(), QStringLiteral("6.57"));
    EXPECT_EQ(form.grid()->item(1, ResultEntryWindow::Punkte)->text(), QStringLiteral("657.00"));
    typeCell(QStringLiteral("208.70"));  // lands in "Zusatzwert", not in the performance
    // The Zusatzwert keeps its typed value without padding to two decimals: 208.70 is shown as
    // 208.7.
    EXPECT_EQ(form.grid()->item(1, ResultEntryWindow::Zusatzwert)->text(), QStringLiteral("208.7"));
    EXPECT_EQ(form.grid()->item(1, ResultEntryWindow::Leistung)->text(), QStringLiteral("6.57"));

    // Left inside an open "Zusatzwert" goes back to "Leistung" of the row, through the same checks.
    ASSERT_TRUE(form.moveTo(1, ResultEntryWindow::Leistung));
    ASSERT_TRUE(form.moveTo(1, ResultEntryWindow::Zusatzwert));
    QTest::keyClick(form.grid(), Qt::Key_3);
    // Left in an open Zusatzwert commits "3" before moving.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(form.grid()->currentColumn(), int(ResultEntryWindow::Leistung));
    EXPECT_EQ(form.grid()->item(1, ResultEntryWindow::Zusatzwert)->text(), QStringLiteral("3"));

    // A typed value that fails keeps the cell, with its message.
    QTest::keyClick(form.grid(), Qt::Key_Minus);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(op.messages.last(), QStringLiteral("Fehler: Negative Leistung nicht erlaubt"));
    EXPECT_EQ(form.grid()->currentColumn(), int(ResultEntryWindow::Leistung));
}

TEST_F(ResultEntryWindowTest, AClickOnTheLastTotalTakesItOver)
{
    // PERSON.ZUSATZ1 holds the earlier total, which the LetztesTotal label shows.
    db.exec(QStringLiteral("UPDATE PERSON SET ZUSATZ1 = '99.50' WHERE PERS_ID = 7"));
    open(2);
    auto *last = form.findChild<QLabel *>(QStringLiteral("LetztesTotal"));
    ASSERT_TRUE(last);
    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(form.totalField()->text(), QString());  // read-only before "&Berechnen"
    QTest::mouseClick(form.calculateButton(), Qt::LeftButton);
    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(form.totalField()->text(), QStringLiteral("99.50"));
}

TEST_F(ResultEntryWindowTest, ClosingAfterTypingAsksFirst)
{
    open(2);
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("ButtonCancel")), Qt::LeftButton);
    // With nothing typed, Cancel closes the window without a question.
    EXPECT_FALSE(form.isVisible());  // nothing typed: no question
    EXPECT_TRUE(op.messages.isEmpty());

    open(2);
    typeCell(QStringLiteral("12.5"));
    // The answer is queued before the click so that the question gets No and the window stays
    // open.
    op.answer(Button::No);
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("ButtonCancel")), Qt::LeftButton);
    EXPECT_EQ(op.messages.last(), QStringLiteral("Bestätigung: Verlassen ohne zu speichern?"));
    // The operator records that No was the default button of this question.
    EXPECT_EQ(op.enterButtons.value(QStringLiteral("Verlassen ohne zu speichern?")), Button::No);
    EXPECT_TRUE(form.isVisible());
    op.answer(Button::Yes);
    form.close();
    EXPECT_FALSE(form.isVisible());
    // Closing with Yes discards what was typed: no performance reaches the database.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM LEISTUNG WHERE ZUSATZ1 IS NOT NULL")), QStringLiteral("0"));
}
