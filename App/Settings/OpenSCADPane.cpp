/*
 * Lets the user pick, check, update and install the OpenSCAD executable and set how many builds
 * are kept. build() creates the widgets once; after that, follow() reads the settings, the disk,
 * the installer, the version check and the typed text again and sets the widgets from them.
 * Handlers change a setting or a view-state member, then rely on follow(), called directly or
 * through a change signal, to show it. The typed path is only a draft until commitPath() stores
 * it, so the two are looked up separately. follow() also starts automatic version checks, whose
 * answers come back through answered().
 */
#include "App/Settings/OpenSCADPane.h"

#include "App/Printing/PaneParts.h"
#include "App/Settings/OpenSCADChooser.h"
#include "App/Settings/OpenSCADSetup.h"
#include "App/Settings/SettingsLines.h"
#include "App/Settings/VersionCheck.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/OpenSCADInstaller.h"
#include "App/Studio/OpenSCADLocation.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/Spinner.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Builds/OpenSCADRelease.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

OpenSCADPane::OpenSCADPane(
    OpenSCADLocation &openscad, OpenSCADInstaller &installer, BuildsModel &builds, QWidget *parent)
    : QWidget(parent)
    , m_openscad(openscad)
    , m_installer(&installer)
    , m_builds(builds)
    , m_versionCheck(new VersionCheck(this))
{
    setObjectName(QStringLiteral("openscadPane"));
    // The widgets must exist before anything below runs, since follow() uses them without null
    // checks.
    build();
    // setText() does not emit textEdited, so filling the field in code does not trigger follow().
    m_path->setText(storedPath());
    connect(&m_builds, &BuildsModel::historyLimitChanged, this, &OpenSCADPane::follow);
    connect(&m_openscad, &OpenSCADLocation::pathChanged, this, &OpenSCADPane::follow);
    // The three signals share one member-pointer type, which is what lets a single loop connect
    // them.
    for (auto signal : {&OpenSCADInstaller::runningChanged, &OpenSCADInstaller::stepChanged,
             &OpenSCADInstaller::problemChanged})
        connect(m_installer, signal, this, &OpenSCADPane::follow);
    connect(m_versionCheck, &VersionCheck::changed, this, &OpenSCADPane::follow);
    connect(m_versionCheck, &VersionCheck::answered, this, &OpenSCADPane::answered);
    // The executable may come or go on disk; the pane looks again while it is shown.
    m_poll.setInterval(1000);
    // The timer is only wired here; showEvent() starts it and hideEvent() stops it, so a hidden
    // pane does not keep looking at the disk.
    connect(&m_poll, &QTimer::timeout, this, &OpenSCADPane::follow);
    // The pane is not visible yet, so this pass fills the rows without starting a version check.
    follow();
}

OpenSCADPane::~OpenSCADPane() = default;

