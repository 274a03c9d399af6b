#pragma once

#include "WexaCore/Providers/Provider.h"

#include <QWidget>

class ProvidersModel;
class QLabel;
class QLineEdit;
class QToolButton;
class SelectableText;
class Spinner;

// One provider of the providers pane: its name, its key masked (never whole), a spinner while a
// check runs, the on-device model's availability, "check" and, for a keyed provider, "delete the
// key"; on the Ollama row the server's address; under it the line of the last check. It shows
// the providers model and calls its operations; it keeps nothing.
class ProviderRow : public QWidget
{
    Q_OBJECT

public:
    ProviderRow(ProvidersModel &providers, Provider provider, QWidget *parent = nullptr);

    Provider provider() const { return m_provider; }
    QLabel *key() const { return m_key; }
    QLabel *status() const { return m_status; }
    Spinner *spinner() const { return m_spinner; }
    QToolButton *checkButton() const { return m_check; }
    QToolButton *removeButton() const { return m_remove; }
    QLineEdit *addressField() const { return m_address; }
    QToolButton *resetButton() const { return m_reset; }
    QLabel *result() const;

    void follow();

private:
    ProvidersModel &m_providers;
    Provider m_provider;
    QLabel *m_key = nullptr;
    QLabel *m_status = nullptr;
    Spinner *m_spinner;
    QToolButton *m_check;
    QToolButton *m_remove = nullptr;
    QLineEdit *m_address = nullptr;
    QToolButton *m_reset = nullptr;
    SelectableText *m_result;
};
