#include "App/Window/RenameBuildPrompt.h"

#include "App/Theme/Theme.h"

#include "App/Studio/BuildHistory.h"
#include "App/Studio/BuildsModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

RenameBuildPrompt *RenameBuildPrompt::open(
    const BuildsModel &builds, BuildHistory &history, QWidget *window)
{
    if (!builds.currentRun())
        return nullptr;
    auto *prompt = new RenameBuildPrompt(builds, history, window);
    prompt->QDialog::open();
    return prompt;
}

RenameBuildPrompt::RenameBuildPrompt(
    const BuildsModel &builds, BuildHistory &history, QWidget *window)
    : QDialog(window)
    , m_history(history)
    , m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("renameBuild"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Name this build"));
    const Run &run = *builds.currentRun();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Name this build"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(Theme::Headings::h4());
    auto *hint = new QLabel(QStringLiteral("Leave it empty to show the time again."), this);
    hint->setTextFormat(Qt::PlainText);
    hint->setFont(Theme::Fonts::sm());
    layout->addWidget(title);
    layout->addWidget(hint);

    m_field->setFixedSize(260, 24);
    m_field->setText(run.name.value_or(QString()));
    // The time as the system shows it to the user, not data.
    m_field->setPlaceholderText(
        QLocale().toString(run.date.toLocalTime().time(), QLocale::ShortFormat));
    m_field->selectAll();
    layout->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *name = new QPushButton(QStringLiteral("Name"), this);
    name->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(name);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(name, &QPushButton::clicked, this, &QDialog::accept);
    connect(this, &QDialog::accepted, this, [this] { m_history.renameCurrent(m_field->text()); });
}
