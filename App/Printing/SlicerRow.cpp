#include "App/Printing/SlicerRow.h"

#include "App/Printing/PaneParts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

SlicerRow::SlicerRow(const Slicer &slicer, QWidget *parent)
    : QWidget(parent)
    , m_slicer(slicer)
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(QStringLiteral("Name"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_name->setFixedWidth(110);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_slicer.name = text;
        Q_EMIT edited(m_slicer);
    });
    line->addWidget(m_name);

    m_target = new QLineEdit(this);
    m_target->setObjectName(QStringLiteral("target"));
    m_target->setPlaceholderText(QStringLiteral("App or command"));
    m_target->setAccessibleName(QStringLiteral("App or command"));
    m_target->setToolTip(QStringLiteral(
        "A desktop entry, an AppImage, or a command line. The exported file is added last."));
    connect(m_target, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_slicer.target = text;
        Q_EMIT edited(m_slicer);
    });
    line->addWidget(m_target, 1);

    m_remove = PaneParts::removeButton(QStringLiteral("Remove slicer"), this);
    connect(m_remove, &QToolButton::clicked, this, [this] { Q_EMIT removeAsked(m_slicer.id); });
    line->addWidget(m_remove);
    showSlicer(slicer);
}

void SlicerRow::showSlicer(const Slicer &slicer)
{
    m_slicer = slicer;
    if (m_name->text() != slicer.name)
        m_name->setText(slicer.name);
    if (m_target->text() != slicer.target)
        m_target->setText(slicer.target);
}