void OpenSCADPane::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->addWidget(PaneParts::title(QStringLiteral("OpenSCAD"), this));
    header->addStretch(1);
    QPushButton *setUp = SettingsLines::button(
        QStringLiteral("Set Up OpenSCAD\u2026"), QStringLiteral("setUp"), this);
    connect(setUp, &QPushButton::clicked, this,
        [this] { OpenSCADSetup::present(m_openscad, *m_installer, window()); });
    header->addWidget(setUp);
    column->addLayout(header);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("Binary"), binaryRow());
    form->addRow(QStringLiteral("Version"), versionRow());
    column->addLayout(form);

    m_cannotFind = SettingsLines::danger(QStringLiteral("cannotFind"), this);
    m_cannotFind->setText(
        QStringLiteral("Tolvan cannot find OpenSCAD here. Pick the OpenSCAD program."));
    column->addWidget(m_cannotFind);
    m_problem = SettingsLines::danger(QStringLiteral("problem"), this);
    column->addWidget(m_problem);
    auto *uses = new QHBoxLayout;
    m_useIt = SettingsLines::button(QStringLiteral("Use it"), QStringLiteral("useIt"), this);
    m_useIt->setToolTip(QStringLiteral("Save this path and check it"));
    connect(m_useIt, &QPushButton::clicked, this, &OpenSCADPane::commitPath);
    uses->addWidget(m_useIt);
    m_useFound = SettingsLines::button(
        QStringLiteral("Use the copy Tolvan finds"), QStringLiteral("useFound"), this);
    connect(m_useFound, &QPushButton::clicked, this, &OpenSCADPane::useFound);
    uses->addWidget(m_useFound);
    uses->addStretch(1);
    column->addLayout(uses);
    m_checkLine = SettingsLines::danger(QStringLiteral("checkMessage"), this);
    column->addWidget(m_checkLine);
    column->addWidget(installRow());

    m_history = new QSpinBox(this);
    m_history->setObjectName(QStringLiteral("historyLimit"));
    m_history->setRange(BuildsModel::historyFloor, 2000);
    m_history->setSingleStep(10);
    m_history->setPrefix(QStringLiteral("Keep "));
    m_history->setSuffix(QStringLiteral(" builds per script"));
    // Without keyboard tracking, valueChanged waits for Enter or loss of focus while a number is
    // typed, so half-typed values are not stored as limits. The arrows still report each step.
    m_history->setKeyboardTracking(false);
    m_history->setToolTip(QStringLiteral("Exported and pinned builds are always kept"));
    // Edits go straight to the model; its historyLimitChanged signal then brings the pane up to
    // date through follow().
    connect(m_history, &QSpinBox::valueChanged, &m_builds, &BuildsModel::setHistoryLimit);
    auto *historyLine = new QHBoxLayout;
    historyLine->addWidget(m_history);
    historyLine->addStretch(1);
    column->addLayout(historyLine);

    m_footer = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm(), this);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setWordWrap(true);
    column->addWidget(m_footer);
    column->addStretch(1);
}

QWidget *OpenSCADPane::binaryRow()
{
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_path = new QLineEdit(row);
    m_path->setObjectName(QStringLiteral("path"));
    m_path->setClearButtonEnabled(false);
    // textEdited reports the user's typing only. The setText() calls in commitPath() and the
    // choosers therefore do not come back through this connection.
    connect(m_path, &QLineEdit::textEdited, this, &OpenSCADPane::follow);
    connect(m_path, &QLineEdit::returnPressed, this, &OpenSCADPane::commitPath);
    line->addWidget(m_path, 1);
    m_found = new SymbolLabel(
        QStringLiteral("checkmark.circle.fill"), Theme::Colors::success, Theme::Fonts::base(), row);
    m_found->setObjectName(QStringLiteral("found"));
    line->addWidget(m_found);
    m_notFound = new SymbolLabel(
        QStringLiteral("xmark"), Theme::Colors::danger, Theme::Fonts::base(), row);
    m_notFound->setObjectName(QStringLiteral("notFound"));
    line->addWidget(m_notFound);
    QPushButton *choose
        = SettingsLines::button(QStringLiteral("Choose\u2026"), QStringLiteral("choose"), row);
    choose->setToolTip(QStringLiteral("Pick the OpenSCAD program or its AppImage"));
    connect(choose, &QPushButton::clicked, this, &OpenSCADPane::chooseBinary);
    line->addWidget(choose);
    return row;
}

