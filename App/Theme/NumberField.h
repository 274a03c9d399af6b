#pragma once

#include <QLineEdit>

#include <optional>

// A decimal number field: shows a number with "." as the decimal point, no grouping and at most
// four decimals, whatever the user's locale, and reads what is typed the same way when the edit
// is committed (Return, or the focus leaving the field). Text that is not a number is dropped
// and the number shown again. The field keeps the number it was last given; the owner decides
// what a committed number becomes and gives the field the result.
class NumberField : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int decimals = 4;

    explicit NumberField(QWidget *parent = nullptr);

    double value() const { return m_value; }
    // Shows the number, unless the user is typing into the field.
    void setValue(double value);

    static QString shown(double value);
    static std::optional<double> read(const QString &text);

Q_SIGNALS:
    // A committed text that reads as a number; not sent for setValue().
    void valueEdited(double value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void commit();

    double m_value = 0;
};
