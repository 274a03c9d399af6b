/*
 * Keeps a copy of one slicer, puts each typed change into it and reports the whole copy, id
 * included, so that the receiver can find the entry to replace. The fields listen to textEdited,
 * which setText does not emit, so filling them from the program reports no edit.
 */
#include "App/Printing/SlicerRow.h"

#include <QLineEdit>

SlicerRow::SlicerRow(const Slicer &slicer, QWidget *parent)
    : PaneRow(parent)
    , m_slicer(slicer)
{
    QLineEdit *name = nameField();
    name->setFixedWidth(110);
    connect(name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_slicer.name = text;
        Q_EMIT edited(m_slicer);
    });
    addField(name);

    m_target = textField(QStringLiteral("target"), QStringLiteral("App or command"));
    m_target->setToolTip(QStringLiteral(
        "A desktop entry, an AppImage, or a command line. The exported file is added last."));
    connect(m_target, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_slicer.target = text;
        Q_EMIT edited(m_slicer);
    });
    addField(m_target, 1);

    addRemoveButton(QStringLiteral("Remove slicer"));
    showSlicer(slicer);
}

void SlicerRow::showSlicer(const Slicer &slicer)
{
    // Replaced whole, so that a later edit of one field reports the other field's newest value
    // too.
    m_slicer = slicer;
    showText(nameField(), slicer.name);
    showText(m_target, slicer.target);
}
