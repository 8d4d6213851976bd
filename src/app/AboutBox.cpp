/*
 * Builds the fixed-size about dialog: a picture with the product name, version and build drawn
 * over it, then lines for the operating system, the available memory and the database. The system
 * lines are filled in the constructor and again each time the dialog is shown, while the database
 * line is set from outside through setDatabase. The dialog's position is restored from the ini
 * file when it is built and stored when it is destroyed. The getters for the system and database
 * lines return the tooltips, which keep the full text even where the visible text was shortened.
 */
#include "app/AboutBox.h"

#include "app/Logo.h"
#include "common/BuildInfo.h"
#include "common/IniFile.h"
#include "common/Numbers.h"
#include "widgets/GeometryKeeper.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace rq {
namespace {
// Used as the object name and as the ini key of the kept position.
const QString kWindowName = QStringLiteral("AboutBox");

// A label drawn over the picture with a transparent background in Arial at a fixed pixel size,
// placed at an absolute box.
QLabel *overlayLabel(QWidget *parent, const QString &text, int pixelSize, bool italic, const QRect &box)
{
    auto *label = new QLabel(text, parent);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setItalic(italic);
    label->setFont(font);
    label->setGeometry(box);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}
}  // namespace

AboutBox::AboutBox(IniFile &ini, QWidget *parent)
    : QDialog(parent)
    , m_ini(ini)
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("Info über Ranquill"));
    // All children are placed at absolute positions inside this fixed 298 × 420 size, so moving
    // one means checking its neighbours.
    setFixedSize(298, 420);

    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(8, 8, 281, 281);
    auto *picture = new QLabel(panel);
    picture->setScaledContents(true);
    picture->setPixmap(QPixmap::fromImage(aboutPicture()));
    picture->setGeometry(0, 0, 281, 281);
    // The title label is not kept; version and build are, to be filled below.
    overlayLabel(panel, QStringLiteral("Ranquill"), 32, true, QRect(16, 16, 250, 44));
    m_version = overlayLabel(panel, QStringLiteral("Version"), 19, false, QRect(16, 66, 250, 26));
    m_build = overlayLabel(panel, QStringLiteral("Build"), 13, false, QRect(16, 96, 250, 20));

    auto *line = new QFrame(this);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    line->setGeometry(8, 296, 281, 4);
    m_os = new QLabel(this);
    m_os->setGeometry(8, 304, 281, 20);
    m_database = new QLabel(this);
    m_database->setObjectName(QStringLiteral("DatabaseLine"));
    m_database->setGeometry(8, 348, 281, 34);
    m_database->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The figure starts a space after its caption, however wide the font sets it.
    auto *memoryCaption = new QLabel(QStringLiteral("Verfügbarer Speicher:"), this);
    memoryCaption->setObjectName(QStringLiteral("MemoryCaption"));
    const int captionWidth = memoryCaption->fontMetrics().horizontalAdvance(memoryCaption->text());
    memoryCaption->setGeometry(8, 326, captionWidth, 20);
    // E.g. a caption 130 px wide and a 4 px space put the figure at 142, leaving it 147 px up to x
    // = 289.
    const int figureLeft = 8 + captionWidth + memoryCaption->fontMetrics().horizontalAdvance(u' ');
    m_memory = new QLabel(this);
    m_memory->setGeometry(figureLeft, 326, 289 - figureLeft, 20);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setGeometry(111, 388, 75, 25);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    fillSystemLines();
    m_build->setText(QStringLiteral("Build ") + build::fileVersion());
    m_version->setText(QStringLiteral("Version ") + build::productVersion());
    fillSystemLines();
    // The position is restored after the size is fixed and the contents are filled.
    GeometryKeeper(m_ini, kWindowName, GeometryKeys::Position).restore(this);
}

AboutBox::~AboutBox()
{
    GeometryKeeper(m_ini, kWindowName, GeometryKeys::Position).store(this);
}

void AboutBox::fillSystemLines()
{
    // A long line is shortened to the dialog's width; its hint holds all of it.
    const QString os = build::osLine();
    m_os->setToolTip(os);
    m_os->setText(m_os->fontMetrics().elidedText(os, Qt::ElideRight, m_os->width()));
    // The memory figure in kilobytes with thousands grouped, e.g. 16384000 as "16,384,000 KB"
    // where the separator is a comma.
    m_memory->setText(num::formatGrouped(build::physicalMemoryKb(), num::thousandsSeparator()) + QStringLiteral(" KB"));
}

void AboutBox::showEvent(QShowEvent *event)
{
    // Filled again on every show, so the lines are current each time the dialog is opened.
    fillSystemLines();
    QDialog::showEvent(event);
}

QString AboutBox::versionText() const
{
    return m_version->text();
}
QString AboutBox::buildText() const
{
    return m_build->text();
}
QString AboutBox::osText() const
{
    // The tooltip, not the label, so the full line is returned even when the shown text is
    // shortened.
    return m_os->toolTip();
}
QString AboutBox::memoryText() const
{
    return m_memory->text();
}

void AboutBox::setDatabase(const QString &text)
{
    // The tooltip always keeps the full line, which databaseText returns.
    const QString line = QStringLiteral("Datenbank: ") + text;
    m_database->setToolTip(line);
    const QFontMetrics metrics = m_database->fontMetrics();
    const int width = m_database->width();
    if (metrics.horizontalAdvance(line) <= width) {
        m_database->setText(line);
        return;
    }
    // Too long for one line: the engine on the first, where the database is
    // on the second, shortened in its middle where it is still too long.
    const QString engine = QStringLiteral("PostgreSQL");
    // Only text starting with "PostgreSQL " is split after the engine; e.g. "PostgreSQL host/db"
    // shows "Datenbank: PostgreSQL", then "host/db". Any other text shows "Datenbank:" and then
    // the whole text.
    const bool server = text.startsWith(engine + u' ');
    const QString first = server ? QStringLiteral("Datenbank: ") + engine : QStringLiteral("Datenbank:");
    const QString rest = server ? text.mid(engine.size() + 1) : text;
    m_database->setText(first + u'\n' + metrics.elidedText(rest, Qt::ElideMiddle, width));
}

QString AboutBox::databaseText() const
{
    return m_database->toolTip();
}

}  // namespace rq
