/*
 * Builds the set-up sheet and keeps it in step with the stored location, the installer and the
 * version check. build() makes the widgets once; after that, signals from those three and a
 * one-second timer lead to follow(), which reads the state again and rewrites the parts that can
 * change. The buttons only start work or store a path, and the outcome comes back by the same
 * route. follow() also starts the automatic check, but only while the sheet is visible.
 */
#include "App/Settings/OpenSCADSetup.h"

#include "App/Settings/OpenSCADChooser.h"
#include "App/Settings/SettingsLines.h"
#include "App/Settings/SetupStep.h"
#include "App/Settings/VersionCheck.h"
#include "App/Studio/OpenSCADInstaller.h"
#include "App/Studio/OpenSCADLocation.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/SheetParts.h"
#include "App/Theme/Spinner.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include "WexaCore/Builds/OpenSCAD.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

OpenSCADSetup::OpenSCADSetup(
    OpenSCADLocation &openscad, OpenSCADInstaller &installer, QWidget *parent)
    : QDialog(parent)
    , m_openscad(openscad)
    , m_installer(&installer)
    , m_versionCheck(new VersionCheck(this))
{
    setObjectName(QStringLiteral("openscadSetup"));
    setWindowTitle(QStringLiteral("Set up OpenSCAD"));
    setWindowModality(Qt::WindowModal);
    build();
    connect(&m_openscad, &OpenSCADLocation::pathChanged, this, &OpenSCADSetup::follow);
    // The braced list needs a single pointer type, so these signals must keep the same signature.
    for (auto signal : {&OpenSCADInstaller::runningChanged, &OpenSCADInstaller::stepChanged,
             &OpenSCADInstaller::problemChanged})
        connect(m_installer, signal, this, &OpenSCADSetup::follow);
    connect(m_versionCheck, &VersionCheck::changed, this, &OpenSCADSetup::follow);
    connect(m_versionCheck, &VersionCheck::answered, this, &OpenSCADSetup::answered);
    // The tick picks up a change in what binary() finds even when none of the signals above was
    // sent. showEvent() starts the timer, not the constructor.
    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, &OpenSCADSetup::follow);
    // Fills the widgets before the first showing. The sheet is not visible yet, so this call
    // starts no version check.
    follow();
}

OpenSCADSetup::~OpenSCADSetup() = default;