QWidget *OpenSCADPane::versionRow()
{
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_versionSpinner = new Spinner(14, row);
    line->addWidget(m_versionSpinner);
    m_versionLabel = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::mono(), row);
    m_versionLabel->setObjectName(QStringLiteral("version"));
    line->addWidget(m_versionLabel);
    line->addStretch(1);
    m_test = new QPushButton(QStringLiteral("Test"), row);
    m_test->setObjectName(QStringLiteral("test"));
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter in the path
    // field could then press one as well as commit the path.
    m_test->setAutoDefault(false);
    m_test->setToolTip(QStringLiteral("Run --version and show what the binary answers"));
    // Saving first makes the check run on the typed program. If the text does not resolve,
    // commitPath() leaves the setting alone and the check runs on the stored one.
    connect(m_test, &QPushButton::clicked, this, [this] {
        commitPath();
        check();
    });
    line->addWidget(m_test);
    m_get = new QPushButton(Symbols::icon(QStringLiteral("arrow.down.circle.fill")), {}, row);
    m_get->setObjectName(QStringLiteral("get"));
    m_get->setAutoDefault(false);
    m_get->setToolTip(QStringLiteral("A newer OpenSCAD is out. Opens the download page."));
    connect(m_get, &QPushButton::clicked, this,
        [this] { Q_EMIT webPageRequested(OpenSCADRelease::downloadURL()); });
    line->addWidget(m_get);
    m_updateSpinner = new Spinner(14, row);
    line->addWidget(m_updateSpinner);
    m_update = new QToolButton(row);
    m_update->setObjectName(QStringLiteral("update"));
    m_update->setAutoRaise(true);
    m_update->setIcon(Symbols::icon(QStringLiteral("arrow.triangle.2.circlepath")));
    connect(m_update, &QToolButton::clicked, this, [this] { checkForUpdate(); });
    line->addWidget(m_update);
    return row;
}

QWidget *OpenSCADPane::installRow()
{
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_installSpinner = new Spinner(14, row);
    line->addWidget(m_installSpinner);
    m_installStep = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm(), row);
    m_installStep->setObjectName(QStringLiteral("installStep"));
    line->addWidget(m_installStep);
    line->addStretch(1);
    m_install = new QPushButton(Symbols::icon(QStringLiteral("arrow.down.circle.fill")),
        QStringLiteral("Install OpenSCAD"), row);
    m_install->setObjectName(QStringLiteral("install"));
    m_install->setAutoDefault(false);
    connect(m_install, &QPushButton::clicked, this, [this] {
        // The callback holds the store function by value and the pane by a guarded pointer,
        // because an installation can outlast the settings window. The path is stored first,
        // whether or not the pane still exists; only the field update needs the pane.
        m_installer->install([store = OpenSCADInstaller::storeIn(m_openscad),
                                 pane = QPointer<OpenSCADPane>(this)](const QString &installed) {
            store(installed);
            if (!pane)
                return;
            pane->m_path->setText(installed);
            pane->commitPath();
        });
    });
    line->addWidget(m_install);
    QPushButton *download = new QPushButton(QStringLiteral("Download OpenSCAD\u2026"), row);
    download->setObjectName(QStringLiteral("download"));
    download->setAutoDefault(false);
    download->setToolTip(QStringLiteral("Opens the OpenSCAD project's web site in your browser."));
    connect(download, &QPushButton::clicked, this,
        [this] { Q_EMIT webPageRequested(OpenSCADRelease::homeURL()); });
    line->addWidget(download);
    return row;
}

QString OpenSCADPane::storedPath() const
{
    return m_openscad.path();
}

std::optional<QString> OpenSCADPane::binary() const
{
    return m_openscad.locate(storedPath());
}

std::optional<QString> OpenSCADPane::draftBinary() const
{
    return m_openscad.locate(m_path->text());
}

// The order of the tests matters: a running check hides the previous version, and a known version
// wins over the lookup. "No answer" is reached only when an executable is found and a check was
// attempted without yielding a version.
QString OpenSCADPane::versionText() const
{
    if (m_versionCheck->running())
        return QStringLiteral("Checking\u2026");
    if (const std::optional<QString> &version = m_versionCheck->version())
        return *version;
    if (!binary())
        return QStringLiteral("No binary");
    if (m_versionCheck->attempted())
        return QStringLiteral("No answer");
    return QStringLiteral("Not checked");
}

