#pragma once

#include <exception>

// A task stopped because it was cancelled. It is not a failure: callers drop it silently and
// show no error.
class TaskCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "The task was cancelled."; }
};
