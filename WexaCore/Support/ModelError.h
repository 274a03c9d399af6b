#pragma once

#include "WexaCore/Support/Error.h"

#include <QString>

// The error of the agent tools and of the library's file operations. what() is the text shown
// to the user or handed back to the agent.
class ModelError : public TolvanError
{
public:
    enum class Case { notInLibrary, gone, unreadable, refused };

    // A path the library does not hold.
    static ModelError notInLibrary(const QString &path);
    // A path that is no longer on disk.
    static ModelError gone(const QString &path);
    // A path that cannot be read, with what is wrong with it as a sentence to follow
    // "Cannot read <path>.".
    static ModelError unreadable(const QString &path, const QString &reason);
    // A whole sentence, shown exactly as given.
    static ModelError refused(const QString &message);

    Case kind() const { return m_case; }
    const QString &payload() const { return m_payload; }

    friend bool operator==(const ModelError &a, const ModelError &b)
    {
        return a.m_case == b.m_case && a.m_payload == b.m_payload;
    }

private:
    ModelError(Case kind, QString payload, QString message);

    Case m_case;
    QString m_payload;
};
