/*
 * Builds the main window: a hidden, read-only error list beside a centred logo, and a status bar
 * with a stretching summary label and a permanent database label. The menu comes from two static
 * tables, submenus first and then items, and each item's action calls runCommand with its Command.
 * runCommand looks up a handler that outside code registers through setCommand and runs it under
 * runGuarded with the window's operator. Geometry and the "RebuildId" value are read in the
 * constructor and written once, by closeEvent or by the destructor, whichever runs first.
 */
#include "app/MainWindow.h"

#include "app/Logo.h"
#include "common/Errors.h"
#include "common/FloodFill.h"
#include "common/IniFile.h"
#include "widgets/GeometryKeeper.h"
#include "widgets/WidgetOperator.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>

#include <optional>

namespace rq {
namespace {

// Passed as the name to GeometryKeeper for both restore and store, so changing it loses the stored
// geometry.
const QString kWindowName = QStringLiteral("MainForm");
const QString kDbSection = QStringLiteral("DB");
const QString kRebuildKey = QStringLiteral("RebuildId");

// One menu entry; path must equal the path of a Submenu in submenus(), or buildMenu's lookup
// yields a null menu that addAction is then called on.
struct MenuItem
{
    QString path;  // submenu captions joined by "/"
    Command command;
    QString caption;
    QString hint;  // "short|long" or one text for both
    // Makes the action bold and the menu's default action; with two defaults in one menu the later
    // one would replace the earlier.
    bool isDefault;
    QStyle::StandardPixmap icon;
};

// A parent path must be listed before its children, because buildMenu finds the parent menu among
// those already built.
struct Submenu
{
    QString path;
    QString caption;
    QString hint;
    std::optional<QStyle::StandardPixmap> icon;  // the submenus of "&Datei" carry one, as every item does
};

// The submenus in the order they appear, with their hints.
const QList<Submenu> &submenus()
{
    // "Datei" comes before "Datei/Exportieren" and "Datei/Importieren", which meets the
    // parent-first rule of buildMenu.
    static const QList<Submenu> list = {
        {QStringLiteral("Datei"), QStringLiteral("&Datei"), QStringLiteral("Datei"), std::nullopt},
        {QStringLiteral("Datei/Exportieren"), QStringLiteral("&Exportieren"), QStringLiteral("Datenexport"),
         QStyle::SP_DriveFDIcon},
        {QStringLiteral("Datei/Importieren"), QStringLiteral("Importieren"), QStringLiteral("Daten Import"),
         QStyle::SP_DirOpenIcon},
        {QStringLiteral("Bearbeiten"), QStringLiteral("&Bearbeiten"),
         QStringLiteral("Daten erfassen und Ranglisten bearbeiten"), std::nullopt},
        {QStringLiteral("Hilfe"), QStringLiteral("&Hilfe"), QStringLiteral("Hilfethemen"), std::nullopt},
    };
    return list;
}

const QList<MenuItem> &menuItems()
{
    // Items are appended to their menu in this order, so their order here is their order on screen
    // within each menu.
    static const QList<MenuItem> list = {
        {QStringLiteral("Datei/Exportieren"), Command::Backup, QStringLiteral("&Sicherung aller Daten"),
         QStringLiteral("Sicherungskopie aller Daten erstellen"), true, QStyle::SP_DialogSaveButton},
        {QStringLiteral("Datei/Exportieren"), Command::QueryEditor, QStringLiteral("Mit &Editor Abfrage erstellen"),
         QStringLiteral("SQL-Anweisungen erstellen und verwalten"), false, QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("Datei/Exportieren"), Command::ExportE2v, QStringLiteral("E2V Datei exportieren"), QString(),
         false, QStyle::SP_ArrowRight},
        {QStringLiteral("Datei/Importieren"), Command::ImportV2e, QStringLiteral("&V2E Datei importieren"),
         QStringLiteral("Daten aus Meridor III importieren (VELDOR zu Extern Format)"), false, QStyle::SP_ArrowLeft},
        {QStringLiteral("Datei/Importieren"), Command::ImportE2v, QStringLiteral("&E2V Datei importieren"),
         QStringLiteral("Extern vorverarbeitete Daten importieren (Extern zu VELDOR format)"), false,
         QStyle::SP_ArrowBack},
        {QStringLiteral("Datei/Importieren"), Command::RemoveImports, QStringLiteral("Importe löschen"),
         QStringLiteral("Alle E2V und V2E samt Nachmeldungen löschen"), false, QStyle::SP_TrashIcon},
        {QStringLiteral("Datei/Importieren"), Command::ImportRankingList, QStringLiteral("&Rangliste importieren"),
         QStringLiteral("Rangliste importieren (im Datenbank-Format, bestehend aus 4 Dateien) "), false,
         QStyle::SP_FileDialogListView},
        {QStringLiteral("Datei/Importieren"), Command::ImportTextTable, QStringLiteral("Textdatei in Tabelle einlesen"),
         QStringLiteral("Texttabelle in Datenbank importieren (TAB-getrennt, mit Feldtiteln und Dateiname wie "
                        "Datenbanktabelle)"),
         false, QStyle::SP_FileIcon},
        {QStringLiteral("Datei"), Command::Snapshots, QStringLiteral("&Zurück zu einem Sicherungspunkt..."),
         QStringLiteral("Die Daten auf den Stand vor einem Befehl zurücksetzen, der Daten gelöscht oder "
                        "überschrieben hat"),
         false, QStyle::SP_BrowserReload},
        {QStringLiteral("Datei"), Command::PublishResults, QStringLiteral("Ergebnisse &veröffentlichen"),
         QStringLiteral("Alle Ranglisten als Webseiten in das Ergebnisverzeichnis schreiben; danach nach jeder "
                        "Änderung die geänderte Liste"),
         false, QStyle::SP_DriveNetIcon},
        {QStringLiteral("Datei"), Command::Quit, QStringLiteral("&Beenden"), QStringLiteral("Ranquill beenden"), false,
         QStyle::SP_DialogCloseButton},
        {QStringLiteral("Bearbeiten"), Command::CaptureResults, QStringLiteral("Resultate erfassen "),
         QStringLiteral("Resultate erfassen"), true, QStyle::SP_FileDialogContentsView},
        {QStringLiteral("Bearbeiten"), Command::EditRankingLists, QStringLiteral("&Rangliste bearbeiten"),
         QStringLiteral("Ranglisten bearbeiten"), false, QStyle::SP_FileDialogListView},
        {QStringLiteral("Bearbeiten"), Command::LateRegistration, QStringLiteral("&Nachmelden"),
         QStringLiteral("Teilnehmer nachmelden"), false, QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("Hilfe"), Command::About, QStringLiteral("&Info..."),
         QStringLiteral("Info|Anzeige von Informationen, Versionsnummer und Copyright-Vermerk"), true,
         QStyle::SP_MessageBoxInformation},
    };
    return list;
}

// The status bar shows the text after "|", or the whole hint without one.
QString longHint(const QString &hint)
{
    // For "Info|Anzeige von …" the long hint is "Anzeige von …" and the short one is "Info"; an
    // empty hint gives empty text for both.
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QString shortHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

}  // namespace

MainWindow::MainWindow(IniFile &ini, QWidget *parent)
    : QMainWindow(parent)
    , m_ini(ini)
    , m_op(std::make_unique<WidgetOperator>(this))
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("VELDOR Ranquill"));
    setMinimumSize(640, 480);
    // These sizes hold only until GeometryKeeper restores the stored geometry at the end of the
    // constructor.
    resize(640, 480);

    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_errorList = new QPlainTextEdit(central);
    m_errorList->setObjectName(QStringLiteral("Memo1"));
    m_errorList->setReadOnly(true);
    // The fixed width keeps the list from taking space from the logo when it is shown.
    m_errorList->setFixedWidth(449);
    m_errorList->setPlainText(QStringLiteral("Fehlerliste"));
    // The list takes the tooltip colours of the current palette, so it stands out from the rest of
    // the window.
    QPalette palette = m_errorList->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    m_errorList->setPalette(palette);
    // Stays hidden until showList; the initial text is replaced by the first clearLines or
    // followed by appended lines.
    m_errorList->setVisible(false);
    layout->addWidget(m_errorList);

