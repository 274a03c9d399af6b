#pragma once

#include <QString>
#include <QWidget>

class QVBoxLayout;
class ThemedLabel;

// One section of a settings pane, in the look of a grouped form: a header above, a rounded box
// of rows divided by thin lines, and a footer below (each optional). A row holds a label on the
// left and its control on the right, or one widget across; hidden rows take no room and no line.
class FormSection : public QWidget
{
    Q_OBJECT

public:
    explicit FormSection(const QString &header = {}, QWidget *parent = nullptr);

    // A row of the label and the control, both carrying the help text as their tool tip; the
    // section takes the control. Gives the row, to hide or show it.
    QWidget *addRow(const QString &label, QWidget *control, const QString &help = {});
    // A row that the widget fills.
    QWidget *addWide(QWidget *widget);
    void setFooter(const QString &text);
    ThemedLabel *header() const { return m_header; }
    ThemedLabel *footer() const { return m_footer; }

private:
    ThemedLabel *m_header;
    ThemedLabel *m_footer;
    QWidget *m_box;
    QVBoxLayout *m_rows;
};