void OpenSCADPane::follow()
{
    const std::optional<QString> found = binary();
    const std::optional<QString> draft = draftBinary();
    const QString draftText = m_path->text();
    // An empty path asks the location for the automatic choice. It becomes the placeholder, so an
    // empty field still shows which program would be used.
    const QString automatic = m_openscad.locate(QString()).value_or(QString());

    m_path->setPlaceholderText(automatic.isEmpty() ? QStringLiteral("Not found") : automatic);
    // The two marks judge the typed text, while the version row and the Test button below follow
    // the stored path. They can differ until the draft is committed.
    m_found->setVisible(draft.has_value());
    m_notFound->setVisible(!draft);
    const QString help = PlainText::toolTip(draft.value_or(QStringLiteral("Not found")));
    m_found->setToolTip(help);
    m_notFound->setToolTip(help);

    const std::optional<QString> &version = m_versionCheck->version();
    m_versionSpinner->setVisible(m_versionCheck->running());
    m_versionLabel->setText(versionText());
    m_versionLabel->setColour(version ? Theme::Colors::text : Theme::Colors::textMuted);
    m_test->setEnabled(found && !m_versionCheck->running());
    // Both numbers must be known: before a release check has succeeded, or while no version has
    // been read, no update is offered.
    const bool newer = m_latest && version && OpenSCADRelease::isNewer(*m_latest, *version);
    if (newer) {
        const QList<qint64> numbers = OpenSCADRelease::number(*m_latest).value_or(QList<qint64>());
        // value() gives 0 for a missing entry, so a short list cannot cause an out-of-range
        // access. The numbers 2021 and 1 give "Get 2021.1", without a padding zero.
        m_get->setText(QStringLiteral("Get %1.%2").arg(numbers.value(0)).arg(numbers.value(1)));
    }
    m_get->setVisible(newer);
    // Exactly one of the Get button, the update button and its spinner is shown. A known newer
    // release keeps Get in place even while another release check runs.
    m_update->setVisible(!newer && !m_checkingUpdate);
    m_updateSpinner->setVisible(!newer && m_checkingUpdate);
    m_update->setEnabled(!m_checkingUpdate);
    m_update->setToolTip(
        PlainText::toolTip(m_updateNote.value_or(QStringLiteral("Check for a newer OpenSCAD"))));

    // An empty field is a valid choice, meaning the automatic lookup, so it gets no error line
    // even when nothing is found.
    m_cannotFind->setVisible(!draftText.isEmpty() && !draft);
    SettingsLines::show(m_problem, m_installer->problem());
    // Offered only when pressing it would change something: the text resolves and differs from the
    // stored path.
    m_useIt->setVisible(!draftText.isEmpty() && draft && draftText != storedPath());
    m_useFound->setVisible(!draftText.isEmpty());
    SettingsLines::show(m_checkLine, m_checkMessage);

    const bool installing = m_installer->running();
    m_installSpinner->setVisible(installing);
    m_installStep->setVisible(installing);
    m_installStep->setText(m_installer->step().value_or(QStringLiteral("Installing\u2026")));
    m_install->setVisible(!found);
    m_install->setEnabled(!installing);
    m_install->setToolTip(PlainText::toolTip(
        QStringLiteral("Install OpenSCAD for this user:\n") + m_installer->plan().join(u'\n')));

    // Blocked signals keep this display update from being written back as a user's edit. The spin
    // box also clamps: a limit of 5000 would show as 2000 and, unblocked, would overwrite the
    // setting with 2000.
    const QSignalBlocker quiet(m_history);
    m_history->setValue(m_builds.historyLimit());
    m_footer->setText(found
            ? QStringLiteral("Tolvan finds OpenSCAD itself unless you choose a binary.")
            : QStringLiteral(
                "Install OpenSCAD, then press Test. A build without it stops before it starts."));

    // The version row always describes the executable builds use.
    if (isVisible() && m_checkedKey != found) {
        // The key is recorded before check() because the version check's changed signal leads back
        // into follow(). For a located path, that nested pass then finds the key equal and starts
        // no second check.
        m_checkedKey = found;
        check();
    }
}

