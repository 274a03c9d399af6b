#pragma once

#include "App/Chat/ApprovalSheet.h"
#include "App/Studio/WriteRequest.h"

class Approvals;
class RequestSheets;

// The sheet that asks before the agent rewrites a script kept read only: the script's name, who
// wants to rewrite it and about how many lines, its full path, and "Keep it read only" or
// "Allow". Allow lets this rewrite through and leaves the script writable; Keep changes nothing.
class WriteApprovalSheet : public ApprovalSheet
{
    Q_OBJECT

public:
    WriteApprovalSheet(Approvals &approvals, WriteRequest request, QWidget *parent = nullptr);

    const WriteRequest &request() const { return m_request; }

    // Shows a sheet on the window for each rewrite that waits, one at a time; the window owns
    // what shows them.
    static RequestSheets *present(Approvals &approvals, QWidget *window);

    // "Allow edits to main.scad?"
    static QString title(const WriteRequest &request);
    // The line under the title: who asks, about how many lines, and that nothing is written yet.
    static QString question(const WriteRequest &request);

private:
    WriteRequest m_request;
};
