// The pybind11 reference of the Point benchmark: the same tiny wrapper as
// the floor (one handle, released in the destructor) and the same stand-in
// delegates, each call followed by the same PyErr_Occurred check.
#include <pybind11/pybind11.h>

#include "point_delegates.h"

namespace py = pybind11;

namespace {

const bench::PointDelegates& api() { return bench::point_delegates(); }

// A .NET exception arrives as a pending Python error.
void check_pending() {
    if (PyErr_Occurred()) throw py::error_already_set();
}

class PbPoint {
public:
    PbPoint(double x, double y) : handle_(api().ctor(x, y)) {
        if (PyErr_Occurred()) {
            if (handle_ != 0) api().free_instance(handle_);
            handle_ = 0;
            throw py::error_already_set();
        }
    }
    ~PbPoint() {
        if (handle_ != 0) {
            api().free_instance(handle_);
            if (PyErr_Occurred()) PyErr_WriteUnraisable(nullptr);
        }
    }
    PbPoint(const PbPoint&) = delete;
    PbPoint& operator=(const PbPoint&) = delete;

    double x() const {
        const double value = api().get_x(handle_);
        check_pending();
        return value;
    }
    void set_x(double value) {
        api().set_x(handle_, value);
        check_pending();
    }
    bool equals(const PbPoint& other) const {
        const HandleArg operand{0, other.handle_};
        const std::uint8_t equal = api().equals(handle_, &operand);
        check_pending();
        return equal != 0;
    }
    double get_distance_to(const PbPoint& other) const {
        const HandleArg operand{0, other.handle_};
        const double distance = api().distance_to(handle_, &operand);
        check_pending();
        return distance;
    }

private:
    ClrHandle handle_;
};

}  // namespace

PYBIND11_MODULE(point_pybind11, m) {
    const std::string failure = bench::bind_point_delegates();
    if (!failure.empty()) throw py::import_error(failure);
    py::class_<PbPoint>(m, "Point")
        .def(py::init<double, double>())
        .def_property("x", &PbPoint::x, &PbPoint::set_x)
        .def("equals", &PbPoint::equals)
        .def("get_distance_to", &PbPoint::get_distance_to);
}
