#pragma once

#include "WexaCore/Providers/Provider.h"

#include <QFrame>
#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

class ProvidersModel;
class QComboBox;
class QLineEdit;
class QPushButton;
class SelectableText;
class Spinner;

// The popover of "Add provider": a keyed provider without a key, its API key typed masked, and
// Save, which has the providers model check the key against the provider and store it only
// when the check passed. On success the popover closes; a failure stays in it, in the danger
// colour, for a corrected try. Its state starts afresh each time it is made; a check under way
// goes on when the popover is closed, and stores the key when it passes.
class AddProviderPopover : public QFrame
{
    Q_OBJECT

public:
    static constexpr int width = 320;

    explicit AddProviderPopover(ProvidersModel &providers, QWidget *parent = nullptr);

    // The keyed providers without a stored key, in catalogue order.
    static QList<Provider> choices(const ProvidersModel &providers);

    // Shows the popover under the anchor's bottom edge.
    void popUp(QWidget *anchor);
    // Checks and stores the key for the picked provider; does nothing while a check runs.
    void save();

    QComboBox *providerChoice() const { return m_choice; }
    QLineEdit *keyField() const { return m_key; }
    QPushButton *saveButton() const { return m_save; }
    SelectableText *error() const { return m_error; }
    bool working() const { return m_working; }

private:
    QCoro::Task<> saveTask(QString key, Provider provider);
    void setWorking(bool working);
    void followKey();

    ProvidersModel &m_providers;
    QList<Provider> m_choices;
    QComboBox *m_choice = nullptr;
    QLineEdit *m_key = nullptr;
    QPushButton *m_save = nullptr;
    SelectableText *m_error = nullptr;
    Spinner *m_spinner = nullptr;
    bool m_working = false;
};
