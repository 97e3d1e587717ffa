// The control thread "Dash_Ctrl": receives the module messages and runs their handlers, one
// after another, for all four playbacks.
#pragma once

extern "C" {

// Body of the control thread, started by Init with a null argument. Creates the live refresh
// thread first, then posts `ctrl_sem` once, then receives for ever; ends on the exit message.
void* DashPb_Thread_Main(void* argument);
}
