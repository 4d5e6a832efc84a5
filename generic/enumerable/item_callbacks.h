// The item callback table: per-element-type callbacks through which the
// .NET side reads Python lists, sequences and iterators handed to it,
// changes and tests a Python list of Axis objects and tests a Python
// iterable for an item.
//
// 57 pointer-sized entries: entries 0 to 55 each hold the address of a cell
// that holds one callback; entry 56 is null.  The append entry is the
// address of a list record of four callbacks (ItemListRecord of clr_abi.h:
// append, insert, remove, contains), the append first.  The index of an entry is its
// identity for the .NET side.  The entries, their forms and element codes
// are the catalogue's (generic/catalogue.gen, [item callbacks]); the table
// and its cells are constant data.  When an entry returns an error code a
// Python error is pending, and no entry clears one.
#pragma once

#include <cstdint>

#include "velmora/clr_abi.h"

namespace velmora {

// The five forms of entry; an append entry's cell is a list record.
// List item reader: 0 read, -1 error, -2 index out of range.
using ListItemReaderFn = std::int32_t (*)(PyObjectRef list, std::int32_t index, void* converted);
// Iterator step: 0 an item (its reference goes to *item), 1 the end, 2 error.
using IteratorStepFn = std::int32_t (*)(PyObjectRef iterator, PyObjectRef* item, void* converted);
// Sequence item reader: 0 read (the reference goes to *item), -1 error, -2 out of range.
using SequenceItemReaderFn = std::int32_t (*)(PyObjectRef sequence, std::int32_t index, PyObjectRef* item,
                                              void* converted);
// Append entry: 0 appended, -1 error; the record's other three as clr_abi.h says.
using AppendEntryFn = ItemListAppendFn;
// Contains entry: 1 found, 0 not found, -1 error.
using ContainsEntryFn = std::int32_t (*)(PyObjectRef iterable, ClrHandle handle);

// A cell holds one of the forms above, type-erased.
using ItemCallbackCell = void (*)();

enum ItemCallbackIndex : int {
    list_Coordinate_item_callback = 0,
    iter_Coordinate_item_callback,
    list_GdbCurveSegment_item_callback,
    iter_Column_item_callback,
    list_GraphicalObject_item_callback,
    list_Polygon_item_callback,
    list_XmlName_item_callback,
    iter_KmlItemIcon_item_callback,
    iter_ICurve_item_callback,
    iter_IGeometry_item_callback,
    list_IGeometry_item_callback,
    iter_ILinearRing_item_callback,
    iter_IPoint_item_callback,
    iter_Point_item_callback,
    list_MapLayerOptions_item_callback,
    list_MapRasterOptions_item_callback,
    list_LabelPosition_item_callback,
    iter_SymbolTetragon_item_callback,
    list_PlacedCharacter_item_callback,
    iter_Measurement_item_callback,
    iter_Axis_item_callback,
    append_Axis_item_callback,
    iter_Chain_item_callback,
    list_TopologyGeometry_item_callback,
    iter_VectorLayer_item_callback,
    iter_List_62BB5C86_item_callback,
    list_List_62BB5C86_item_callback,
    list_Double_item_callback,
    iter_Double_item_callback,
    list_Int32_item_callback,
    list_Stream_item_callback,
    list_Object_item_callback,
    list_Single_item_callback,
    list_String_item_callback,
    seq_Coordinate_item_callback,
    seq_GdbCurveSegment_item_callback,
    seq_Column_item_callback,
    seq_GraphicalObject_item_callback,
    seq_Polygon_item_callback,
    seq_XmlName_item_callback,
    seq_KmlItemIcon_item_callback,
    seq_IGeometry_item_callback,
    seq_MapLayerOptions_item_callback,
    seq_MapRasterOptions_item_callback,
    seq_LabelPosition_item_callback,
    seq_SymbolTetragon_item_callback,
    seq_PlacedCharacter_item_callback,
    contains_Axis_item_callback,
    seq_TopologyGeometry_item_callback,
    seq_List_62BB5C86_item_callback,
    seq_Double_item_callback,
    seq_Int32_item_callback,
    seq_Stream_item_callback,
    seq_Object_item_callback,
    seq_Single_item_callback,
    seq_String_item_callback,
    kItemCallbackCount  // 56; the table has one more, null, entry
};

inline constexpr int kItemCallbackTableSize = kItemCallbackCount + 1;

// The address of entry 0; valid for the life of the process.
const void* const* get_item_callback_table();

}  // namespace velmora
