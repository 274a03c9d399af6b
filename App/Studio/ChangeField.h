#pragma once

#include <QObject>

#include <type_traits>

// Stores the value in a model's field and sends the model's change signal when it differs; true
// when it did. The one way every member of the window model changes a property.
template <typename Model, typename T>
bool changeField(
    Model *model, T &field, const std::type_identity_t<T> &value, void (Model::*signal)())
{
    if (field == value)
        return false;
    field = value;
    Q_EMIT(model->*signal)();
    return true;
}