OpenSCADSetup *OpenSCADSetup::present(
    OpenSCADLocation &openscad, OpenSCADInstaller &installer, QWidget *window)
{
    auto *sheet = new OpenSCADSetup(openscad, installer, window);
    // open() returns at once and closing deletes the sheet, so a caller that keeps the returned
    // pointer must not use it after the sheet closes.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

void OpenSCADSetup::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    // The dialog follows the layout's size hint, so it grows and shrinks as follow() shows and
    // hides parts. The fixed widths set at the end keep that change to the height.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto *header = new QVBoxLayout;
    header->setSpacing(8);
    m_heading = SheetParts::heading(QString(), this);
    m_heading->setObjectName(QStringLiteral("heading"));
    header->addWidget(m_heading);
    auto *intro = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::base(), this);
    intro->setWordWrap(true);
    intro->setText(QStringLiteral("Tolvan builds with OpenSCAD. Install it here, or point Tolvan "
                                  "at a copy you already have."));
    header->addWidget(intro);
    column->addLayout(header);

    // installAction() also sets m_install and m_installSpinner, which follow() uses without a null
    // check, so build() has to run before the first follow().
    m_steps[0] = new SetupStep(1, QStringLiteral("Install OpenSCAD"), installAction(), this);
    column->addWidget(m_steps[0]);
    // What Install runs, shown before it runs, so it can be read and copied.
    m_plan = new QWidget(this);
    auto *plan = new QVBoxLayout(m_plan);
    plan->setContentsMargins(32, 0, 0, 0);
    plan->setSpacing(4);
    auto *planNote = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm(), m_plan);
    planNote->setText(QStringLiteral("Install runs this, for you only:"));
    plan->addWidget(planNote);
    m_planText = new QLabel(m_plan);
    m_planText->setObjectName(QStringLiteral("plan"));
    // Commands are shown character for character; with automatic format detection, text that looks
    // like markup could be rendered instead.
    m_planText->setTextFormat(Qt::PlainText);
    m_planText->setFont(Theme::Fonts::mono());
    m_planText->setWordWrap(true);
    m_planText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    plan->addWidget(m_planText);
    column->addWidget(m_plan);

    QPushButton *choose
        = SettingsLines::button(QStringLiteral("Choose\u2026"), QStringLiteral("choose"), this);
    choose->setToolTip(QStringLiteral("Pick the OpenSCAD program or its AppImage"));
    connect(choose, &QPushButton::clicked, this, &OpenSCADSetup::openChooser);
    m_steps[1] = new SetupStep(2, QStringLiteral("Or point Tolvan at it"), choose, this);
    m_steps[1]->setDetail(
        QStringLiteral("Pick the OpenSCAD program or its AppImage. Tolvan checks that it runs."));
    column->addWidget(m_steps[1]);

    m_test = SettingsLines::button(QStringLiteral("Test"), QStringLiteral("test"), this);
    connect(m_test, &QPushButton::clicked, this, &OpenSCADSetup::check);
    m_steps[2] = new SetupStep(3, QStringLiteral("Check it answers"), m_test, this);
    column->addWidget(m_steps[2]);

    m_problem = SettingsLines::danger(QStringLiteral("problem"), this);
    column->addWidget(m_problem);
    column->addWidget(foundRow());

    auto *bottom = new QHBoxLayout;
    m_useFound = SettingsLines::button(
        QStringLiteral("Use the copy Tolvan finds"), QStringLiteral("useFound"), this);
    // Empty text means that no path is chosen. Once it is stored, path() is empty and follow()
    // hides this button.
    connect(m_useFound, &QPushButton::clicked, this, [this] { m_openscad.setPath(QString()); });
    bottom->addWidget(m_useFound);
    bottom->addStretch(1);
    QPushButton *done = SettingsLines::button(QStringLiteral("Done"), QStringLiteral("done"), this);
    // Return closes the sheet through this button. The other buttons have auto-default off, so
    // they do not take over the default role when they get the focus.
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(done);
    column->addLayout(bottom);
    // 460 less the column's margins of 20 on each side leaves 420 for each part. The casts give
    // the list one element type.
    for (QWidget *part : {static_cast<QWidget *>(m_steps[0]), m_plan,
             static_cast<QWidget *>(m_steps[1]), static_cast<QWidget *>(m_steps[2])})
        part->setFixedWidth(sheetWidth - 40);
    m_problem->setFixedWidth(sheetWidth - 40);
    intro->setFixedWidth(sheetWidth - 40);
}

QWidget *OpenSCADSetup::installAction()
{
    auto *action = new QWidget(this);
    auto *line = new QHBoxLayout(action);
    line->setContentsMargins(0, 0, 0, 0);
    m_installSpinner = new Spinner(16, action);
    line->addWidget(m_installSpinner);
    m_install = new QPushButton(
        Symbols::icon(QStringLiteral("arrow.down.circle.fill")), QStringLiteral("Install"), action);
    m_install->setObjectName(QStringLiteral("install"));
    m_install->setAutoDefault(false);
    m_install->setToolTip(QStringLiteral("Install OpenSCAD for this user"));
    connect(m_install, &QPushButton::clicked, this, &OpenSCADSetup::install);
    line->addWidget(m_install);
    return action;
}

QWidget *OpenSCADSetup::foundRow()
{
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *label = new ThemedLabel(Theme::Colors::text, Theme::Fonts::base(), row);
    label->setText(QStringLiteral("Found"));
    line->addWidget(label);
    m_path = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::mono(), row);
    m_path->setObjectName(QStringLiteral("path"));
    // With its width hint ignored and a minimum of 1, the label takes whatever the row has left. A
    // long path therefore cannot widen the row, and putting in a shortened text does not change
    // the width it was shortened for.
    m_path->setMinimumWidth(1);
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(m_path, 1);
    m_path->installEventFilter(this);
    m_checkSpinner = new Spinner(14, row);
    line->addWidget(m_checkSpinner);
    m_versionLabel = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm(), row);
    m_versionLabel->setObjectName(QStringLiteral("version"));
    line->addWidget(m_versionLabel);
    row->setFixedWidth(sheetWidth - 40);
    return row;
}

// Nothing is cached here, so two calls in a row may differ if the program appears or goes away
// between them.
std::optional<QString> OpenSCADSetup::binary() const
{
    return m_openscad.locate();
}

void OpenSCADSetup::install()
{
    // The handler for the result is tied to the location and not to this sheet, so it still works
    // after the sheet is deleted.
    m_installer->install(OpenSCADInstaller::storeIn(m_openscad));
}

void OpenSCADSetup::openChooser()
{
    OpenSCADChooser::open(this, binary(), [this](const QString &file) { choose(file); });
}