    m_logo = new QLabel(central);
    m_logo->setObjectName(QStringLiteral("LogoPanel"));
    m_logo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_logo->setAlignment(Qt::AlignCenter);
    // The picture is shown centred and unscaled; a narrow panel shows its middle.
    m_logo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The image is kept because changeEvent fills its background later and must set the pixmap
    // again.
    m_logoImage = logoImage();
    m_logo->setPixmap(QPixmap::fromImage(m_logoImage));
    layout->addWidget(m_logo, 1);
    setCentralWidget(central);
    statusBar()->setSizeGripEnabled(true);
    m_summary = new QLabel(statusBar());
    m_summary->setObjectName(QStringLiteral("SummaryLine"));
    statusBar()->addWidget(m_summary, 1);
    m_database = new QLabel(statusBar());
    m_database->setObjectName(QStringLiteral("DatabaseLine"));
    statusBar()->addPermanentWidget(m_database);
    // A menu's explanation gets the whole bar; the database shows again after it.
    connect(statusBar(), &QStatusBar::messageChanged, m_database,
            [this](const QString &message) { m_database->setVisible(message.isEmpty()); });
    // Whatever the operator reports as a single line ends up in the summary label and its tooltip.
    m_op->setReportLine([this](const QString &text) { setSummary(text); });

    buildMenu();

    // Defaults to 0 when absent; the value is not changed here and goes back to the file in
    // storeSettings.
    m_rebuildId = m_ini.readInt(kDbSection, kRebuildKey, 0);
    // Runs after the menu and sizes are set, so the stored geometry wins over the defaults above.
    GeometryKeeper(m_ini, kWindowName, GeometryKeys::All).restore(this);
}

