// The stand-in's answers to the point-list writers of a line-like class
// ("btp_SqSetItem", "btp_SqSetItemNoChek", "btp_MpSetItemsSizable" of the
// class's own table), called from the generated delegates, which journal
// them.  The receiver is read as the generic collection of the point code
// that the code's read-only list table reads (generic_readonly.cpp), so a
// write shows in the next read:
//   set_item           0 stored; 2 outside the points; -1 after raising
//   set_item_no_check  ArgumentOutOfRangeException outside the points
//   set_items          the source's points to start, start + step, ...: 1
//                      done; 0 declined (a source that is no collection of
//                      the code, or while the receiver declines bulk
//                      operations, standin_generic_set_decline_bulk); -1
//                      after raising.  The receiver's length as the caller
//                      read it is journaled and otherwise unused.
#pragma once

#include <cstdint>

#include "velmora/clr_abi.h"

namespace standin::interop::point_list {

std::int32_t set_item(int code, ClrHandle self, std::int32_t index, const HandleArg* point);
void set_item_no_check(int code, ClrHandle self, std::int32_t index, const HandleArg* point);
std::int32_t set_items(int code, ClrHandle self, const HandleArg* source, std::int32_t start, std::int32_t count,
                       std::int32_t step);

}  // namespace standin::interop::point_list