void OpenSCADSetup::choose(const QString &file)
{
    const std::optional<QString> value = OpenSCAD::committablePath(file);
    // No value means the file was refused. An empty value would clear the setting, which is not
    // what picking a file should do, so both end here with the setting untouched. The message goes
    // through the installer and thus shares the red line with install problems.
    if (!value || value->isEmpty()) {
        m_installer->setProblem(QFileInfo(file).fileName()
            + QStringLiteral(" is not a program Tolvan can run.\n"
                             "Pick the OpenSCAD program or its AppImage."));
        return;
    }
    // Cleared before the path is stored, so the update that follows the new path does not show the
    // old message.
    m_installer->setProblem(std::nullopt);
    m_openscad.setPath(*value);
}

void OpenSCADSetup::check()
{
    // Drops the last failure, so the third step goes back to its usual text at the next update.
    m_checkMessage.reset();
    m_versionCheck->start(binary());
}

void OpenSCADSetup::answered(const QString &binary)
{
    // The message names the program that was asked, passed in as the argument, because binary()
    // may find another one by now.
    if (!m_versionCheck->version())
        m_checkMessage = QFileInfo(binary).fileName()
            + QStringLiteral(" did not answer --version. Pick the OpenSCAD program again.");
    // m_checkMessage has no signal of its own, so the update is called directly, and before
    // checked(), so that listeners find the sheet up to date.
    follow();
    Q_EMIT checked();
}

void OpenSCADSetup::follow()
{
    const std::optional<QString> found = binary();
    const bool running = m_installer->running();
    m_heading->setText(
        found ? QStringLiteral("OpenSCAD is ready") : QStringLiteral("Set up OpenSCAD"));

    m_steps[0]->setDone(found.has_value());
    m_steps[0]->setDetail(m_installer->step().value_or(
        QStringLiteral("Flatpak if it is here, otherwise the official AppImage.")));
    // Button and spinner take turns in the same place: the button while idle, the spinner during
    // an install, and neither once a program is found.
    m_install->setVisible(!found && !running);
    m_installSpinner->setVisible(!found && running);
    m_plan->setVisible(!found);
    m_planText->setText(m_installer->plan().join(QStringLiteral("\n\n")));
    m_steps[1]->setDone(found.has_value());
    const std::optional<QString> &version = m_versionCheck->version();
    m_steps[2]->setDone(version.has_value());
    m_steps[2]->setDetail(
        m_checkMessage.value_or(QStringLiteral("Tolvan runs the program with --version, once.")));
    m_test->setEnabled(found && !m_versionCheck->running());

    // The problem is held by the installer, so a sheet opened later shows it too.
    SettingsLines::show(m_problem, m_installer->problem());
    m_path->setColour(found ? Theme::Colors::text : Theme::Colors::textMuted);
    m_path->setToolTip(PlainText::toolTip(found.value_or(QString())));
    showPath();
    m_checkSpinner->setVisible(m_versionCheck->running());
    // Shows the version if there is one, "No answer" if an attempt gave none, and nothing before
    // the first attempt.
    m_versionLabel->setText(
        version.value_or(m_versionCheck->attempted() ? QStringLiteral("No answer") : QString()));
    m_useFound->setVisible(!m_openscad.path().isEmpty());

    // Checked when the sheet opens and whenever the executable changes.
    if (isVisible() && m_checkedKey != found) {
        // Stored before check(), because starting a check can lead back into follow(). For a found
        // path, that inner call then sees the same key and does not start a second check.
        m_checkedKey = found;
        check();
    }
}

void OpenSCADSetup::showPath()
{
    // Looks the path up itself, since a resize calls this outside follow(). The middle is cut so
    // that the start of the path and the file name stay readable; the tool tip holds the whole
    // path.
    const QString path = binary().value_or(QStringLiteral("Nothing yet"));
    m_path->setText(
        m_path->fontMetrics().elidedText(path, Qt::ElideMiddle, std::max(1, m_path->width())));
}

void OpenSCADSetup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_poll.start();
    // The sheet already counts as visible inside its show event, so this is the call that can
    // start the first automatic check.
    follow();
}

bool OpenSCADSetup::eventFilter(QObject *watched, QEvent *event)
{
    // The path is cut to the width the row leaves it, which changes with the version beside it.
    if (watched == m_path && event->type() == QEvent::Resize)
        showPath();
    // The resize is only observed here; it is passed on so that the label handles it as well.
    return QDialog::eventFilter(watched, event);
}
