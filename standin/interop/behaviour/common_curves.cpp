// Matrix transformations and curves of velmora.terrik.common (see
// common_curves.h).
#include "standin/interop/behaviour.h"

#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/interop/common_common_names.h"
#include "standin/interop/common_common_behaviour.h"

#include <optional>
#include <string>
#include <vector>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

// The property names spelled in this part, such as "M11", "Start" and "C0", are the link between
// the functions that construct an object and those that read it back, so a renamed property must
// change in both places.
constexpr const char* kMatrix = ::standin::names::Common::MatrixTransformation;
constexpr const char* kCoordinate = ::standin::names::Common::Coordinate;
constexpr const char* kCircularArc = ::standin::names::Common::CircularArc;
constexpr const char* kEllipticArc = ::standin::names::Common::EllipticArc;

// Reads the property afresh on each call, so a caller that writes one element and then reads
// another works on the current state of the object.
double element(ClrHandle self, const char* name) { return C::double_value(C::read(self, name)); }

// Gives null both for an absent value and for a value that holds something other than an object,
// so callers need a single test.
ObjectRef object_value(const std::optional<Value>& value) {
    const ObjectRef* object = value ? std::get_if<ObjectRef>(&*value) : nullptr;
    return object ? *object : nullptr;
}

// A null coordinate counts as 0.0. An arc whose Mid was never set therefore linearises through (0,
// 0), and a missing point compares equal to a stored (0, 0).
double coordinate_part(const ObjectRef& coordinate, const char* name) {
    return coordinate ? C::double_value(standin::get_property(coordinate, name)) : 0.0;
}

// Makes a separate object on each call, so a coordinate handed out is never the one stored on an
// arc or a curve.
ObjectRef new_coordinate(double x, double y) {
    ObjectRef coordinate = standin::new_object(standin::find_type(kCoordinate));
    standin::set_property(coordinate, "X", x);
    standin::set_property(coordinate, "Y", y);
    return coordinate;
}

// The object of an argument, or null after raising ArgumentNullException.
ObjectRef object_arg(const HandleArg* arg, const char* parameter) {
    ObjectRef coordinate = object_value(C::arg_value(arg));
    if (!coordinate) standin::interop::raise_null(parameter);
    return coordinate;
}

// The point acts as a row vector, so M21 weighs y in the new X and M12 weighs x in the new Y. With
// M11 = 2, M22 = 3, Dx = 1, Dy = -1 and the others 0, (4, 5) becomes (9, 14).
ClrHandle transformed(ClrHandle self, double x, double y) {
    if (!C::live_receiver(self)) return 0;
    return standin::new_handle(new_coordinate(element(self, "M11") * x + element(self, "M21") * y + element(self, "Dx"),
                                              element(self, "M12") * x + element(self, "M22") * y + element(self, "Dy")));
}

// Gives null when the table, the sub-table or the entry is unset, so callers must test the result.
// The cast is unchecked: Fn has to match the signature of that slot, and both indexes must lie
// within the table.
template <class Fn>
Fn static_callback(std::int32_t sub_table, std::int32_t index) {
    const auto* table = static_cast<const StaticCallbackTable*>(standin::callbacks().static_table);
    if (!table || !table->sub_tables[sub_table]) return nullptr;
    return reinterpret_cast<Fn>(table->sub_tables[sub_table][index]);
}

// The list a linearisation fills, its items read on entry as .NET reads
// its argument (the delegate's CallReads): a .NET list gets the coordinates
// as items, a Python list through the list callbacks' append; a sized
// sequence reaches .NET as a copy, which gets them (its length counts, its
// items stay).  Null raises ArgumentNullException.
class Filled {
public:
    // False after raising.
    bool open(const HandleArg* list, const char* parameter) {
        // Only the pointer is kept and append reads it again, so the argument must outlive this
        // object.
        list_ = list;
        if (!list || ((list->kind == 0 || list->kind == 1) && list->value == 0)) {
            standin::interop::raise_null(parameter);
            return false;
        }
        if (list->kind == 0 || list->kind == 1) {
            target_ = standin::object_of(static_cast<ClrHandle>(list->value));
            if (!target_) standin::raise_invalid_handle(static_cast<ClrHandle>(list->value));
            return target_ != nullptr;
        }
        // The items are read only to check them and to learn the length; the vector is then
        // dropped. With a sequence of 3 items the first append reports 4.
        std::vector<Value> items;
        if (!C::collection_items(velmora::generic::k62BB5C86, C::CollectionWord::list, list, items)) return false;
        count_ = static_cast<std::int64_t>(items.size());
        return true;
    }

