#pragma once

#include "WexaCore/Support/TaskSlot.h"

// The task slots of the window model, one per kind of work. Studio owns them and outlives the
// members that start tasks in them; a slot cancels its task's ticket when it goes, so a task
// resumed after the window model was destroyed sees a cancelled ticket and touches nothing.
struct StudioTasks
{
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
