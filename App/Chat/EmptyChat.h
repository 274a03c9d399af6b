#pragma once

#include <QWidget>

// What the transcript shows while the open script's chat has no messages: a title and a line on
// what the agent does.
class EmptyChat : public QWidget
{
    Q_OBJECT

public:
    explicit EmptyChat(QWidget *parent = nullptr);
};