    // Appends the coordinate: the list's new count, or -1 after raising
    // (or with the Python error of a callback pending).
    std::int64_t append(const ObjectRef& coordinate) {
        // The new item, the version step and the returned count belong to one change, so all three
        // happen under the runtime lock.
        if (target_) {
            standin::Lock lock(standin::runtime_mutex());
            target_->items.push_back(coordinate);
            ++target_->version;
            return static_cast<std::int64_t>(target_->items.size());
        }
        // Any other kind was read as a copy in open, so only the count moves and the caller's
        // sequence is left alone.
        if (list_->kind != 2) return ++count_;
        auto append = static_callback<ListItemFn>(kStaticListOps, kListAppend);
        if (!append) {
            standin::raise("System.NotSupportedException", "No list append callback.");
            return -1;
        }
        PyObjectRef item = standin::element_to_python(Value(coordinate));
        if (!item) return -1;
        return append(reinterpret_cast<PyObjectRef>(list_->value), item);  // consumes the item
    }

private:
    const HandleArg* list_ = nullptr;
    // Set only when the argument is a handle; append takes a non-null target as the sign of a .NET
    // list.
    ObjectRef target_;
    // The running length for a copied sequence. For a Python list the callback's own result is
    // returned instead.
    std::int64_t count_ = 0;
};

// Start, Mid and End of the receiver into the list; the count after Mid,
// or -1.
std::int64_t linearize_arc(ClrHandle self, const HandleArg* result, std::uint8_t add_endpoints) {
    // The receiver is checked before the list is opened, so a dead receiver fails the call without
    // the list being read.
    if (!C::live_receiver(self)) return -1;
    Filled list;
    if (!list.open(result, "result")) return -1;
    const auto point = [&](const char* name) {
        ObjectRef stored = object_value(C::read(self, name));
        return new_coordinate(coordinate_part(stored, "X"), coordinate_part(stored, "Y"));
    };
    // A failed append ends the call at once, and points appended earlier stay in the list.
    if (add_endpoints && list.append(point("Start")) < 0) return -1;
    // The count is taken before End is appended, because it locates Mid. An empty list with
    // endpoints gives 2 here and ends with 3 items; a list of 5 without endpoints gives 6.
    const std::int64_t after_mid = list.append(point("Mid"));
    if (after_mid < 0) return -1;
    if (add_endpoints && list.append(point("End")) < 0) return -1;
    return after_mid;
}

}  // namespace

ClrHandle matrix_new() {
    return C::construct(kMatrix, {{"M11", 1.0}, {"M12", 0.0}, {"M21", 0.0}, {"M22", 1.0}, {"Dx", 0.0},
                                  {"Dy", 0.0}, {"IsEditable", true}});
}

void matrix_translate(ClrHandle self, double x, double y) {
    if (!C::live_receiver(self)) return;
    C::write(self, "Dx", element(self, "Dx") + x);
    C::write(self, "Dy", element(self, "Dy") + y);
}

// The receiver is tested before the argument, so a dead receiver is reported ahead of a null
// coordinate.
void matrix_translate_coordinate(ClrHandle self, const HandleArg* c) {
    if (!C::live_receiver(self)) return;
    ObjectRef offset = object_arg(c, "c");
    if (offset) matrix_translate(self, coordinate_part(offset, "X"), coordinate_part(offset, "Y"));
}

ClrHandle matrix_transform(ClrHandle self, double x, double y) { return transformed(self, x, y); }

ClrHandle matrix_transform_coordinate(ClrHandle self, const HandleArg* coordinate) {
    if (!C::live_receiver(self)) return 0;
    ObjectRef point = object_arg(coordinate, "coordinate");
    return point ? transformed(self, coordinate_part(point, "X"), coordinate_part(point, "Y")) : 0;
}

// Dx and Dy are not scaled, so the order of calls matters little to them: after a translation by
// (10, 0), scaling the identity by (2, 3) maps (4, 5) to (18, 15), not (28, 15).
void matrix_scale(ClrHandle self, double zoom_x, double zoom_y) {
    if (!C::live_receiver(self)) return;
    for (const char* name : {"M11", "M12"}) C::write(self, name, element(self, name) * zoom_x);
    for (const char* name : {"M21", "M22"}) C::write(self, name, element(self, name) * zoom_y);
}

void matrix_lock_from_editing(ClrHandle self) {
    if (C::live_receiver(self)) C::write(self, "IsEditable", false);
}

