#pragma once

#include <QPointer>
#include <QtGlobal>

// Sends a model's end signal for a task of one generation when the task's frame lets go of it,
// whichever way the task leaves, after what it applied: a caller waiting on the signal reads the
// model as the task left it. A model that is gone hears nothing.
template <typename Model> struct EndNotice
{
    QPointer<Model> model;
    void (Model::*ended)(quint64) = nullptr;
    quint64 generation = 0;

    ~EndNotice()
    {
        if (model)
            Q_EMIT(model->*ended)(generation);
    }
};
