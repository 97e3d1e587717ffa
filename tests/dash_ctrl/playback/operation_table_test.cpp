/*
 * Checks the module descriptor and the positions in its method table. The table is read by index,
 * so an entry that moves silently changes which operation a slot number reaches, and these tests
 * catch that.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "zavdash/dash_module.h"

namespace {

// Operations differ in signature, so each is cast to the table's common pointer type for the
// comparison. The cast result is only compared here, not called.
template <typename Operation>
IZAV_DASH_MODULE_METHOD_T slot(Operation* operation) {
  return reinterpret_cast<IZAV_DASH_MODULE_METHOD_T>(operation);
}

TEST(OperationTable, DescriptorNamesTheModuleAndItsTable) {
  EXPECT_EQ(DASH_MODULE_INFO.u4Version, 1u);
  EXPECT_STREQ(DASH_MODULE_INFO.pu1Name, "zavdash.so");
  EXPECT_EQ(DASH_MODULE_INFO.ptMethods, Dash_Module_Methods);
  for (uint32_t word : DASH_MODULE_INFO.au4Reserved) EXPECT_EQ(word, 0u);
}

TEST(OperationTable, SlotsHoldTheirOperations) {
  // A sample of slots rather than the whole table. Slot 59 is expected to be empty, so a reader of
  // the table has to check for null.
  const struct {
    int index;
    IZAV_DASH_MODULE_METHOD_T operation;
  } cases[] = {
      {0, slot(&IZavDashPb_Ctrl_Init)},
      {1, slot(&IZavDashPb_Ctrl_Terminate)},
      {2, slot(&IZavDashPb_Ctrl_Open)},
      {3, slot(&IZavDashPb_Ctrl_Close)},
      {5, slot(&IZavDashPb_Ctrl_SetSpeed)},
      {6, slot(&IZAVDashPb_Ctrl_Play)},
      {7, slot(&IZAVDashPb_Ctrl_Pause)},
      {8, slot(&IZavDashPb_Ctrl_Seek)},
      {9, slot(&IZavDashPb_Ctrl_Stop)},
      {10, slot(&IZavDashPb_Ctrl_Stop_Async)},
      {16, slot(&IZavDashPb_Ctrl_GetState)},
      {39, slot(&IZavDashPb_Ctrl_GetpbHandle)},
      {58, slot(&IZavDashPb_Ctrl_SetPlayFlag)},
      {59, nullptr},
      {67, slot(&IZavDashPb_Ctrl_RegisterEMEDrm)},
      {75, slot(&IZavDashPb_Ctrl_SetFPTime)},
  };
  for (const auto& entry : cases)
    EXPECT_EQ(Dash_Module_Methods[entry.index], entry.operation) << "slot " << entry.index;
}

}  // namespace