// A zero handle is unequal without raising. The elements are compared exactly, with no tolerance,
// so a matrix holding a NaN is unequal even to itself.
std::uint8_t matrix_equals(ClrHandle self, ClrHandle other) {
    if (!C::live_receiver(self) || other == 0) return 0;
    if (!C::live_receiver(other)) return 0;
    for (const char* name : {"M11", "M12", "M21", "M22", "Dx", "Dy"}) {
        if (element(self, name) != element(other, name)) return 0;
    }
    return 1;
}

ClrHandle circular_arc_from_numbers(double x0, double y0, double x1, double y1, double x2, double y2) {
    return C::construct(kCircularArc, {{"Start", new_coordinate(x0, y0)},
                                       {"Mid", new_coordinate(x1, y1)},
                                       {"End", new_coordinate(x2, y2)}});
}

// The unnamed number has no influence: an arc yields one point, or three with endpoints, whatever
// its value. A failure has already been raised or is pending, so the returned count can be
// dropped.
void circular_arc_linearize(ClrHandle self, const HandleArg* result, double, std::uint8_t add_endpoints) {
    linearize_arc(self, result, add_endpoints);
}

void circular_arc_linearize_index(ClrHandle self, const HandleArg* result, double, std::uint8_t add_endpoints,
                                  std::int32_t, std::int32_t* index_out) {
    // Cleared first so that the caller finds a defined value even when the linearisation fails.
    if (index_out) *index_out = 0;
    const std::int64_t after_mid = linearize_arc(self, result, add_endpoints);
    // Turns the count after Mid into a zero-based position: a count of 2 gives index 1.
    if (after_mid > 0 && index_out) *index_out = static_cast<std::int32_t>(after_mid - 1);
}

// Unlike matrix_equals, a null argument raises instead of comparing unequal. X and Y are compared
// exactly, point by point, and the first difference ends the search.
std::uint8_t circular_arc_equals(ClrHandle self, const HandleArg* other) {
    if (!C::live_receiver(self)) return 0;
    ObjectRef arc = object_arg(other, "other");
    if (!arc) return 0;
    for (const char* name : {"Start", "Mid", "End"}) {
        ObjectRef mine = object_value(C::read(self, name));
        ObjectRef theirs = object_value(standin::get_property(arc, name));
        for (const char* part : {"X", "Y"}) {
            if (coordinate_part(mine, part) != coordinate_part(theirs, part)) return 0;
        }
    }
    return 1;
}

// The results depend only on the inputs, not on the arc: 0.5 comes back as 1.5. Each out pointer
// may be null, and none is written when the receiver is dead.
void circular_arc_normalized_angles(ClrHandle self, double start_in, double* start_out, double mid_in,
                                    double* mid_out, double end_in, double* end_out) {
    if (!C::live_receiver(self)) return;
    if (start_out) *start_out = start_in + 1.0;
    if (mid_out) *mid_out = mid_in + 1.0;
    if (end_out) *end_out = end_in + 1.0;
}

// The arguments are checked in order, so when both are null the error names "start". The arc is
// given the ellipse and the two coordinate objects themselves, not new coordinates built from
// their X and Y.
ClrHandle ellipse_get_arc(ClrHandle self, const HandleArg* start, const HandleArg* end, std::uint8_t clockwise) {
    ObjectRef ellipse = standin::receiver(self);
    if (!ellipse) return 0;
    ObjectRef from = object_arg(start, "start");
    if (!from) return 0;
    ObjectRef to = object_arg(end, "end");
    if (!to) return 0;
    return C::construct(kEllipticArc, {{"Ellipse", ellipse},
                                       {"StartCoordinate", from},
                                       {"EndCoordinate", to},
                                       {"Clockwise", clockwise != 0}});
}

// The control points themselves go into the list, in order and as new coordinates; no points on
// the curve are computed, and the unnamed number is unused. A failed append stops the loop and
// leaves the earlier points in place.
void bezier_linearize(ClrHandle self, const HandleArg* coordinates, double) {
    if (!C::live_receiver(self)) return;
    Filled list;
    if (!list.open(coordinates, "coordinates")) return;
    for (const char* name : {"C0", "C1", "C2", "C3"}) {
        ObjectRef stored = object_value(C::read(self, name));
        if (list.append(new_coordinate(coordinate_part(stored, "X"), coordinate_part(stored, "Y"))) < 0) return;
    }
}

}  // namespace standin::behaviour