void OpenSCADPane::setStoredPath(const QString &path)
{
    m_openscad.setPath(path);
}

void OpenSCADPane::commitPath()
{
    // No value means the text cannot be stored: the setting stays as it was and the text stays in
    // the field, where follow() marks it.
    const std::optional<QString> value = OpenSCAD::committablePath(m_path->text());
    if (value && *value != storedPath()) {
        // The field takes the resolved path before the setting does. Storing can emit pathChanged
        // and run follow(), which then already sees field and setting agree and hides "Use it".
        m_path->setText(*value);
        setStoredPath(*value);
    }
    follow();
}

void OpenSCADPane::useFound()
{
    m_path->clear();
    setStoredPath(QString());
    // Neither clear() nor storing an already empty path is certain to trigger an update, so it is
    // called explicitly.
    follow();
}

void OpenSCADPane::chooseBinary()
{
    // The pick goes through commitPath() like typed text, so a file that does not resolve is shown
    // in the field but not stored. The dialog takes this pane as parent, so the callback cannot
    // run after the pane is gone.
    OpenSCADChooser::open(this, binary(), [this](const QString &file) {
        m_path->setText(file);
        commitPath();
    });
}

void OpenSCADPane::check()
{
    // This drops the complaint about the previous run; the line on screen disappears with the next
    // follow().
    m_checkMessage.reset();
    m_versionCheck->start(binary());
}

void OpenSCADPane::answered(const QString &binary)
{
    // Only a missing version produces a message, and it names just the file: for /opt/tools/scad
    // it starts with "scad did not answer --version".
    if (!m_versionCheck->version())
        m_checkMessage = QFileInfo(binary).fileName()
            + QStringLiteral(" did not answer --version as OpenSCAD. Check that it is the "
                             "OpenSCAD program itself.");
    // The rows are updated before the signal, so listeners to checked() see the new answer.
    follow();
    Q_EMIT checked();
}

QCoro::Task<> OpenSCADPane::checkForUpdate()
{
    // The pane may be destroyed while the request is awaited. This local pointer lives in the
    // coroutine frame, so it can still be tested after resuming, when members may no longer exist.
    QPointer<OpenSCADPane> self(this);
    // Set before follow() so that the button is disabled at once and further clicks cannot start
    // overlapping checks.
    m_checkingUpdate = true;
    follow();
    std::optional<QString> tag;
    std::optional<QString> failure;
    try {
        auto fetching = OpenSCADRelease::fetchLatest(m_installer->options().release);
        tag = co_await std::move(fetching);
    } catch (const std::exception &error) {
        // The exception becomes text here because the clicked handler discards the task, leaving
        // nobody to receive it.
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (tag) {
        m_latest = tag;
        const std::optional<QString> &version = m_versionCheck->version();
        // With a newer release the Get button takes over, so the note is dropped. Otherwise the
        // note becomes the update button's tooltip: version 2021.01 with a tag 2021.01 that is not
        // newer reads "Up to date: 2021.01 (latest 2021.01)".
        if (version && OpenSCADRelease::isNewer(*tag, *version))
            m_updateNote.reset();
        else
            m_updateNote = QStringLiteral("Up to date: ")
                + version.value_or(QStringLiteral("no version")) + QStringLiteral(" (latest ")
                + *tag + QStringLiteral(")");
    } else {
        // m_latest is left alone on failure, so a newer release found earlier stays on offer.
        m_updateNote = QStringLiteral("Could not check: ") + *failure;
    }
    // Cleared on success and failure alike, and before follow(), which would otherwise keep the
    // spinner and the disabled button.
    m_checkingUpdate = false;
    follow();
    Q_EMIT updateChecked();
}

void OpenSCADPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_poll.start();
    // Showing the pane checks the executable again.
    m_checkedKey.reset();
    // With the key unset, a located executable counts as changed even if its path is the same as
    // last time. Calling this directly also avoids waiting a second for the first timer tick.
    follow();
}

void OpenSCADPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_poll.stop();
}