MainWindow::~MainWindow()
{
    // Covers windows destroyed without a close event; if closeEvent already stored, the flag in
    // storeSettings makes this a no-op.
    storeSettings();
}

Operator &MainWindow::op()
{
    return *m_op;
}

void MainWindow::buildMenu()
{
    QHash<QString, QMenu *> menus;
    for (const Submenu &s : submenus()) {
        const qsizetype slash = s.path.lastIndexOf(u'/');
        // For "Datei/Exportieren" the slash is at 5, so the parent is the menu stored under
        // "Datei"; without a slash the menu goes on the menu bar.
        QMenu *menu = slash < 0 ? menuBar()->addMenu(s.caption) : menus.value(s.path.left(slash))->addMenu(s.caption);
        menu->setToolTipsVisible(true);
        // Hovering a submenu's title shows its long hint in the status bar, which hides the
        // database label meanwhile.
        menu->menuAction()->setStatusTip(longHint(s.hint));
        if (s.icon)
            menu->setIcon(style()->standardIcon(*s.icon));
        menus.insert(s.path, menu);
    }
    // "&Beenden" follows the two submenus of "&Datei", as in the design.
    for (const MenuItem &item : menuItems()) {
        QMenu *menu = menus.value(item.path);
        QAction *action = menu->addAction(style()->standardIcon(item.icon), item.caption);
        action->setStatusTip(longHint(item.hint));
        // An item with an empty hint, such as the E2V export, gets its own text as tooltip.
        action->setToolTip(shortHint(item.hint).isEmpty() ? action->text() : shortHint(item.hint));
        if (item.isDefault) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
            menu->setDefaultAction(action);
        }
        // The command is captured by value so each lambda keeps its own item's command after the
        // loop moves on.
        const Command command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
        // action() reads this hash and returns null for a command no item was built for.
        m_actions.insert(command, action);
    }
    // Only Quit gets a handler here; every other command answers "not available" until outside
    // code calls setCommand.
    setCommand(Command::Quit, [this] { close(); });
}

void MainWindow::setCommand(Command command, std::function<void()> handler)
{
    m_handlers.emplace(command, std::move(handler));
}

QAction *MainWindow::action(Command command) const
{
    return m_actions.value(command);
}

void MainWindow::runCommand(Command command)
{
    // A command without a handler gives an empty function, which is checked inside the guarded
    // block so the message goes through the operator.
    const auto handler = m_handlers.value(command);
    runGuarded(*m_op, [&] {
        if (!handler) {
            m_op->inform(notAvailableMessage());
            return;
        }
        handler();
    });
}

void MainWindow::clearLines()
{
    m_errorList->clear();
}

void MainWindow::appendLine(const QString &line)
{
    m_errorList->appendPlainText(line);
}

void MainWindow::showList()
{
    m_errorList->setVisible(true);
}

void MainWindow::hideList()
{
    m_errorList->setVisible(false);
}

void MainWindow::setDatabaseText(const QString &text)
{
    m_database->setText(text);
    m_database->setToolTip(text);
}

QString MainWindow::databaseText() const
{
    return m_database->text();
}

void MainWindow::setSummary(const QString &text)
{
    m_summary->setText(text);
    m_summary->setToolTip(text);
}

QString MainWindow::summary() const
{
    return m_summary->text();
}

QString MainWindow::errorListText() const
{
    return m_errorList->toPlainText();
}

bool MainWindow::errorListVisible() const
{
    // isHidden reflects the list's own flag, so the answer does not depend on whether the window
    // itself is shown yet.
    return !m_errorList->isHidden();
}

void MainWindow::showStored()
{
    // The restored geometry may have left the window state maximized; showMaximized keeps it that
    // way on first show.
    if (windowState() & Qt::WindowMaximized)
        showMaximized();
    else
        QMainWindow::show();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Settings are stored before the base class handles the event, while the window still has its
    // current geometry.
    storeSettings();
    QMainWindow::closeEvent(event);
}

void MainWindow::storeSettings()
{
    // The flag makes the store happen once even though both closeEvent and the destructor call
    // this.
    if (m_settingsStored)
        return;
    m_settingsStored = true;
    GeometryKeeper(m_ini, kWindowName, GeometryKeys::All).store(this);
    // "RebuildId" goes back unchanged, and only with a normal-sized window.
    if (!isMaximized())
        m_ini.writeInt(kDbSection, kRebuildKey, m_rebuildId);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Runs once, the first time the window becomes active, when the label's palette is settled.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_logoFilled) {
        m_logoFilled = true;
        // Floods the area connected to the pixel at (1,1) with the panel's window colour, so the
        // picture's background matches the panel.
        floodFill(m_logoImage, QPoint(1, 1), m_logo->palette().color(QPalette::Window));
        // The pixmap is built again because the label holds a copy made from the image before
        // filling.
        m_logo->setPixmap(QPixmap::fromImage(m_logoImage));
    }
}

}  // namespace rq
