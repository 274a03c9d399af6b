#pragma once

#include "WexaCore/Support/TaskSlot.h"

// The task slots of the window model, one per kind of work. Studio owns them and outlives the
// members that start tasks in them; a slot cancels its task's ticket when it goes, so a task
// resumed after the window model was destroyed sees a cancelled ticket and touches nothing.
struct StudioTasks
{
    // Cancels every task and takes the main thread's events until each one's frame has let go,
    // so no frame runs on against members about to be destroyed. A task begun meanwhile (a
    // pause's timer) is cancelled as well; a cancelled task leaves at its next step.
    void endAll();

    // What start-up leaves to the pool: finding the last script and reopening it.
    TaskSlot reopen;
    TaskSlot scan;
    TaskSlot receive;
    TaskSlot load;
    TaskSlot localCheck;
    TaskSlot check;
    TaskSlot sourceKey;
    TaskSlot version;
    TaskSlot build;
    TaskSlot mesh;
    TaskSlot quickLook;
    TaskSlot paint;
    TaskSlot thumbnail;
    TaskSlot batch;
    TaskSlot setImport;
};
